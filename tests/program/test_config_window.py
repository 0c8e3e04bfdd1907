"""The configuration window in the running program against the controller simulator: F2 shows it
filled from the simulator's values, F12 puts the fuel-switch write on the wire, three refused
identifications bring the "Wrong version" message with no attempt after it, and one run under Xvfb
saves a picture of the window connected. The window's rules themselves are pinned in-process by
Gui_config_test and Gui_config_refresh_test."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, Program, folder_with_simulator, read_text, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
SETTINGS = ['config.engine.displacement=1998', 'config.lambdaSensor.type=3', 'controller.buzzer=129']
FUEL_SWITCH = re.compile(r'^write d\d \S+ controller\.control 01 ', re.M)
IDENTIFICATION = re.compile(r'^read d\d 5\.3\.0 ', re.M)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class ConfigWindowTest(unittest.TestCase):
    def start(self, *sim_args, **program_args):
        args = ['--firmware', str(FIRMWARE), *sim_args]
        for setting in SETTINGS:
            args += ['--set', setting]
        self.folder, self.sim, self.log = folder_with_simulator(self, BINARY, *args)
        program = Program(self.folder, ports=[self.sim.path], **program_args)
        self.addCleanup(program.close)
        program.wait_shown()
        return program

    def controller_log(self):
        return read_text(self.log)

    def show_connected_window(self, program):
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)
        program.watch('ConfigForm')
        program.key('F2')
        program.wait_control('ConfigForm.DisplacementED', lambda s: s['text'] == '1998', 'filled from the controller')

    def test_f2_shows_the_controllers_settings_and_f12_switches_the_fuel(self):
        program = self.start()
        self.show_connected_window(program)
        program.wait_control('ConfigForm.LambdaTypeCB', lambda s: s['index'] == 3, 'the stored probe type')
        program.wait_control('ConfigForm.BuzzerEnabledCK', lambda s: s['checked'], 'the buzzer switched on')
        self.assertTrue(program.control('ConfigForm.BuzzerOnGasLevelLowCK')['checked'])
        self.assertFalse(program.control('ConfigForm.BuzzerToPetrolCK')['checked'])
        self.assertFalse(program.control('ConfigForm.BaudrateCB')['visible'])
        self.assertEqual(program.control('ConfigForm.EcuIFaceCB')['text'], self.sim.path)

        self.assertIsNone(FUEL_SWITCH.search(self.controller_log()))
        # The main window does nothing on F12 while connected, the configuration window writes the
        # same byte again.
        program.key_until('F12', lambda: FUEL_SWITCH.search(self.controller_log()), 'the fuel-switch write')

    def test_three_refused_identifications_bring_the_message_and_no_further_attempt(self):
        program = self.start('--refuse-ident')
        program.watch('InfoForm')
        program.wait_for(lambda: program.modal == 'InfoForm', 'the message', timeout=60)
        program.wait_label('InfoForm.TextLL', r'^Wrong version\. Please upgrade', timeout=10)
        refused = len(IDENTIFICATION.findall(self.controller_log()))
        self.assertGreaterEqual(refused, 3)
        program.key('Return')
        program.wait_for(lambda: program.modal == '', 'the message closed', timeout=10)
        # Nothing is to happen now: watch the line for a while, with no attempt allowed to start.
        with self.assertRaises(AssertionError):
            program.wait_for(lambda: len(IDENTIFICATION.findall(self.controller_log())) > refused,
                             'a further attempt', timeout=2)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_connected_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.start(platform='xcb', display=server.display)
        self.show_connected_window(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'ConfigForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
