"""A settings file loaded with F7 on the data-transfer screen while the program reads the
controller's configuration, in the built program against the controller simulator paced at 9600
baud. The file's four settings differ from the controller's: two that the read reaches first
(passport.make, calib.changeOver.rpmOn) and two it reaches last (config.rpmSensor.type,
calib.autoCalib.k). Loaded as a reconnection's read begins and in its middle, the load ends either
with all four written to the controller or with the message and none of them written or kept;
loaded after the read, all four are written. One run under Xvfb saves a picture of the message.
A read cut in its middle (the simulator gone) refuses a save with its own message, which says the
way out, until a file is loaded; one run under Xvfb at 800 x 600 saves a picture of that message.
After a rate step that ends the run before any read, a save and a load go through.
The window's rule is pinned in-process by Gui_data_ex_test; save, load and flash by
test_data_transfer_program."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, Program, ProgramFolder, Simulator, folder_with_simulator,  # noqa: E402
                             read_text, reconnect, xvfb_for)
from test_data_transfer_program import show_screen  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
CUT_SHORT_SCREENSHOT = os.environ.get('FULMORA_CUT_SHORT_SCREENSHOT', '')
FIRMWARE_TEXT = r'1\.22\.03'
# path, the controller's value, the file's value, the size in bytes; as the simulator's --set takes them.
SETTINGS = (('passport.make', 'text:Opel', 'text:Fiat', 10),
            ('calib.changeOver.rpmOn', '1500', '2200', 2),
            ('config.rpmSensor.type', '0', '1', 1),
            ('calib.autoCalib.k', '1000', '1234', 2))
READING = r'^The ECU.s settings are\\nstill being read\.\\nTry again in a moment\.$'
CUT_SHORT = r'^The ECU was lost while\\nits settings were read\.\\nConnect it or load a file\.$'
# The configuration read's first request, once the controller is identified and its rate checked.
BEGINS = re.compile(r'^read \S+ \S+ passport ', re.M)
# Read whole in the middle of the configuration read, after the first two settings and before the last two.
MIDDLE = re.compile(r'^read \S+ \S+ config\.engine ', re.M)
# Read only by the live values, after the configuration read.
LIVE = re.compile(r'^read \S+ \S+ calib\.advanced\.counter2 ', re.M)


def value_bytes(value, size):
    """The element's bytes as the tree holds them (little-endian host order): a text zero-padded, a
    number, or an array's items of one byte each and the rest 0."""
    if value.startswith('text:'):
        return value[5:].encode('latin-1').ljust(size, b'\0')
    if ',' in value:
        return bytes(int(item) for item in value.split(',')).ljust(size, b'\0')
    return int(value).to_bytes(size, 'little')


def written(log_text, path, value, size):
    """Whether the log holds a write of the value to the element, in either dialect's byte order."""
    data = value_bytes(value, size)
    return any(re.search(r'^write \S+ \S+ %s %s -> ' % (re.escape(path), raw.hex()), log_text, re.M)
               for raw in (data, data[::-1]))


def any_written(log_text, path):
    return re.search(r'^write \S+ \S+ %s ' % re.escape(path), log_text, re.M) is not None


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class LoadWhileReadingProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = ProgramFolder(BINARY)
        self.addCleanup(self.folder.cleanup)
        self.log = os.path.join(self.folder.path, 'controller.log')

    def run_program(self, sim, **kwargs):
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\nEcuInterface=%s\nObdInterface=No OBD\nDataDir=%s/\n' % (sim.path, self.folder.path))
        program = Program(self.folder, ports=[sim.path], **kwargs)
        self.addCleanup(program.close)
        program.wait_shown()
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)
        return program

    def simulator(self, *args):
        sim = Simulator('--firmware', '1220300', *args)
        self.addCleanup(sim.stop)
        return sim

    def save_the_file(self):
        """s1.kx9 in the program folder, saved from a controller that holds the file's values."""
        sim = self.simulator(*['--set=%s=%s' % (path, ours) for path, _, ours, _ in SETTINGS])
        program = self.run_program(sim)
        show_screen(program, 'Fiat')
        self.save_as(program, 's1')
        program.close()
        sim.stop()

    def save_as(self, program, name):
        """F8, the name typed in the file chooser, and the file saved in the program folder."""
        program.key('F8')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        for key in (*name, 'Return'):
            program.key(key)
        saved = os.path.join(self.folder.path, name + '.kx9')
        program.wait_for(lambda: program.modal == '' and os.path.exists(saved), 'the saved file')

    def start_on_the_controller(self, **kwargs):
        """The program connected to a simulator paced at 9600 baud that holds the controller's values,
        the data-transfer screen shown; answers (program, simulator)."""
        self.save_the_file()
        sim = self.simulator('--baud', '9600', '--log', self.log,
                             *['--set=%s=%s' % (path, theirs) for path, theirs, _, _ in SETTINGS])
        program = self.run_program(sim, **kwargs)
        show_screen(program, 'Opel')
        program.watch('InfoForm')
        return program, sim

    def choose_during_a_reconnection(self, program, sim, moment):
        """Opens the file chooser, reconnects and picks the file once the simulator's log since the new
        identification matches `moment`; answers where that identification stands in the log."""
        program.key('F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        mark = reconnect(program, sim, self.log)
        program.wait_for(lambda: moment.search(read_text(self.log)[mark:]), 'the moment %s' % moment.pattern)
        program.key('Return')
        return mark

    def expect_all_four_written(self, program, mark):
        program.wait_for(lambda: all(written(read_text(self.log)[mark:], path, ours, size)
                                     for path, _, ours, size in SETTINGS), 'all four written to the controller')
        for path, _, ours, size in SETTINGS:
            self.assertEqual(program.tree(path), value_bytes(ours, size), path)

    def expect_refused(self, program, mark):
        """The message; once the read has ended and the live values have been read a few times, none of
        the four written and the tree holding the controller's values."""
        program.wait_label('InfoForm.TextLL', READING)
        program.wait_for(lambda: len(LIVE.findall(read_text(self.log)[mark:])) > 5, 'the live values read')
        text = read_text(self.log)[mark:]
        self.assertEqual([path for path, _, _, _ in SETTINGS if any_written(text, path)], [])
        for path, theirs, _, size in SETTINGS:
            self.assertEqual(program.tree(path), value_bytes(theirs, size), path)
        program.key('Return')
        program.wait_for(lambda: program.modal == '', 'the message closed')

    def outcome(self, program, mark):
        """'refused' or 'loaded', whichever the load came to, each checked: the message, or the read
        over and the live values read a few times without one."""
        program.wait_for(lambda: program.modal == 'InfoForm' or len(LIVE.findall(read_text(self.log)[mark:])) > 5,
                         'the message or the end of the read')
        if program.modal == 'InfoForm':
            self.expect_refused(program, mark)
            return 'refused'
        self.expect_all_four_written(program, mark)
        return 'loaded'

    def test_a_load_during_the_read_writes_all_four_or_is_refused_and_after_it_writes_all_four(self):
        program, sim = self.start_on_the_controller()
        for name, moment in (('as the read begins', BEGINS), ('in the middle of the read', MIDDLE)):
            with self.subTest(name):
                for path, theirs, _, _ in SETTINGS:
                    sim.set(path, theirs)
                mark = self.choose_during_a_reconnection(program, sim, moment)
                sys.stderr.write('loaded %s: %s\n' % (name, self.outcome(program, mark)))

        with self.subTest('after the read'):
            for path, theirs, _, _ in SETTINGS:
                sim.set(path, theirs)
            mark = reconnect(program, sim, self.log)
            program.wait_for(lambda: len(LIVE.findall(read_text(self.log)[mark:])) > 2, 'the read ended')
            mark, seen = len(read_text(self.log)), len(program.seen)
            program.key('F7')
            program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
            program.key('Return')
            self.expect_all_four_written(program, mark)
            program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat', 'the loaded make shown')
            self.assertNotIn('modal InfoForm', program.seen[seen:])

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_message_under_xvfb(self):
        server = xvfb_for(self)
        program, sim = self.start_on_the_controller(platform='xcb', display=server.display)
        self.choose_during_a_reconnection(program, sim, BEGINS)
        program.wait_label('InfoForm.TextLL', READING)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT), PNG_SIGNATURE)

    def cut_the_read(self, program, sim):
        """Stops the simulator in the middle of a reconnection's configuration read, as a cable pulled
        out; returns once the main window tells the port error."""
        mark = reconnect(program, sim, self.log)
        program.wait_for(lambda: MIDDLE.search(read_text(self.log)[mark:]), 'the middle of the read')
        sim.stop()
        program.wait_label('StatusLL', 'COM port error')

    def test_after_a_read_cut_short_a_save_waits_for_a_file_loaded(self):
        program, sim = self.start_on_the_controller()
        self.cut_the_read(program, sim)
        program.key('F8')
        program.wait_label('InfoForm.TextLL', CUT_SHORT)
        program.key('Return')
        program.wait_for(lambda: program.modal == '', 'the message closed')
        self.assertEqual([name for name in os.listdir(self.folder.path) if name.endswith('.kx9')], ['s1.kx9'])

        program.key('F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the load chooser')
        program.key('Return')     # the folder's only settings file
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat', "the file's make shown")
        seen = len(program.seen)
        self.save_as(program, 's2')
        self.assertNotIn('modal InfoForm', program.seen[seen:])

    @unittest.skipUnless(CUT_SHORT_SCREENSHOT, 'FULMORA_CUT_SHORT_SCREENSHOT names no file')
    def test_screenshot_of_the_message_after_a_read_cut_short_at_800x600(self):
        server = xvfb_for(self, 800, 600)
        program, sim = self.start_on_the_controller(platform='xcb', display=server.display)
        self.cut_the_read(program, sim)
        program.key('F8')
        program.wait_label('InfoForm.TextLL', CUT_SHORT)
        self.assertEqual(program.cut('InfoForm'), [])
        self.assertEqual(program.fresh_screenshot(CUT_SHORT_SCREENSHOT), PNG_SIGNATURE)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class AfterTheRateStepProgramTest(unittest.TestCase):
    """A controller whose rate setting is 19200: the program writes 9600's code, and the run ends
    without reading the configuration and is not taken up again. A save and a load then go on as
    with no controller, not refused as 'still being read'."""

    def type_make(self, program, make):
        program.focus('DataExForm.MakeED')
        program.key('Ctrl+A')       # what it holds is replaced
        for key in make:
            program.key(key)
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == make, 'the make typed')

    def test_a_save_and_a_load_go_through_once_the_rate_was_written(self):
        folder, sim, log = folder_with_simulator(self, BINARY, '--firmware', '1220300', '--baud-code', '4',
                                                 '--baud', '9600')
        program = Program(folder, ports=[sim.path])
        self.addCleanup(program.close)
        program.wait_shown()
        program.wait_for(lambda: written(read_text(log), 'controller.sciBaudrate', '3', 1), 'the rate written',
                         timeout=60)
        # The status line clears as the main window learns that the run has ended.
        program.wait_for(lambda: program.label_history('StatusLL')[-1:] == [''], 'the status line cleared')
        program.watch('InfoForm')
        show_screen(program, '')
        seen = len(program.seen)

        self.type_make(program, 'Fiat')
        program.key('F8')
        program.wait_for(lambda: program.modal in ('ChooseFileForm', 'InfoForm'), 'the save chooser')
        for key in ('r', 'a', 't', 'e', 'Return'):
            program.key(key)
        saved = os.path.join(folder.path, 'rate.kx9')
        program.wait_for(lambda: program.modal == '' and os.path.exists(saved), 'the saved file')

        self.type_make(program, 'Seat')
        program.key('Return')
        program.wait_for(lambda: program.tree('passport.make') == value_bytes('text:Seat', 10), 'the entry taken')
        program.key('F7')
        program.wait_for(lambda: program.modal in ('ChooseFileForm', 'InfoForm'), 'the load chooser')
        program.key('Return')     # the folder's only settings file
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat', "the file's make shown")
        self.assertNotIn('modal InfoForm', program.seen[seen:])
        # The file holds the make typed after the run had ended and, with no controller, names the
        # firmware of the tree's values (the start-up defaults'), which the tree takes with it.
        self.assertEqual(program.tree('passport.make'), value_bytes('text:Fiat', 10))
        self.assertEqual(program.tree('controller.softwareVer'), value_bytes('1220000', 4))
        self.assertNotRegex(read_text(log), r'(?m)^read \S+ \S+ passport ', 'no configuration read began')
        self.assertNotRegex(read_text(log), r'(?m)^write \S+ \S+ passport', 'nothing written to the controller')


if __name__ == '__main__':
    unittest.main()
