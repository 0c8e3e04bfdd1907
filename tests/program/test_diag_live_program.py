"""The diagnostics window's live side in the built program against the controller simulator: F6
shows the supply statistics and the engine speed the controller reports; "Save to File" (on the
window's hidden recorder panel) downloads the controller's event recorder into control.dat in the
working folder and hands it to the converter named by [Config] ConverterPath, a stand-in here that
records its arguments. While the window is shown its own diagn2 requests run beside the download,
so the run also shows that the awaited block is asked for again until it comes. One run under Xvfb
saves a picture of the window into the build folder. What the window does with each tick and
notification is pinned in-process by Gui_diag_live_test."""

import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, folder_with_simulator, start_connected, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'

CONVERTER = '''#!/usr/bin/env python3
import os
import sys
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'converter-arguments.txt'), 'w') as f:
    f.write(''.join(argument + '\\n' for argument in sys.argv[1:]))
'''


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DiagLiveProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, self.log = folder_with_simulator(
            self, BINARY, '--firmware', str(FIRMWARE), '--set', 'config.engine.cylCount=4',
            '--set', 'controller.hardwareVer=5', '--set', 'display.rpm=900',
            '--set', 'diagn2.minBatteryVoltage=125', '--set', 'diagn2.maxEcuTemp=-5',
            '--set', 'diagn2.events.events1=7,1,44',
            # Five samples for each of the four injectors, for the picture's injector stack.
            '--set', 'diagn2.cycle=1000', '--set', 'diagn2.injStack=' + ','.join(['100,300,500,700,900'] * 4))
        self.tools = os.path.join(self.folder.path, 'tools')
        os.mkdir(self.tools)
        self.converter = os.path.join(self.tools, 'converter.py')
        with open(self.converter, 'w', encoding='utf-8') as f:
            f.write(CONVERTER)
        os.chmod(self.converter, stat.S_IRWXU)
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'a', encoding='utf-8') as f:
            f.write('ConverterPath=%s\n' % self.converter)

    def show_diagnostics(self, **kwargs):
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **kwargs)
        program.watch('DiagForm')
        program.key('F6')
        program.wait_label('DiagForm.BatteryVoltageMinLL', r'^12\.5V$')
        program.wait_label('DiagForm.EcuTempMaxLL', '^-5\u00b0C$')
        # The mean of the last three speeds: 900 from the third refresh on.
        program.wait_label('DiagForm.PreviewRpmLL', '^900$')
        return program

    def wait_file(self, program, path, what, timeout=30.0):
        def complete():
            try:
                with open(path, 'rb') as f:
                    data = f.read()
            except FileNotFoundError:
                return None
            return data if data.endswith(b'\n') else None
        return program.wait_for(complete, what, timeout)

    def test_save_to_file_downloads_the_recorder_and_runs_the_converter(self):
        program = self.show_diagnostics()
        program.click('DiagForm.RegSaveBtn')
        program.wait_for(lambda: program.modal == 'SaveRegDlg', 'the recorder save dialog')
        program.key('Return')

        event_file = os.path.join(self.folder.path, 'control.dat')
        arguments = self.wait_file(program, os.path.join(self.tools, 'converter-arguments.txt'),
                                   'the converter started')
        self.assertEqual(arguments, b'control.dat\nOUTcontrol.dat\n')
        data = self.wait_file(program, event_file, 'the event file')
        lines = data.split(b'\r\n')
        self.assertEqual(len(lines), 1002, 'the 1001 lines, each ending with CR LF')
        self.assertEqual(lines[0], b'Time Event')
        self.assertEqual(lines[1], b'300 7')
        self.assertEqual(lines[-1], b'')
        self.assertNotIn(b'\n', data.replace(b'\r\n', b''))
        self.assertEqual(sorted(n for n in os.listdir(self.folder.path) if 'dat' in n),
                         ['control.dat'], 'no temporary file and no file under the proposed name')

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_screenshot_of_the_live_diagnostics_window_under_xvfb(self):
        server = xvfb_for(self)
        program = self.show_diagnostics(platform='xcb', display=server.display)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DiagForm'), PNG_SIGNATURE)


if __name__ == '__main__':
    unittest.main()
