"""The controller's error list in the built program against the controller simulator: F6 shows the
diagnostics window, F8 slides to its error half, which asks for the list; the three codes the
simulator holds are shown, saved as a report in the working folder and erased at the controller.
One run under Xvfb saves a picture of the error half into the build folder. The list, the texts and
the report bytes are pinned in-process by the error tests in tests/gui."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, folder_with_simulator, read_text, start_connected, written,  # noqa: E402
                             xvfb_for)

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE_TEXT = r'1\.22\.03'

REPORT = (b'CODE:\tDESCRIPTION:\r\n'
          b'12\tTPS sensor signal level too low\r\n'
          b'105\tGas rail temperature too high -> Return to OK\r\n'
          b'200\tUnauthorized access\r\n')
ERASE = written('diagn.logEraseRequest', '01')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class ErrorCodesProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(
            self, BINARY, '--firmware', '1220300', '--set', 'diagn.events=12,105,200')

    def show_errors(self, **kwargs):
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **kwargs)
        program.watch('DiagForm')
        program.key('F6')
        # F8 goes to the window once it is active (its key then names the other half); the slide
        # asks the controller for the list.
        program.key_until('F8', lambda: 'F7' in program.controls.get('DiagForm.ErrorCodesBtn', {}).get('text', ''),
                          'the error half')
        program.wait_label('DiagForm.EcuErrorsLL', '^errors loaded$')
        return program

    def test_the_list_is_saved_and_erased(self):
        program = self.show_errors()

        program.click('DiagForm.SaveEcuErrorsBtn')
        program.wait_for(lambda: program.modal == 'SaveDlg', 'the save dialog')
        program.key('Return')
        report = os.path.join(self.folder.path, 'Errors.txt')
        program.wait_for(lambda: os.path.isfile(report), 'the report file')
        with open(report, 'rb') as f:
            self.assertEqual(f.read(), REPORT)
        self.assertEqual(sorted(n for n in os.listdir(self.folder.path) if n.startswith('Errors')), ['Errors.txt'])
        self.assertEqual(program.messages, [])

        program.wait_for(lambda: program.modal == '', 'the save dialog closed')
        self.assertIsNone(ERASE.search(read_text(self.log)))
        program.click('DiagForm.EraseErrorCodesBtn')
        program.wait_for(lambda: program.modal == 'ConfirmForm', 'the erase question')
        program.key('Return')
        program.wait_for(lambda: ERASE.search(read_text(self.log)), 'the erase request at the controller')
        program.wait_label('DiagForm.EcuErrorsLL', '^no errors$')

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_error_half_under_xvfb(self):
        server = xvfb_for(self)
        program = self.show_errors(platform='xcb', display=server.display)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DiagForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
