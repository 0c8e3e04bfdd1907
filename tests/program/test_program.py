"""The built program as a process against the controller simulator on a pseudo-terminal, watched
through the test probe of its probed build: it comes up, connects (the status texts seen pass in
their order, then the firmware's identification), shows a live value the simulator changes, lets a
second instance end at once, and ends with exit code 0 on Esc and Yes; the probe never answers with
the password, answers an element the firmware lacks as absent, and the released program carries no
probe. One run under Xvfb saves a screenshot of the connected main window into the build folder. The
start-up order itself is pinned in-process by App_entry_test."""

import os
import re
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import ABSENT, PNG_SIGNATURE, Program, ProgramFolder, Simulator, xvfb_for  # noqa: E402

# The program with the test probe; the released program, which carries none.
BINARY = os.environ.get('FULMORA_BINARY', '')
RELEASED_BINARY = os.environ.get('FULMORA_RELEASED_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
# A seven-digit firmware shows as x.yy.zz of its hundredth.
FIRMWARE_TEXT = '1.22.03'
LOADING = re.compile(r'Loading data\.\.\. (\d+)%')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.sim = Simulator('--firmware', str(FIRMWARE), '--baud', '9600')
        self.addCleanup(self.sim.stop)
        # The simulator's port chosen as the fitter would choose it, so no real port is tried first.
        self.folder = ProgramFolder(BINARY, ini={'EcuInterface': self.sim.path, 'ObdInterface': 'No OBD'})
        self.addCleanup(self.folder.cleanup)

    def run_program(self, **kwargs):
        program = Program(self.folder, ports=[self.sim.path], **kwargs)
        self.addCleanup(program.close)
        return program

    def end_with_esc_and_yes(self, program):
        program.key('Escape')
        program.wait_for(lambda: program.modal == 'ConfirmForm', 'the question whether to end', timeout=10)
        program.key('Return')      # the question's default answer: Yes
        self.assertEqual(program.wait_exit(timeout=5), 0)

    def wait_connected(self, program):
        """Waits for the connected panel. The probe samples the labels every 100 ms, so on a busy
        machine any status text may pass unseen: only the order of those seen is checked here (the
        texts themselves are pinned in-process by the main window's status tests)."""
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT.replace('.', r'\.'), timeout=60)
        self.assert_status_order(program.label_history('StatusLL'))

    def assert_status_order(self, history):
        """Connecting (with or without the port, or cleared for a fresh start) comes before the
        loading percentage, which only grows."""
        ranks = []
        for text in history:
            loading = LOADING.fullmatch(text)
            if loading:
                ranks.append(1 + int(loading.group(1)))
            elif text == '' or text.startswith('Connecting to ECU'):
                ranks.append(0)
            else:
                self.fail('unexpected status %r in %s' % (text, history))
        self.assertEqual(ranks, sorted(ranks), history)

    def test_connects_shows_a_changed_value_and_ends_on_esc_and_yes(self):
        program = self.run_program()
        program.wait_shown()
        self.wait_connected(program)

        self.sim.set('display.rpm', 2345)
        program.wait_for(lambda: struct.unpack('<H', program.tree('display.rpm'))[0] == 2345,
                         'the changed engine speed in the tree', timeout=10)
        # The password travels in the clear in the tree: no question reaches it, nor its container.
        for path in ('controller.passwd', 'controller.passwdCmp', 'controller'):
            self.assertIsNone(program.tree(path), path)
        # An element that this firmware lacks is answered as such, and the program goes on.
        self.assertEqual(program.tree('config.engine.pipeLen'), ABSENT)
        self.assertEqual(len(program.tree('controller.serialNo')), 4)

        self.end_with_esc_and_yes(program)

    def test_probe_reports_controls_and_clicks_as_a_mouse(self):
        program = self.run_program()
        program.wait_shown()
        program.watch('MainForm')
        exit_button = program.wait_control('MainForm.ExitBtn', lambda s: s['visible'] and s['enabled'], 'shown')
        self.assertIn('text', exit_button)
        languages = program.wait_control('MainForm.LangCB', lambda s: s['items'], 'filled')
        self.assertEqual(languages['text'], languages['items'][languages['index']])
        program.click('MainForm.ExitBtn')
        program.wait_for(lambda: program.modal == 'ConfirmForm', 'the question whether to end', timeout=10)
        program.key('Return')
        self.assertEqual(program.wait_exit(timeout=5), 0)

    def test_a_second_instance_ends_at_once(self):
        first = self.run_program()
        first.wait_shown()
        started = time.monotonic()
        second = self.run_program()
        self.assertEqual(second.wait_exit(timeout=5), 0)
        self.assertLess(time.monotonic() - started, 5)
        self.assertFalse(any(line.startswith('shown') for line in second.seen), 'the second shows no window')
        self.assertIsNone(first.proc.poll(), 'the first instance goes on')
        self.end_with_esc_and_yes(first)

    @unittest.skipUnless(os.path.isfile(RELEASED_BINARY), 'FULMORA_RELEASED_BINARY names no built program')
    def test_the_released_program_carries_no_probe(self):
        with open(RELEASED_BINARY, 'rb') as f:
            self.assertFalse(b'FULMORA_TEST_PROBE' in f.read(), 'the released program holds the probe')
        # Asked for a probe as a second instance, which ends at once: it writes none.
        first = self.run_program()
        first.wait_shown()
        released = self.run_program(program=self.folder.add_program(RELEASED_BINARY, 'fulmora-released'))
        self.assertEqual(released.wait_exit(timeout=5), 0)
        self.assertFalse(os.path.exists(released.probe), 'the released program wrote a probe file')
        self.end_with_esc_and_yes(first)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_connected_main_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        program.wait_shown()
        self.wait_connected(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT), PNG_SIGNATURE)
        self.end_with_esc_and_yes(program)


if __name__ == '__main__':
    unittest.main()
