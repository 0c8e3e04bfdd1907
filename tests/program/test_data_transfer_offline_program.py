"""Settings files saved with no controller connected, in the built program against the controller
simulator: the controller lost (its port gone, "COM port error") and then F8; and at a desk with
no controller (the port choice "Auto", the only port a line that answers nothing), F7 of a file, an
entry and F8. Meanwhile every connection attempt lays the tree out anew for no firmware. Each file,
loaded on a controller that holds other values, must bring all of its settings to the tree. One run
under Xvfb saves a picture of the screen at the desk. The writer's rule is pinned in-process by
Gui_data_ex_test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import ABSENT, PNG_SIGNATURE, Program, ProgramFolder, Simulator, xvfb_for  # noqa: E402
from test_data_transfer_program import show_screen  # noqa: E402
from test_data_transfer_read_program import value_bytes  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE_TEXT = r'1\.22\.03'
# The settings of the controller the files come from, and those of the one they are loaded on; as
# the simulator's --set takes them. pgNom and the user map are absent from a tree laid out for no
# firmware, the make is a passport field, cylCount and K are there in every layout.
SAVED = {'passport.make': 'text:Opel', 'config.engine.cylCount': '4', 'calib.autoCalib.k': '1234',
         'config.engine.pgNom': '333', 'calib.userMap': '7,8,9'}
OTHER = {'passport.make': 'text:Fiat', 'config.engine.cylCount': '6', 'calib.autoCalib.k': '1000',
         'config.engine.pgNom': '222', 'calib.userMap': '1,1,1'}
SIZES = {'passport.make': 10, 'config.engine.cylCount': 1, 'calib.autoCalib.k': 2, 'config.engine.pgNom': 2,
         'calib.userMap': 90}


def tree_bytes(path, value):
    return value_bytes(value, SIZES[path])


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class SavedWithoutAControllerProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = ProgramFolder(BINARY)
        self.addCleanup(self.folder.cleanup)

    def simulator(self, settings, *args):
        sim = Simulator('--firmware', '1220300', *args,
                        *['--set=%s=%s' % (path, value) for path, value in settings.items()])
        self.addCleanup(sim.stop)
        return sim

    def run_program(self, port, port_choice=True, **kwargs):
        """The program with `port` as its one extra port, chosen in the ini file or found by "Auto"."""
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\n%sObdInterface=No OBD\nDataDir=%s/\n'
                    % ('EcuInterface=%s\n' % port if port_choice else '', self.folder.path))
        program = Program(self.folder, ports=[port], **kwargs)
        self.addCleanup(program.close)
        program.wait_shown()
        program.watch('InfoForm')
        return program

    def run_connected(self, sim, make):
        """The program connected to `sim`, its configuration read, the data-transfer screen shown."""
        program = self.run_program(sim.path)
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)
        show_screen(program, make)
        return program

    def saved_files(self):
        return sorted(n for n in os.listdir(self.folder.path) if n.endswith('.kx9'))

    def save(self, program, name):
        """F8, the name typed, and the file written without a message."""
        seen = len(program.seen)
        program.key('F8')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        for key in name:
            program.key(key)
        program.key('Return')
        program.wait_for(lambda: program.modal == '' and name + '.kx9' in self.saved_files(), 'the file ' + name)
        self.assertNotIn('modal InfoForm', program.seen[seen:])

    def load_first_file(self, program):
        """F7 and Enter: the chooser offers the data folder's first file by name."""
        seen = len(program.seen)
        program.key('F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        program.key('Return')
        program.wait_for(lambda: program.modal == '', 'the chooser closed')
        self.assertNotIn('modal InfoForm', program.seen[seen:])

    def wait_laid_out_for_no_firmware(self, program):
        """A connection attempt since has laid the tree out for firmware 0: pgNom is not in it."""
        program.wait_for(lambda: program.tree('config.engine.pgNom') == ABSENT, 'the tree laid out for no firmware',
                         timeout=30)

    def expect_loaded_on_another_controller(self, settings):
        """The data folder's first file loaded on a controller that holds OTHER: the tree takes
        `settings`, and the screen shows its make."""
        sim = self.simulator(OTHER)
        program = self.run_connected(sim, 'Fiat')
        for path, value in OTHER.items():
            self.assertEqual(program.tree(path), tree_bytes(path, value), 'the controller read: ' + path)
        self.load_first_file(program)
        expected = {path: tree_bytes(path, value) for path, value in settings.items()}
        took = lambda: {path: program.tree(path) for path in settings}  # noqa: E731
        try:
            program.wait_for(lambda: took() == expected, "the file's settings in the tree", timeout=10)
        except AssertionError:
            self.assertEqual(took(), expected)
            raise
        make = expected['passport.make'].rstrip(b'\0').decode('latin-1')
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == make, 'the loaded make shown')
        program.close()
        sim.stop()

    def test_f8_after_the_controller_was_lost_saves_every_setting(self):
        sim = self.simulator(SAVED)
        program = self.run_connected(sim, 'Opel')
        sim.stop()
        program.wait_label('StatusLL', '^COM port error$', timeout=30)
        self.wait_laid_out_for_no_firmware(program)
        self.save(program, 'lost')
        program.close()

        self.expect_loaded_on_another_controller(SAVED)

    def at_the_desk(self, **kwargs):
        """A file saved from the controller, then the program at a desk whose only port answers
        nothing, the data-transfer screen shown and the file loaded with F7."""
        sim = self.simulator(SAVED)
        program = self.run_connected(sim, 'Opel')
        self.save(program, 'first')
        program.close()
        sim.stop()

        silent = self.simulator({}, '--dialects', '')
        program = self.run_program(silent.path, port_choice=False, **kwargs)
        show_screen(program, '')
        self.load_first_file(program)
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Opel', 'the loaded make shown')
        return program

    def test_f7_an_entry_and_f8_at_a_desk_without_a_controller_saves_every_setting(self):
        program = self.at_the_desk()
        program.focus('DataExForm.MakeED')
        program.key('End')
        program.key('X')
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'OpelX', 'the make typed')
        self.wait_laid_out_for_no_firmware(program)
        self.save(program, 'desk')      # before "first" in the chooser
        self.assertEqual(program.tree('passport.make'), ABSENT, 'the tree still laid out for no firmware')
        program.close()

        self.expect_loaded_on_another_controller(dict(SAVED, **{'passport.make': 'text:OpelX'}))

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_at_the_desk_under_xvfb(self):
        server = xvfb_for(self)
        program = self.at_the_desk(platform='xcb', display=server.display)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DataExForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
