"""The configuration window's live preview and the hidden gas-injector window in the running program
against the controller simulator: live values set in the simulator reach the preview's engine speed,
reducer temperature and raw gas level, Ctrl+F12 (the console button) puts the fuel-switch write on the
wire, and the gas-injector window, never shown, follows the controller's gas mask through its own
read requests. One run under Xvfb saves a picture of the window with live values. The preview's rules
are pinned in-process by Gui_config_preview_test, the gas-injector window's by Gui_gas_inj_config_test."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, folder_with_simulator, read_text, start_connected, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
FUEL_SWITCH = re.compile(r'^write d\d \S+ controller\.control 01 ', re.M)
GAS_MASK_READ = re.compile(r'^read d\d \S+ config\.injector\.enableMaskOnGas ', re.M)
PET_MASK_READ = re.compile(r'^read d\d \S+ config\.injector\.enableMaskOnPet ', re.M)
LIVE_VALUES = {'display.rpm': 2500, 'display.status1': 1, 'display.reducerTemp': 45,
               'config.gasLevelSensor.rawGasLevel': 77, 'display.gasLevel': 4, 'display.currFuel': 2}


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class ConfigPreviewTest(unittest.TestCase):
    def start(self, **program_args):
        self.folder, self.sim, self.log = folder_with_simulator(self, BINARY, '--firmware', str(FIRMWARE),
                                                                '--set', 'controller.id=4')
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **program_args)
        return program

    def controller_log(self):
        return read_text(self.log)

    def show_live_window(self, program):
        program.watch('ConfigForm')
        program.key('F2')
        for path, value in LIVE_VALUES.items():
            self.sim.set(path, value)
        program.wait_label('ConfigForm.PreviewRpmLL', r'^2500$', timeout=30)
        program.wait_control('ConfigForm.ReducerTempED', lambda s: s['text'] == '45\u00b0C', 'the reducer temperature')
        program.wait_label('ConfigForm.labRawGasLevel', r'^77$', timeout=10)

    def test_live_values_reach_the_preview_and_ctrl_f12_switches_the_fuel(self):
        program = self.start()
        self.show_live_window(program)
        self.assertIsNone(FUEL_SWITCH.search(self.controller_log()))
        # The main window does nothing on Ctrl+F12.
        program.key_until('Ctrl+F12', lambda: FUEL_SWITCH.search(self.controller_log()), 'the fuel-switch write')

    def test_the_hidden_gas_injector_window_follows_the_gas_mask(self):
        program = self.start()
        program.watch('GasInjConfigForm')
        self.sim.set('config.injector.enableMaskOnGas', '0xA5')
        expected = {1: True, 2: False, 3: True, 4: False, 5: False, 6: True, 7: False, 8: True}
        for box, checked in expected.items():
            name = 'GasInjConfigForm.GInj%dCB' % box
            program.wait_control(name, lambda s, checked=checked: s['checked'] == checked, 'checked %s' % checked)
        reads = len(GAS_MASK_READ.findall(self.controller_log()))
        program.wait_for(lambda: len(GAS_MASK_READ.findall(self.controller_log())) >= reads + 3,
                         'the gas mask read again and again', timeout=10)
        self.assertTrue(PET_MASK_READ.search(self.controller_log()))

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_live_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.start(platform='xcb', display=server.display)
        self.show_live_window(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'ConfigForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
