"""The drive calibration window in the built program against the controller simulator. Without an
OBD link, F3 and then F10 open it on the guided procedure's page, which asks to press Start; one run
under Xvfb saves a picture of it. With the vendor adapter's stand-in reporting a swinging short-term
trim, F10 opens the first page and F7 runs the current procedure: the trim chart scrolls, the bars
grow as stretches are accepted, and a finish with fewer than 50 points hands K and kB back untouched,
writes tau 0 and the neutral user map; a picture of the running page is saved. What the procedures
do with each tick is pinned in-process by the calib tests."""

import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, folder_with_simulator, read_text, start_connected,  # noqa: E402
                             written, xvfb_for)

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
STANDIN = os.environ.get('FULMORA_AMX_STANDIN', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
PROMPT = "Press 'Start' to begin"
# A steady engine on gas: the petrol and gas times, 60 °C and a gas sensor over the atmosphere
# (1.00 bar reads 2.0 bar), so a steady stretch becomes a point of 5.5 ms in bin 5. The 0-1 V probe
# reads rich throughout: the stretches that close with the trim turning upwards agree with it.
ENGINE = ('display.rpm=2000', 'display.petInjTime=5500', 'display.gasInjTime=5500', 'display.reducerTemp=60',
          'display.gasPress=100', 'display.accuVoltage=138', 'display.lambda=40', 'config.pressSensor.sensorType=2',
          'config.lambdaSensor.type=0', 'config.engine.pgNom=100')


def simulator_args(*extra):
    args = ['--firmware', str(FIRMWARE), '--set', 'calib.autoCalib.k=1234', '--set', 'calib.autoCalib.kB=900',
            '--set', 'calib.autoCalib.tau=-250']
    for value in extra:
        args += ['--set', value]
    return args


def trim_script():
    """The stand-in's script: a connect with its protocol events, PID 07 constant, PID 06 a slow
    triangle of -4 % .. +4 % (each poll takes the next line; some ten minutes of it)."""
    lines = ['event type=6 version=532 number=532017', 'event type=7 text=CAN ISO/DIS 15765-4 [11/500]',
             'pid pid=7 text=7\\tLTFT\\tLong term fuel trim\\t%\\t1.5']
    wave = [0, 1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2, -1]
    for i in range(3200):
        lines.append('pid pid=6 text=6\\tSTFT\\tShort term fuel trim\\t%%\\t%d' % wave[i % len(wave)])
    return '\n'.join(lines) + '\n'


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DriveWindowProgramTest(unittest.TestCase):
    def run_program(self, **kwargs):
        folder, self.sim, self.log = folder_with_simulator(self, BINARY, *simulator_args())
        return start_connected(self, folder, self.sim, FIRMWARE_TEXT, **kwargs)

    @staticmethod
    def open_drive_window(program):
        program.watch('CalibForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.23', 'K from the controller')
        program.watch('AutoDriveForm')
        # Showing the window gives the start buttons the captions the code sets (two blanks).
        program.key_until('F10', lambda: 'F7  Start' in program.controls.get('AutoDriveForm.StartCDBtn', {}).get(
            'text', ''), 'the drive window shown')
        program.wait_label('AutoDriveForm.CommandLL', re.escape(PROMPT), timeout=20)
        # The window shows and says its prompt a little before it takes the keys: an F7 typed
        # meanwhile goes to the calibration screen on a loaded machine.
        program.wait_active('AutoDriveForm')

    def test_f10_without_obd_opens_the_guided_page(self):
        program = self.run_program()
        self.open_drive_window(program)
        self.assertEqual(program.labels['AutoDriveForm.LabelStatus'], 'CALIBRATION DRIVE')
        program.key('Escape')
        program.wait_for(lambda: program.modal == '', 'no dialog after Esc')

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_drive_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        self.open_drive_window(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'AutoDriveForm'), PNG_SIGNATURE)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
@unittest.skipUnless(os.path.isfile(STANDIN), 'FULMORA_AMX_STANDIN names no adapter stand-in')
class DriveProcedureProgramTest(unittest.TestCase):
    def test_current_procedure_runs_on_the_first_page_and_a_short_run_hands_k_back(self):
        folder, sim, log = folder_with_simulator(self, BINARY, *simulator_args(*ENGINE))
        shutil.copy2(STANDIN, os.path.join(folder.path, 'AMX530.so'))
        data = os.path.join(folder.path, 'obd', 'en')
        os.makedirs(data)
        with open(os.path.join(data, 'adapter.txt'), 'w', encoding='utf-8') as f:
            f.write(trim_script())
        with open(os.path.join(folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\nEcuInterface=%s\nObdInterface=Auto\nObdType=1\n' % sim.path)
        server = xvfb_for(self) if SCREENSHOT else None
        platform = {'platform': 'xcb', 'display': server.display} if server else {}
        program = start_connected(self, folder, sim, FIRMWARE_TEXT, **platform)

        # F10 opens the first page once the petrol ECU answers over the adapter.
        program.wait_label('ObdStatusLL', r'^connected', timeout=60)
        DriveWindowProgramTest.open_drive_window(program)
        program.key('F7')
        program.wait_control('AutoDriveForm.StartCDBtn', lambda s: 'Finish' in s['text'], 'the procedure running')
        program.wait_for(lambda: int(program.labels.get('AutoDriveForm.PointCountLL', '0') or 0) >= 2,
                         'points found', timeout=90)
        if SCREENSHOT:
            self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'AutoDriveForm'), PNG_SIGNATURE)
        before = len(read_text(log))
        program.key('F7')
        program.wait_control('AutoDriveForm.StartCDBtn', lambda s: 'Start' in s['text'], 'the procedure finished')
        # tau leaves after the user map in the same write pass: the log is read once both are there.
        program.wait_for(lambda: all(r.search(read_text(log)[before:]) for r in (
            written('calib.userMap', '64' * 90), written('calib.autoCalib.tau', r'\S+'))),
                         'the neutral user map and tau written', timeout=30)
        after = read_text(log)[before:]
        self.assertRegex(after, written('calib.autoCalib.tau', '0000'))
        self.assertNotRegex(after, re.compile(r'^write \S+ \S+ calib\.autoCalib\.kB? ', re.MULTILINE))
        self.assertEqual(int.from_bytes(program.tree('calib.autoCalib.k'), 'little'), 1234)
        self.assertEqual(int.from_bytes(program.tree('calib.autoCalib.kB'), 'little'), 900)


if __name__ == '__main__':
    unittest.main()
