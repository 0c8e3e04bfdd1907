"""The calibration screen's map page in the built program against the controller simulator: K typed
into its field reaches the controller in single precision (1.15 -> 1149), and "k_psi := 1" writes
the whole k_psi map; the right mouse button on the map opens the map value editor, and the keys go
back to the screen when it closes. One run under Xvfb saves a picture of the map page with the line
map. What the handlers store for each entry is pinned in-process by Gui_calib_entry_test and
Gui_calib_map_test."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, folder_with_simulator, read_text, start_connected,  # noqa: E402
                             written, xvfb_for)

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
# 1149 in either byte order: the line's dialect decides.
K_1149 = written('calib.autoCalib.k', '(?:047d|7d04)')
PSI_MAP = re.compile(r'^write \S+ \S+ calib\.psiMap (\S+) -> ', re.MULTILINE)
PSI_ONE = ('03e8', 'e803')
PSI_ENTRIES = 14 * 11
# A correction map a fitter might leave: richer at short petrol times, leaner at long ones, its
# low-rpm column a little richer again (percent, 15 rows of 6 engine-speed columns).
USER_MAP = ','.join(str(round(130 - 3 * row + (8 if column == 0 else 0) - column))
                    for row in range(15) for column in range(6))


def psi_map_written_as_one(log):
    """Whether the k_psi map's writes cover all its entries, each 1000."""
    entries = 0
    for data in PSI_MAP.findall(log):
        words = [data[i:i + 4] for i in range(0, len(data), 4)]
        if any(word not in PSI_ONE for word in words):
            return False
        entries += len(words)
    return entries >= PSI_ENTRIES


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class CalibMapProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(
            self, BINARY, '--firmware', str(FIRMWARE), '--baud', '9600', '--set', 'calib.autoCalib.k=1234',
            '--set', 'calib.userMap=' + USER_MAP)

    def show_map_page(self, **program_args):
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **program_args)
        program.watch('CalibForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.23', 'K from the controller')
        program.wait_active('CalibForm')
        program.key('F8')
        program.wait_control('CalibForm.btnChange', lambda s: s['text'] == 'F8 Change over', 'the map page')
        return program

    def test_typed_k_and_the_k_psi_reset_reach_the_controller(self):
        program = self.show_map_page()
        self.assertIsNone(K_1149.search(read_text(self.log)))
        program.focus('CalibForm.KED')
        for key in ('1', '.', '1', '5', 'Return'):
            program.key(key)
        program.wait_for(lambda: K_1149.search(read_text(self.log)), 'K written as 1149')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.15', 'K shown again')

        self.assertFalse(psi_map_written_as_one(read_text(self.log)))
        program.click('CalibForm.ClearKPsiBtn')
        program.wait_for(lambda: psi_map_written_as_one(read_text(self.log)), 'the k_psi map written as 1000s')

    def test_the_right_button_on_the_map_opens_the_editor_and_the_keys_come_back_after_it(self):
        program = self.show_map_page()
        self.assertEqual(program.cell('CalibForm.MapSG', 0, 0), 'RPM/inj')
        self.assertEqual(program.cell('CalibForm.MapSG', 1, 1), USER_MAP.split(',')[0])
        self.assertIsNone(program.cell('CalibForm.MapSG', 16, 0))

        program.click('CalibForm.MapSG', 'right')
        program.wait_for(lambda: program.modal == 'FormMapEditor', 'the map value editor')
        program.key('Escape')
        program.wait_for(lambda: program.modal == '', 'the editor closed')
        program.key('F7')
        program.wait_control('CalibForm.btnMap', lambda s: s['text'] == 'F7 Array map', 'the line map')

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_map_page_with_the_line_map_under_xvfb(self):
        server = xvfb_for(self)
        program = self.show_map_page(platform='xcb', display=server.display)
        program.key('F7')
        program.wait_control('CalibForm.btnMap', lambda s: s['text'] == 'F7 Array map', 'the line map')
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'CalibForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
