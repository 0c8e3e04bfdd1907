"""The calibration screen in the built program against the controller simulator: F3 on the main
window shows it filled from the controller (K), its live strip follows an engine speed set in the
simulator, its F12 asks the controller to switch fuel with the kept bit 7 (a write of
controller.control that only the console makes), and Esc hands the keys back to the main window. One run under Xvfb saves a
picture of the screen with live values into the build folder. What the window does with each
notification and key is pinned in-process by Gui_calib_test."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, Program, ProgramFolder, Simulator, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
# The console's request: bit 0 set, bit 7 as the controller holds it.
FUEL_SWITCH = re.compile(r'^write d\d \S+ controller\.control 81 ', re.MULTILINE)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class CalibProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = ProgramFolder(BINARY)
        self.addCleanup(self.folder.cleanup)
        self.log = os.path.join(self.folder.path, 'controller.log')
        self.sim = Simulator('--firmware', str(FIRMWARE), '--baud', '9600', '--log', self.log,
                             '--set', 'calib.autoCalib.k=1234', '--set', 'controller.control=128')
        self.addCleanup(self.sim.stop)
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\nEcuInterface=%s\nObdInterface=No OBD\n' % self.sim.path)

    def run_program(self, **kwargs):
        program = Program(self.folder, ports=[self.sim.path], **kwargs)
        self.addCleanup(program.close)
        program.wait_shown()
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)
        return program

    def show_calibration(self, program):
        program.watch('CalibForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.23', 'K from the controller')
        self.sim.set('display.rpm', 2500)
        self.sim.set('display.petInjTime', 3200)
        self.sim.set('display.gasInjTime', 4100)
        program.wait_label('CalibForm.PreviewRpmLL', '2500', timeout=30)

    def log_text(self):
        with open(self.log, encoding='utf-8') as f:
            return f.read()

    def test_f3_shows_the_screen_whose_strip_follows_the_engine_and_f12_switches_the_fuel(self):
        program = self.run_program()
        self.show_calibration(program)
        self.assertTrue(program.control('CalibForm.KED')['visible'])
        self.assertIsNone(FUEL_SWITCH.search(self.log_text()))

        program.key('F12')
        program.wait_for(lambda: FUEL_SWITCH.search(self.log_text()), 'the fuel switch request written')

        program.key('Escape')      # closes the calibration screen only
        for _ in range(2):         # the probe answers after the events posted before the question
            program.tree('display.currFuel')
        self.assertEqual(program.modal, '')
        program.key('Escape')      # the main window has the keys again: it asks whether to end
        program.wait_for(lambda: program.modal == 'ConfirmForm', 'the question whether to end', timeout=10)
        program.key('Return')
        self.assertEqual(program.wait_exit(timeout=5), 0)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_calibration_screen_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        self.show_calibration(program)
        # A reconnection on a slow line puts the strip back at rest; the picture is kept only when
        # the live values still stood once it was taken.
        for _ in range(3):
            program.wait_label('CalibForm.PreviewRpmLL', '2500', timeout=30)
            program.wait_label('CalibForm.PreviewPetInjLL', r'3\.20')
            self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'CalibForm'), PNG_SIGNATURE)
            if program.labels.get('CalibForm.PreviewRpmLL') == '2500':
                break
        self.assertEqual(program.labels.get('CalibForm.PreviewRpmLL'), '2500')


if __name__ == '__main__':
    unittest.main()
