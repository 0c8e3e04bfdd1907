"""The diagnostics window in the built program against the controller simulator: F6 on the main
window shows it and the controller receives the default injector masks of a stopped engine; a
click on the first gas-injector button starts that injector's test (diagn.tests 0x0b) and Esc ends
it again (0xff); meanwhile the capture command goes out about once a second. One run under Xvfb
saves a picture of the diagnostics window into the build folder. What the window does with each
notification, key and tick is pinned in-process by Gui_diagnostics_test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, folder_with_simulator, start_connected, written, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'


PETROL_MASK_ALL = written('config.injector.enableMaskOnPet', 'ff')
GAS_MASK_NONE = written('config.injector.enableMaskOnGas', '00')
TEST_GAS_INJECTOR_1 = written('diagn.tests', '0b')
NO_TEST = written('diagn.tests', 'ff')
CAPTURE = written('controller.control', '04')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DiagnosticsProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(
            self, BINARY, '--firmware', str(FIRMWARE), '--set', 'config.engine.cylCount=4',
            '--set', 'controller.hardwareVer=5')

    def run_program(self, **kwargs):
        return start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **kwargs)

    def log_text(self):
        with open(self.log, encoding='utf-8') as f:
            return f.read()

    def wait_logged(self, program, pattern, what, after=0, timeout=20.0):
        """Waits for `pattern` in the log past offset `after`; returns the offset just past it."""
        found = []

        def seen():
            match = pattern.search(self.log_text(), after)
            if match:
                found.append(match.end())
            return match
        program.wait_for(seen, what, timeout=timeout)
        return found[-1]

    def show_diagnostics(self, program):
        """F6, and the default masks of a stopped engine reach the controller: the window is shown."""
        start = len(self.log_text())
        program.watch('DiagForm')
        program.key('F6')
        self.wait_logged(program, PETROL_MASK_ALL, 'all petrol injectors enabled', start)
        self.wait_logged(program, GAS_MASK_NONE, 'no gas injector enabled', start)
        return start

    def test_f6_sends_the_masks_and_a_gas_injector_test_that_esc_ends(self):
        program = self.run_program()
        self.assertIsNone(TEST_GAS_INJECTOR_1.search(self.log_text()))
        start = self.show_diagnostics(program)

        # The test tick hands the id over within half a second; the margin is for a loaded machine.
        program.click('DiagForm.Lpg1Btn')
        after_test = self.wait_logged(program, TEST_GAS_INJECTOR_1, 'the test of gas injector 1', start, timeout=5)

        # The capture command, once a second while the window is shown.
        first = self.wait_logged(program, CAPTURE, 'the capture command', start)
        self.wait_logged(program, CAPTURE, 'the capture command again', first, timeout=5)

        program.key('Escape')
        self.wait_logged(program, NO_TEST, 'the end of the test', after_test)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_diagnostics_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        self.show_diagnostics(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DiagForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
