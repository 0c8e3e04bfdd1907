"""The automatic idle calibration in the built program against the controller simulator. Current
generation, with an idling engine behind the simulator: F3 shows the calibration screen, its hidden
idle button opens the idle window, F7 runs the procedure to its end (the cylinder masks, the final K
and the switch back to petrol reach the controller) and Esc hands K back to the calibration screen.
First generation, with a drive record preset in the simulator: F7 starts the controller's own run,
F7 again stops it, and K and tau fitted from the record are written. Each run goes under Xvfb when it
is installed and then saves the window mid-run into the build folder. What the
window does with each notification and key is pinned in-process by Gui_calib_auto_idle_test; the
procedure's arithmetic by the core tests in tests/calib."""

import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, Xvfb, folder_with_simulator, read_text,  # noqa: E402
                             start_connected, written)

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
# At 2000 rpm a phase takes about 11 s on gas and longer on petrol; four agreeing gas phases end it.
RUN_SECONDS = 240


def last_match(pattern, text):
    """The offset of the last line matching `pattern` in `text`, -1 when none does."""
    found = [m.start() for m in pattern.finditer(text)]
    return found[-1] if found else -1


class IdleWindowRun(unittest.TestCase):
    def start(self, version_text, *sim_args):
        """The program connected to a new simulator, on Xvfb when there is one; answers (program, on_screen)."""
        folder, self.sim, self.log = folder_with_simulator(self, BINARY, '--baud', '9600', *sim_args)
        server = Xvfb.start() if shutil.which('Xvfb') else None
        if server:
            self.addCleanup(server.stop)
            program = start_connected(self, folder, self.sim, version_text, platform='xcb', display=server.display)
        else:
            program = start_connected(self, folder, self.sim, version_text)
        return program, server is not None

    def open_idle_window(self, program, k_text):
        """F3, then the calibration screen's hidden idle button; answers once K shows on the screen."""
        program.watch('CalibForm')
        program.watch('AutoIdleForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == k_text, 'K from the controller')
        program.click('CalibForm.IdleCalibBtn')
        program.wait_control('AutoIdleForm.StartBtn', lambda s: s['visible'] and s['enabled'],
                             'Start allowed at a warm reducer')

    def press_start(self, program, caption):
        """F7 until the Start button reads `caption`: the idle window takes the keys a little after
        it shows. Each press is given a few seconds, as the start pauses for a second while the
        rail's characteristic is sent again and a second press would stop what the first started."""
        def pressed():
            program.key('F7')
            try:
                return program.wait_control('AutoIdleForm.StartBtn', lambda s: s['text'] == caption, caption, 4)
            except AssertionError:
                return None

        program.wait_for(pressed, 'Start button reading %r' % caption, timeout=30)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class CurrentGenerationTest(IdleWindowRun):
    def test_f7_calibrates_k_at_idle_and_esc_hands_it_to_the_calibration_screen(self):
        program, on_screen = self.start(
            r'1\.22\.03', '--firmware', '1220300', '--idle-plant', '1.0',
            '--set', 'display.currFuel=3', '--set', 'controller.hardwareVer=3', '--set', 'config.engine.cylCount=4',
            '--set', 'controller.control=128',
            '--set', 'display.rpm=2000', '--set', 'display.reducerTemp=60', '--set', 'display.petInjTime=3000',
            '--set', 'config.engine.sensorEmulation=8', '--set', 'calib.autoCalib.k=1100')
        self.open_idle_window(program, '1.10')
        self.assertEqual(program.labels.get('AutoIdleForm.InfoLL'), "Press 'Start' to begin")
        self.press_start(program, 'F7 Stop')

        program.wait_label('AutoIdleForm.GasTime1LL', r'^\d+%$', timeout=RUN_SECONDS)
        if on_screen and SCREENSHOT:
            self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'AutoIdleForm'), PNG_SIGNATURE)
        program.wait_for(lambda: 'Calibration accomplished' in program.label_history('AutoIdleForm.InfoLL'),
                         'Calibration accomplished', timeout=RUN_SECONDS)
        program.wait_control('AutoIdleForm.StartBtn', lambda s: s['text'] == 'F7 Start', 'the procedure ended',
                             timeout=30)

        # The request back to petrol leaves with the device daemon's next write pass, a moment after
        # the window shows the end.
        fuel_switch = re.compile(r'^write \S+ \S+ controller\.control 81 ', re.MULTILINE)
        program.wait_for(lambda: fuel_switch.search(read_text(self.log)), 'the fuel-switch request')
        log = read_text(self.log)
        self.assertRegex(log, written('config.injector.enableMaskOnPet', 'ff'))
        self.assertRegex(log, written('config.injector.enableMaskOnGas', 'ff'))
        final_k = last_match(re.compile(r'^write \S+ \S+ calib\.autoCalib\.k ', re.MULTILINE), log)
        self.assertGreaterEqual(final_k, 0, 'K written')
        back_to_petrol = last_match(fuel_switch, log)
        self.assertGreater(back_to_petrol, final_k, 'the fuel-switch request after the final K')
        k = int.from_bytes(program.tree('calib.autoCalib.k'), sys.byteorder)
        self.assertTrue(990 <= k <= 1010, 'the engine takes K 1.0, the program ended at %d' % k)

        program.key('Escape')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.00', 'K handed to the calibration screen')


# The drive record the controller keeps: petrol points (800 rpm, 3.0 ms) and (2000 rpm, 6.0 ms), and a
# gas point of 4.2 ms at 1400 rpm, whose petrol time by the record is 4.5 ms: K 0.733, tau 0.899.
DRIVE_RECORD = ('--set', 'drivePetrol=3000,6000', '--set', 'driveGas=0,0,4200', '--set', 'driveRpm=800,2000,1400')


def either_order(value, size):
    """The hex of an unsigned number as either dialect sends it."""
    raw = value.to_bytes(size, 'big')
    return '(%s|%s)' % (raw.hex(), raw[::-1].hex())


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class FirstGenerationTest(IdleWindowRun):
    def test_the_controller_run_ends_with_k_and_tau_fitted_from_the_drive_record(self):
        program, on_screen = self.start(r'1\.09\.04', '--firmware', '10904', '--set', 'display.reducerTemp=60',
                                        '--set', 'calib.autoCalib.k=1000', *DRIVE_RECORD)
        self.open_idle_window(program, '1.00')
        self.press_start(program, 'F7 Stop')
        program.wait_for(lambda: re.search(written('calib.autoCalib.step', '01'), read_text(self.log)),
                         'step 1 written', timeout=30)
        program.wait_for(lambda: re.search(written('calib.coeffs', either_order(100, 2) + '{90}'),
                                           read_text(self.log)), 'the 90 coefficients at 100', timeout=30)
        # The speed first, so the controller's phase 1 finds the point's speed in place.
        self.sim.set('display.rpm', 800)
        program.wait_label('CalibForm.PreviewRpmLL', '^800$', timeout=30)
        self.sim.set('calib.autoCalib.phase', 1)
        program.wait_label('AutoIdleForm.Label_RPM_Adapt', r'^800 ', timeout=30)
        if on_screen and SCREENSHOT:
            self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'AutoIdleForm'), PNG_SIGNATURE)

        # The stop writes step 0 and asks for the drive record; the device daemon may read it in the
        # pass before the one that writes the step.
        stopped_at = len(read_text(self.log))
        self.press_start(program, 'F7 Start')
        program.wait_control('AutoIdleForm.KED', lambda s: s['text'] == '0.73', 'K from the drive record', timeout=30)
        for element, value in (('calib.autoCalib.k', 733), ('calib.autoCalib.tau', 899)):
            program.wait_for(lambda: re.search(written(element, either_order(value, 2)), read_text(self.log)),
                             '%s %d written' % (element, value), timeout=30)
        log = read_text(self.log)
        stop = last_match(written('calib.autoCalib.step', '00'), log)
        self.assertGreaterEqual(stop, 0, 'step 0 written')
        for array in ('drivePetrol', 'driveGas', 'driveRpm'):
            self.assertRegex(log[stopped_at:], re.compile(r'^read \S+ \S+ %s ' % array, re.MULTILINE))
        self.assertGreater(last_match(written('calib.autoCalib.k', either_order(733, 2)), log), stop)
        program.key('Escape')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '0.73', 'K handed to the calibration screen')


if __name__ == '__main__':
    unittest.main()
