"""The live display in the built program against the controller simulator: F4 on the main window
shows it with the simulator's standing engine and the labels its firmware and fuel call for, its
F12 asks the controller to switch fuel (a write of controller.control that only this window's
console button makes, so it also proves the window took the keys), and its Esc hands the keys back
to the main window, where Esc and Yes end the program. One run under Xvfb saves
a picture of the display window, its band blue after the identification, into the build folder.
What the window does with each notification and key is pinned in-process by Gui_display_test."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, folder_with_simulator, start_connected, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
# The simulator's log line of the console button's request, acknowledged.
FUEL_SWITCH_WRITE = re.compile(r'^write \S+ \S+ controller\.control 01 -> 11\b', re.MULTILINE)


class ConnectedProgram:
    """The program in a private folder with the controller simulator as its controller port, and no
    OBD adapter; run_program returns once the controller's version shows."""

    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(self, BINARY, '--firmware', str(FIRMWARE),
                                                                '--baud', '9600')

    def run_program(self, **kwargs):
        return start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **kwargs)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DisplayProgramTest(ConnectedProgram, unittest.TestCase):
    @staticmethod
    def settle(program):
        """Returns once the program has handled what the keys sent so far set off (the window
        shown or hidden and activated): the probe answers a question only after the events posted
        before it."""
        for _ in range(2):
            program.tree('display.currFuel')

    def show_display(self, program):
        program.watch('DisplayForm')
        program.key('F4')
        self.settle(program)
        # The simulator's engine stands still: the live refresh shows its speed as "000".
        program.wait_label('DisplayForm.RpmLL', '^000$')

    def log_text(self):
        with open(self.log, encoding='utf-8') as f:
            return f.read()

    def test_f4_shows_the_display_whose_f12_asks_for_the_fuel_switch(self):
        program = self.run_program()
        self.show_display(program)
        # The firmware shows the manifold pressure; the gas temperature is for CNG alone.
        program.wait_control('DisplayForm.MapLL', lambda s: s['visible'], 'shown on this firmware')
        program.wait_control('DisplayForm.LabelTgas', lambda s: not s['visible'], 'hidden for LPG')
        self.assertIsNone(FUEL_SWITCH_WRITE.search(self.log_text()))

        program.key('F12')
        program.wait_for(lambda: FUEL_SWITCH_WRITE.search(self.log_text()), 'the fuel switch request written')

        program.key('Escape')      # closes the display window only
        self.settle(program)
        self.assertEqual(program.modal, '')
        program.key('Escape')
        program.wait_for(lambda: program.modal == 'ConfirmForm', 'the question whether to end', timeout=10)
        program.key('Return')
        self.assertEqual(program.wait_exit(timeout=5), 0)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_display_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        self.show_display(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DisplayForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
