"""The running program when the controller's line misbehaves: the simulator holds replies back (one
300 ms, three 500 ms, one 1 s, one 450 ms), sends one twice and sends a frame nobody asked for,
while the calibration screen shows the live values. After each fault the engine speed set in the
simulator shows again on the screen and the program has identified the controller at most once
more; the fuel switch asked for with F12 as the last fault plays reaches the controller, and no
late answer is ever taken for a password request. Three replies held back in a row while a fitter
types K ask for no password and bring no "Wrong version"; the screen ends showing the K the
controller holds. The link's own recovery, with its times, is pinned in tests/link
(Dd_dev_daemon_faults_test)."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import folder_with_simulator, read_text, start_connected, written  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
# The console's request: bit 0 set, bit 7 as the controller holds it.
FUEL_SWITCH = re.compile(r'^write d\d \S+ controller\.control 81 ', re.MULTILINE)
# Every identification is followed by the configuration read, which asks for the passport first.
CONFIGURATION_READ = re.compile(r'^read \S+ \S+ passport ', re.MULTILINE)
K_1149 = written('calib.autoCalib.k', '(?:047d|7d04)')
# What only a late answer taken for another request's would show: the password window, or the
# message after refused identifications.
WRONG_TURNS = ('GetPasswdForm', 'InfoForm', 'Wrong version')
# What the simulator is told, and how long it holds replies back at most.
FAULTS = (('one reply 300 ms late', 'late 1 300', 0.3),
          ('three replies 500 ms late', 'late 3 500', 1.5),
          ('one reply 1 s late', 'late 1 1000', 1.0),
          ('one reply twice', 'twice', 0.0),
          ('a frame nobody asked for', 'stray', 0.0),
          ('one reply 450 ms late', 'late 1 450', 0.45))


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class LineFaultsProgramTest(unittest.TestCase):
    def test_the_live_values_come_back_after_each_fault_and_f12_reaches_the_controller(self):
        folder, sim, log = folder_with_simulator(
            self, BINARY, '--baud', '9600', '--firmware', '1220300', '--set', 'display.rpm=850',
            '--set', 'controller.control=128', '--set', 'calib.autoCalib.k=1234')
        program = start_connected(self, folder, sim, r'1\.22\.03')
        program.watch('CalibForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.23', 'K from the controller')
        program.wait_label('CalibForm.PreviewRpmLL', '^850$', timeout=30)
        program.wait_active('CalibForm')     # it takes F12

        for n, (name, command, held) in enumerate(FAULTS):
            with self.subTest(name):
                rpm = 1000 + 100 * n
                before = len(read_text(log))
                began = time.monotonic()
                sim.command(command)
                sim.set('display.rpm', rpm)
                if n == len(FAULTS) - 1:
                    program.key('F12')
                    pressed_at = len(read_text(log))
                program.wait_label('CalibForm.PreviewRpmLL', '^%d$' % rpm, timeout=held + 15)
                sys.stderr.write('%s: the engine speed shows again after %.2f s\n'
                                 % (name, time.monotonic() - began))
                self.assertLessEqual(len(CONFIGURATION_READ.findall(read_text(log)[before:])), 1,
                                     'at most one new identification')

        # A reconnection drops a request that had not gone out yet, as a connection starts from the
        # controller's values: the fitter, seeing the fuel unchanged, presses F12 once more.
        pressed_again = []

        def switched():
            text = read_text(log)
            if FUEL_SWITCH.search(text):
                return True
            if not pressed_again and CONFIGURATION_READ.search(text[pressed_at:]):
                program.wait_label('CalibForm.PreviewRpmLL', '^%d$' % rpm, timeout=15)
                program.wait_active('CalibForm')
                program.key('F12')
                pressed_again.append(len(text))
            return False

        program.wait_for(switched, 'the fuel switch request written')
        self.assertFalse([line for line in program.seen if line in ('active GetPasswdForm', 'modal GetPasswdForm')],
                         'no password asked for')

    def test_three_late_replies_while_k_is_typed_end_with_the_controllers_k(self):
        folder, sim, log = folder_with_simulator(
            self, BINARY, '--baud', '9600', '--firmware', '1220300', '--set', 'display.rpm=850',
            '--set', 'calib.autoCalib.k=1234')
        program = start_connected(self, folder, sim, r'1\.22\.03')
        program.watch('CalibForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.23', 'K from the controller')
        program.wait_label('CalibForm.PreviewRpmLL', '^850$', timeout=30)
        program.wait_active('CalibForm')

        program.focus('CalibForm.KED')
        for key in ('1', '.', '1', '5'):
            program.key(key)
        began = time.monotonic()
        sim.command('late 3 300')
        program.key('Return')
        sim.set('display.rpm', 1300)
        program.wait_label('CalibForm.PreviewRpmLL', '^1300$', timeout=20)
        sys.stderr.write('three replies 300 ms late while K is typed: the engine speed shows again after %.2f s\n'
                         % (time.monotonic() - began))
        # The edit reaches the controller, or a new connection started from the controller's K.
        program.wait_control('CalibForm.KED',
                             lambda s: s['text'] == ('1.15' if K_1149.search(read_text(log)) else '1.23'),
                             'K as the controller holds it')
        self.assertFalse([line for line in program.seen if any(turn in line for turn in WRONG_TURNS)])
        self.assertFalse([text for text in program.messages if 'Wrong version' in text])


if __name__ == '__main__':
    unittest.main()
