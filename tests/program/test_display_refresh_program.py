"""The live display's refresh in the built program against the controller simulator: after F4 the
engine speed and the gas injection time the simulator is told to report reach the screen through
the device daemon, the live-data ticks and the window's refresh. One run under Xvfb saves a
picture of the display window showing those values into the build folder. What each value shows
for each firmware is pinned in-process by Gui_display_refresh_test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, xvfb_for  # noqa: E402

from test_display_program import BINARY, SCREENSHOT, ConnectedProgram  # noqa: E402


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DisplayRefreshProgramTest(ConnectedProgram, unittest.TestCase):
    def show_live_values(self, program):
        program.watch('DisplayForm')
        program.key('F4')
        # The simulator's engine stands still until it is told otherwise.
        program.wait_label('DisplayForm.RpmLL', '^000$')
        self.sim.set('display.rpm', 2500)
        self.sim.set('display.gasInjTime', 4000)
        # The engine speed is the mean of the last three refreshes.
        program.wait_label('DisplayForm.RpmLL', '^2500$', timeout=30)
        program.wait_label('DisplayForm.GasInjLL', r'^4\.00$', timeout=30)

    def test_values_set_in_the_controller_reach_the_display(self):
        program = self.run_program()
        self.show_live_values(program)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_live_display_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        self.show_live_values(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DisplayForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
