"""The data-transfer screen in the built program against the controller simulator: F5 shows the
controller's make and company, F8 saves a settings file; a second run on a controller with another
make loads it with F7 and the controller gets the file's values written, but none of the first
controller's readings, counters or calibration state; the flashing program (a stand-in) gets the
port while nothing reaches the controller, and the program connects again when it ends. A file
with one bit flipped is refused with its message and nothing written. One run under Xvfb saves a
picture of the screen. The window's rules themselves are pinned in-process by Gui_data_ex_test, the
file format by App_settings_file_test."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, Program, ProgramFolder, Simulator, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
HERE = os.path.dirname(os.path.abspath(__file__))
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
# The first controller's readings, counters and calibration state, all of them in the saved file.
READINGS = ('config.gasLevelSensor.rawGasLevel=7', 'config.gasLevelSensor.litersCntr=9',
            'calib.advanced.counter1=1234567', 'calib.advanced.counter2=7654321', 'calib.autoCalib.status=3',
            'calib.autoCalib.phase=2')
# Where a load writes: a write to any of these after a refused load would be the file's.
LOADED = ('config.', 'calib.', 'algorithm.', 'passport.', 'drive', 'controller.about', 'controller.dummy2',
          'simul.dummy')
DAMAGED = r'^This settings file is\\ndamaged or was written\\nunder another key\.$'
FIAT = '46696174000000000000'
MAKE_WRITTEN = re.compile(r'^write d\d \S+ passport\.make %s ' % FIAT, re.M)
TGWZM_WRITTEN = re.compile(r'^write d\d \S+ controller\.dummy2 ', re.M)
IDENTIFICATION = re.compile(r'^read d\d \S+ controller\.softwareVer ', re.M)


def show_screen(program, make):
    """F5, and the data-transfer screen shown with the controller's make and active."""
    program.watch('DataExForm')
    program.key('F5')
    program.wait_control('DataExForm.MakeED', lambda s: s['text'] == make and s['visible'], 'the make ' + make)
    program.wait_active('DataExForm')     # F8 and F7 go to it


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DataTransferProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = ProgramFolder(BINARY)
        self.addCleanup(self.folder.cleanup)

    def simulator(self, *settings, log=None, firmware=FIRMWARE):
        args = ['--firmware', str(firmware)]
        for setting in settings:
            args += ['--set', setting]
        if log:
            args += ['--log', log]
        sim = Simulator(*args)
        self.addCleanup(sim.stop)
        return sim

    def run_program(self, sim, extra_ini='', version_text=FIRMWARE_TEXT, **kwargs):
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\nEcuInterface=%s\nObdInterface=No OBD\nDataDir=%s/\n%s'
                    % (sim.path, self.folder.path, extra_ini))
        program = Program(self.folder, ports=[sim.path], **kwargs)
        self.addCleanup(program.close)
        program.wait_shown()
        program.wait_label('EcuVersionLL', version_text, timeout=60)
        return program

    def saved_files(self):
        return sorted(n for n in os.listdir(self.folder.path) if n.startswith('s1.kx9'))

    def save_as_s1(self, program):
        program.key('F8')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        for key in ('s', '1', 'Return'):
            program.key(key)
        program.wait_for(lambda: program.modal == '' and self.saved_files() == ['s1.kx9'], 'the saved file')

    @staticmethod
    def text_of(path):
        try:
            with open(path, encoding='utf-8') as f:
                return f.read()
        except FileNotFoundError:
            return ''

    def test_save_load_and_flash(self):
        first = self.simulator('passport.make=text:Fiat', 'controller.about=text:ACME Gas', 'controller.dummy2=1234',
                               *READINGS)
        program = self.run_program(first)
        program.wait_for(lambda: program.tree('calib.advanced.counter2') == (7654321).to_bytes(4, 'little'),
                         'the counters read')
        show_screen(program, 'Fiat')
        program.wait_control('DataExForm.CompanyMM', lambda s: s['text'] == 'ACME Gas', 'the company')
        self.save_as_s1(program)
        size = os.path.getsize(os.path.join(self.folder.path, 's1.kx9'))
        self.assertGreaterEqual(size, 16)
        self.assertEqual(size % 8, 0)
        program.close()
        first.stop()

        log = os.path.join(self.folder.path, 'controller.log')
        record = os.path.join(self.folder.path, 'flasher.json')
        second = self.simulator('passport.make=text:Opel', 'controller.dummy2=999', log=log)
        flasher = 'FlasherCommand=%s %s %s %s\n' % (sys.executable, os.path.join(HERE, 'flasher_standin.py'), record, log)
        program = self.run_program(second, flasher)
        show_screen(program, 'Opel')
        program.key('F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        program.key('Return')
        program.wait_for(lambda: MAKE_WRITTEN.search(self.text_of(log)), 'the make written to the controller')
        program.wait_for(lambda: TGWZM_WRITTEN.search(self.text_of(log)), 'Tgwzm written to the controller')
        self.assertEqual(program.tree('passport.make'), bytes.fromhex(FIAT))
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat', 'the loaded make shown')
        readings = {setting.partition('=')[0] for setting in READINGS}
        self.assertEqual([line for line in self.text_of(log).splitlines()
                          if line.startswith('write ') and line.split()[3] in readings], [])

        program.click('DataExForm.FlashBtn')
        program.wait_for(lambda: os.path.exists(record), 'the flashing program ended', timeout=30)
        with open(record, encoding='utf-8') as f:
            run = json.load(f)
        self.assertEqual(run['arguments'][-1], second.path)
        self.assertEqual(run['before'], run['after'], 'the controller was spoken to while flashing')
        program.wait_for(lambda: IDENTIFICATION.search(self.text_of(log)[run['after']:]), 'a new identification',
                         timeout=60)
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)

    def test_a_file_with_one_bit_flipped_loads_nothing(self):
        older = self.simulator('passport.make=text:Fiat', 'calib.autoCalib.k=1000', firmware=1101339)
        program = self.run_program(older, version_text=r'1\.10\.13')
        show_screen(program, 'Fiat')
        self.save_as_s1(program)
        program.close()
        older.stop()
        path = os.path.join(self.folder.path, 's1.kx9')
        with open(path, 'r+b') as f:
            data = bytearray(f.read())
            data[len(data) // 2] ^= 0x10
            f.seek(0)
            f.write(data)

        log = os.path.join(self.folder.path, 'controller.log')
        current = self.simulator(log=log)
        program = self.run_program(current)
        show_screen(program, '')
        program.watch('InfoForm')
        mark = len(self.text_of(log))
        program.key('F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        program.key('Return')
        program.wait_for(lambda: program.modal == 'InfoForm', 'the message')
        program.wait_label('InfoForm.TextLL', DAMAGED)
        # Live reads go on behind the message; each comes after a write pass.
        program.wait_for(lambda: self.text_of(log)[mark:].count('\nread ') > 5, 'further reads')
        self.assertEqual([line for line in self.text_of(log)[mark:].splitlines()
                          if line.startswith('write ') and line.split()[3].startswith(LOADED)], [])
        self.assertEqual(program.tree('passport.make'), bytes(10))
        self.assertEqual(program.tree('calib.autoCalib.k'), bytes(2))

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_screen_under_xvfb(self):
        server = xvfb_for(self)
        sim = self.simulator('passport.make=text:Fiat', 'controller.about=text:ACME Gas')
        program = self.run_program(sim, platform='xcb', display=server.display)
        show_screen(program, 'Fiat')
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DataExForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
