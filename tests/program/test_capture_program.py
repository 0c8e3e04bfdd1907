"""The capture log in the built program against the controller simulator: F4 shows the live display,
F7 asks for the file (the proposal from the controller's make) and the options, the main window's
duration runs while the log fills, Space marks a phase and F7 stops. The file then holds the
header, the column line and data lines with the simulator's engine speed. One run under Xvfb saves
the options dialog with its incomplete-vehicle warning and leaves it with Esc, writing no file.
The grapher button lies on a panel the display never shows, so the probe presses it from code: a
stand-in grapher records how it was started while the feed grows, and a grapher that is missing is
named in the message (the default one, which Linux does not have), saved under Xvfb. The capture's
settings line reads back through the data-transfer screen (Shift+F7), and one with a character
changed is refused with its message and nothing written.
The file's bytes are pinned in-process by Gui_display_capture_test and Gui_capture_format_test."""

import glob
import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, folder_with_simulator, read_text, start_connected,  # noqa: E402
                             written, xvfb_for)

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
GRAPHER_SCREENSHOT = os.environ.get('FULMORA_GRAPHER_SCREENSHOT', '')
# Records its arguments, one a line, under the name it is waited for once they are complete.
STAND_IN_GRAPHER = ('#!/bin/sh\nprintf \'%s\\n\' "$@" > "$(dirname "$0")/args.part" && '
                    'mv "$(dirname "$0")/args.part" "$(dirname "$0")/args.txt"\n')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
FIAT_WRITTEN = written('passport.make', '46696174000000000000')
DAMAGED = r'^This settings file is\\ndamaged or was written\\nunder another key\.$'
COLUMNS = ('TimeStr Time Phase Ster Status1 Status2 RPM TPS Petrol_inj Gas_inj Press Lambda1 T_gas T_redukt '
           'Battery_Voltage ECU_Temp ShTrim LnTrim K map obdMap raw_gas_press ratio mpow rawGas litCntr cntr1 '
           'cntr2').split()


def record_capture(program):
    """Confirms the open log options dialog, lets the capture run a second or more and stops it."""
    program.key('Return')
    program.wait_label('DurationLL', r'^00:00:0[1-9]$', timeout=30)
    program.key('F7')
    program.wait_label('DurationLL', '^00:00:00$')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class CaptureProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(
            self, BINARY, '--firmware', str(FIRMWARE), '--baud', '9600', '--set', 'passport.make=text:Fiat')

    def open_options(self, program):
        self.show_display(program)
        program.key('F7')
        program.wait_for(lambda: program.modal == 'SaveDlg', 'the save dialog')
        program.key('Return')
        program.wait_for(lambda: program.modal == 'LogOptionsForm', 'the log options dialog')

    def use_grapher(self, path):
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'a', encoding='utf-8') as f:
            f.write('GrapherPath=%s\n' % path)

    def start_under_xvfb(self):
        server = xvfb_for(self)
        return start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, platform='xcb', display=server.display)

    def show_display(self, program):
        self.sim.set('display.rpm', 2500)
        program.watch('DisplayForm')
        program.key('F4')
        program.wait_label('DisplayForm.RpmLL', '^2500$', timeout=30)
        program.wait_active('DisplayForm')     # F7 and the space bar go to it

    def dat_files(self):
        return glob.glob(os.path.join(self.folder.path, '*.dat'))

    def test_f7_writes_a_capture_log_until_f7(self):
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT)
        self.open_options(program)
        program.key('Return')
        program.wait_label('DurationLL', r'^00:00:0[2-9]$', timeout=30)
        program.key('Space')
        program.wait_label('DurationLL', r'^00:00:0[4-9]$', timeout=30)
        program.key('F7')
        program.wait_label('DurationLL', '^00:00:00$')
        program.wait_label('PhaseLL', '^Phase: 0$')

        files = self.dat_files()
        self.assertEqual(len(files), 1)
        self.assertRegex(os.path.basename(files[0]), r'^Fiat-\d{4}-\d\d-\d\d-\d{6}\.dat$')
        self.assertEqual(sorted(os.listdir(self.folder.path)),
                         sorted(n for n in os.listdir(self.folder.path) if not n.startswith('.capture-')))
        with open(files[0], 'rb') as f:
            data = f.read()
        self.assertTrue(data.endswith(b'\r\n'))
        lines = data[:-2].split(b'\r\n')
        self.assertNotIn(b'\n', b''.join(lines))
        settings = lines[0]
        self.assertTrue(settings.startswith(b'; '))
        self.assertEqual(len(settings) % 2, 0)
        self.assertTrue(all(0x20 <= c <= 0x2F for c in settings[2:]))
        for line, prefix in zip(lines[1:5], (b'; Company: ', b'; Mechanic: ', b'; Contact: ', b'; Comment: ')):
            self.assertTrue(line.startswith(prefix), line)
        self.assertEqual(lines[5:8], [b';'] * 3)
        self.assertEqual(lines[8].decode().split('\t'), COLUMNS)
        rows = [line.decode().split('\t') for line in lines[9:]]
        self.assertGreater(len(rows), 2)
        for row in rows:
            self.assertEqual(len(row), 29)
            self.assertEqual(row[-1], '')
            self.assertEqual(row[6], '2500')
        self.assertEqual(rows[0][2], '0')
        self.assertEqual(rows[-1][2], '1')

    @staticmethod
    def to_front(program):
        """A closed dialog leaves no window active here: F5 shows the screen again. On the screen
        itself F5 would close and reopen it, and a key typed meanwhile would go elsewhere."""
        program.poll()
        if program.active != 'DataExForm':
            program.key('F5')
            program.wait_active('DataExForm')

    def import_settings_line(self, program):
        self.to_front(program)
        program.key('Shift+F7')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file chooser')
        program.key('Return')

    def test_the_settings_line_reads_back_and_a_changed_one_is_refused(self):
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT)
        self.open_options(program)
        record_capture(program)
        [capture] = self.dat_files()

        # Another make in the tree, so that an import shows by writing the captured one back.
        program.watch('DataExForm')
        program.key('F5')
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat' and s['visible'], 'the make')
        self.type_make(program, 'Opel')
        mark = len(read_text(self.log))
        self.import_settings_line(program)
        program.wait_for(lambda: FIAT_WRITTEN.search(read_text(self.log)[mark:]), 'the captured make written back')
        program.wait_control('DataExForm.MakeED', lambda s: s['text'] == 'Fiat', 'the captured make shown')
        self.assertEqual(program.messages, [])

        with open(capture, 'r+b') as f:
            data = bytearray(f.read())
            middle = data.index(b'\r\n') // 2
            data[middle] ^= 0x01   # stays a character of the line's alphabet
            f.seek(0)
            f.write(data)
        self.type_make(program, 'Opel')
        program.watch('InfoForm')
        mark = len(read_text(self.log))
        self.import_settings_line(program)
        program.wait_for(lambda: program.modal == 'InfoForm', 'the message')
        program.wait_label('InfoForm.TextLL', DAMAGED)
        # Live reads go on behind the message; each comes after a write pass.
        program.wait_for(lambda: read_text(self.log)[mark:].count('\nread ') > 5, 'further reads')
        self.assertIsNone(FIAT_WRITTEN.search(read_text(self.log)[mark:]))
        self.assertEqual(program.tree('passport.make'), b'Opel' + bytes(6))

    def type_make(self, program, make):
        """Types the make and waits until the controller has it, so that the tree and the controller
        agree on it again."""
        typed = written('passport.make', (make.encode() + bytes(10 - len(make))).hex())
        times = len(typed.findall(read_text(self.log)))
        self.to_front(program)
        program.focus('DataExForm.MakeED')
        for key in ('Ctrl+A', *make, 'Return'):
            program.key(key)
        program.wait_for(lambda: len(typed.findall(read_text(self.log))) > times, 'the typed make written')

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_options_dialog_under_xvfb(self):
        program = self.start_under_xvfb()
        self.open_options(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'LogOptionsForm'), PNG_SIGNATURE)
        program.key('Escape')
        program.wait_for(lambda: program.modal == '', 'the dialog closed')
        self.assertEqual(self.dat_files(), [])

    def test_grapher_button_starts_the_grapher_on_a_growing_feed(self):
        grapher = os.path.join(self.folder.path, 'stand in', 'grapher')
        os.mkdir(os.path.dirname(grapher))
        with open(grapher, 'w', encoding='utf-8') as f:
            f.write(STAND_IN_GRAPHER)
        os.chmod(grapher, stat.S_IRWXU)
        self.use_grapher(grapher)
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT)
        self.show_display(program)
        self.assertTrue(program.control('DisplayForm.GrapherBtn')['visible'])
        program.click('DisplayForm.GrapherBtn')

        args = os.path.join(os.path.dirname(grapher), 'args.txt')
        program.wait_for(lambda: os.path.exists(args), 'the grapher started')
        feed = os.path.join(self.folder.runtime, 'fulmora', 'temp.dat')
        with open(args, encoding='utf-8') as f:
            self.assertEqual(f.read().splitlines(), ['-f', feed, '--play'])
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(feed)).st_mode), 0o700)

        def feed_lines():
            with open(feed, 'rb') as f:
                lines = f.read().split(b'\r\n')
            return lines if len(lines) > 4 else None
        lines = program.wait_for(feed_lines, 'three feed lines')
        header = lines[0].decode().split('\t')
        self.assertEqual(len(header), 18)
        self.assertEqual(header[:4], ['TimeStr', 'Time', 'Phase', '1-Auto/2-Gas/3-Petrol'])
        self.assertEqual(header[13], 'RPM')
        for line in lines[1:-1]:
            row = line.decode().split('\t')
            self.assertEqual(len(row), 29)
            self.assertEqual(row[13], '2500')

    @unittest.skipUnless(GRAPHER_SCREENSHOT, 'FULMORA_GRAPHER_SCREENSHOT names no file')
    def test_screenshot_of_a_missing_grapher_under_xvfb(self):
        program = self.start_under_xvfb()
        self.show_display(program)
        self.assertFalse(program.control('DisplayForm.GrapherBtn')['visible'])
        program.watch('InfoForm')
        program.click('DisplayForm.GrapherBtn')
        program.wait_for(lambda: program.modal == 'InfoForm', 'the message')
        program.wait_label('InfoForm.TextLL', r'^KXGrapher\.exe not found\.$')
        self.assertEqual(program.fresh_screenshot(GRAPHER_SCREENSHOT, 'InfoForm'), PNG_SIGNATURE)
        program.key('Return')
        program.wait_for(lambda: program.modal == '', 'the message closed')
