"""A capture log started while the program reads another controller's configuration, in the built
program against the controller simulator paced at 9600 baud: controller A is read, the log options
dialog is open on the live display, controller B takes A's place on the same port, and the fitter
confirms in the middle of B's read. The start is refused with the reading message and no file is
written; once the read has ended a capture starts, and its settings line, imported with Shift+F7
on a third controller C, brings B's settings to the tree. One run under Xvfb saves a picture of the
refusal. The refusals at each way of starting are pinned in-process by Gui_display_capture_test."""

import glob
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, folder_with_simulator, read_text, reconnect,  # noqa: E402
                             start_connected, xvfb_for)
from test_capture_program import record_capture  # noqa: E402
from test_data_transfer_read_program import LIVE, MIDDLE, READING, value_bytes  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE_TEXT = r'1\.22\.03'
# The controllers' settings (path, size in bytes), and each controller's values as the simulator's
# --set takes them. The serial number is the controller's identity, which a load leaves alone.
SETTINGS = (('passport.make', 10), ('config.injector.openingTime', 2), ('config.injector.closingTime', 2),
            ('calib.injOffset', 2), ('calib.autoCalib.k', 2))
A = ('text:Opel', '250', '120', '55', '1234')
B = ('text:Fiat', '300', '140', '77', '1111')
C = ('text:Seat', '200', '100', '33', '1000')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class CaptureWhileReadingProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(
            self, BINARY, '--firmware', '1220300', '--baud', '9600', '--set', 'controller.serialNo=1001',
            *['--set=%s=%s' % (path, value) for (path, _), value in zip(SETTINGS, A)])

    def become(self, values, serial_no):
        """The controller on the port takes other values, as another controller plugged in."""
        for (path, _), value in zip(SETTINGS, values):
            self.sim.set(path, value)
        self.sim.set('controller.serialNo', serial_no)

    def wait_read(self, program, mark):
        program.wait_for(lambda: len(LIVE.findall(read_text(self.log)[mark:])) > 2, 'the read ended', timeout=30)

    def open_options(self, program):
        """F7 on the live display, the proposed name taken: the log options dialog is open."""
        program.poll()
        if program.active != 'DisplayForm':
            program.key('F4')
            program.wait_active('DisplayForm')
        program.key('F7')
        program.wait_for(lambda: program.modal == 'SaveDlg', 'the save dialog')
        program.key('Return')
        program.wait_for(lambda: program.modal == 'LogOptionsForm', 'the log options dialog')

    def files(self):
        """Every capture file in the folder, and any temporary file of one."""
        return sorted(glob.glob(os.path.join(self.folder.path, '*.dat')) +
                      glob.glob(os.path.join(self.folder.path, '.capture-*')))

    def confirm_during_bs_read(self, program):
        """A read, the log options open, B in A's place, and Enter in the middle of B's read: refused."""
        self.open_options(program)
        self.become(B, '2002')
        mark = reconnect(program, self.sim, self.log)
        program.wait_for(lambda: MIDDLE.search(read_text(self.log)[mark:]), "the middle of B's read")
        program.key('Return')
        program.wait_label('InfoForm.TextLL', READING)
        self.assertEqual(self.files(), [])
        return mark

    def test_a_capture_confirmed_during_another_controllers_read_is_refused_and_one_after_it_holds_its_settings(self):
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT)
        program.watch('InfoForm')
        mark = self.confirm_during_bs_read(program)
        program.key('Return')
        program.wait_for(lambda: program.modal == '', 'the message closed')
        self.wait_read(program, mark)
        self.assertEqual(self.files(), [])
        program.wait_label('EcuSerialNoLL', '^2002$')

        self.open_options(program)
        record_capture(program)
        [capture] = self.files()
        self.assertRegex(os.path.basename(capture), r'^Fiat-')

        # Imported on C, the settings line brings B's settings.
        self.become(C, '3003')
        self.wait_read(program, reconnect(program, self.sim, self.log))
        for (path, size), value in zip(SETTINGS, C):
            self.assertEqual(program.tree(path), value_bytes(value, size), 'C read: ' + path)
        program.watch('DataExForm')
        program.key('F5')
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Seat' and s['visible'], 'the make Seat')
        program.wait_active('DataExForm')
        seen = len(program.seen)
        program.key('Shift+F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        program.key('Return')
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat', "B's make shown")
        self.assertNotIn('modal InfoForm', program.seen[seen:])
        for (path, size), value in zip(SETTINGS, B):
            self.assertEqual(program.tree(path), value_bytes(value, size), path)
        self.assertEqual(program.tree('controller.serialNo'), value_bytes('3003', 4))

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_refusal_under_xvfb(self):
        server = xvfb_for(self)
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, platform='xcb',
                                  display=server.display)
        program.watch('InfoForm')
        self.confirm_during_bs_read(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
