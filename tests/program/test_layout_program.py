"""Every window whole on the two small screens a fitter's laptop may have, 800 x 600 and 1024 x 768:
the built program under Xvfb at each size, with the controller simulator (a CNG installation, whose
extra rows show) and without a controller. The windows are opened as a fitter opens them, and the
probe's "cut" lists every text of their shown controls that is not wholly on the screen: wider or
taller than its control, cut off by a parent, or under another control. None may be. Windows that
only open on a rare event (the password and message dialogs, the service alert, the options page,
the wiring diagram) are checked as they stand, unshown. Each size saves a picture of the live
display into the build folder. The rescaling rules themselves are pinned in-process by
Gui_rescale_test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, Program, ProgramFolder, Simulator, Xvfb  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE_TEXT = r'1\.22\.03'
SIMULATOR = ('--firmware', '1220300', '--baud', '9600', '--set', 'config.injector.fuelType=1',
             '--set', 'config.lambdaSensor.type=3', '--set', 'display.rpm=2500')

# The windows that open on an event a test cannot easily bring about; the debugging windows, which
# nothing shows, are left out.
UNSHOWN = ['OptionsForm', 'InfoForm', 'ConfirmForm', 'SetPasswdForm', 'SetPasswdProgressForm', 'GetPasswdForm',
           'ServiceAlertForm', 'SchForm', 'PrecalibForm', 'LogOptionsForm', 'VpowForm', 'FormInjector',
           'GasInjConfigForm', 'FormMapEditor', 'ChooseDirForm']


class WindowsWhole:
    """The tour of the windows at one screen size; a subclass names the size."""
    WIDTH = HEIGHT = 0
    maxDiff = None  # a failure lists every cut text, not the first

    def setUp(self):
        self.server = Xvfb.start(self.WIDTH, self.HEIGHT)
        if self.server is None:
            self.skipTest('Xvfb is not installed (scripts/setup installs it)')
        self.addCleanup(self.server.stop)
        self.folder = ProgramFolder(BINARY)
        self.addCleanup(self.folder.cleanup)
        self.cut = []

    def start(self, ports=()):
        program = Program(self.folder, ports=ports, platform='xcb', display=self.server.display)
        self.addCleanup(program.close)
        program.wait_shown()
        return program

    def check(self, program, window, where):
        """Notes the cut texts of the window as it stands now."""
        texts = program.cut(window)
        self.assertIsNotNone(texts, 'no window %s' % window)
        for text in texts:
            self.cut.append('%s, %s: %s %r needs %s, has %s%s'
                            % (where, window, text['name'], text['text'], text['need'], text['room'],
                               ', under ' + text['over'] if 'over' in text else ''))

    def open(self, program, key, window):
        program.key_until(key, lambda: program.active == window, window)

    def tour_connected(self, program):
        program.watch('CalibForm')
        program.watch('DiagForm')
        self.check(program, 'MainForm', 'connected')
        self.open(program, 'F2', 'ConfigForm')
        self.check(program, 'ConfigForm', 'connected')
        self.open(program, 'F3', 'CalibForm')
        self.check(program, 'CalibForm', 'change-over page')
        program.key('F8')
        program.wait_control('CalibForm.btnChange', lambda s: s['text'] == 'F8 Change over', 'the map page')
        self.check(program, 'CalibForm', 'map page')
        program.key('F7')
        program.wait_control('CalibForm.btnMap', lambda s: s['text'] == 'F7 Array map', 'the line map')
        self.check(program, 'CalibForm', 'line map')
        program.key('F7')
        program.wait_control('CalibForm.btnMap', lambda s: s['text'] == 'F7 Line map', 'the grid')
        program.click('CalibForm.IdleCalibBtn')
        program.wait_active('AutoIdleForm')
        self.check(program, 'AutoIdleForm', 'connected')
        program.key('Escape')
        program.wait_for(lambda: program.active != 'AutoIdleForm', 'the idle window closed')
        self.open(program, 'F3', 'CalibForm')
        self.open(program, 'F10', 'AutoDriveForm')
        self.check(program, 'AutoDriveForm', 'connected')
        program.key('Escape')
        program.wait_for(lambda: program.active != 'AutoDriveForm', 'the drive window closed')
        self.open(program, 'F3', 'CalibForm')
        self.open(program, 'F4', 'DisplayForm')
        self.check(program, 'DisplayForm', 'connected')
        if SCREENSHOT:
            self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DisplayForm'), PNG_SIGNATURE)
        self.open(program, 'F5', 'DataExForm')
        self.check(program, 'DataExForm', 'connected')
        program.key('F8')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file choice')
        self.check(program, 'ChooseFileForm', 'saving settings')
        program.key('Escape')
        program.wait_for(lambda: program.modal == '', 'the file choice closed')
        self.open(program, 'F6', 'DiagForm')
        self.check(program, 'DiagForm', 'element tests')
        program.key('F8')
        program.wait_control('DiagForm.btnScroll', lambda s: s['text'] == '<<', 'the error half')
        self.check(program, 'DiagForm', 'errors')

    def test_every_window_whole_with_and_without_a_controller(self):
        sim = Simulator(*SIMULATOR)
        self.addCleanup(sim.stop)
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\nEcuInterface=%s\nObdInterface=No OBD\n' % sim.path)
        program = self.start(ports=[sim.path])
        program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)
        self.tour_connected(program)
        for window in UNSHOWN:
            self.check(program, window, 'connected')
        program.close()

        os.remove(os.path.join(self.folder.path, 'Fulmora.ini'))
        program = self.start()
        program.wait_label('StatusLL', '.')
        self.check(program, 'MainForm', 'no controller')
        for key, window in [('F2', 'ConfigForm'), ('F3', 'CalibForm'), ('F4', 'DisplayForm'), ('F5', 'DataExForm'),
                            ('F6', 'DiagForm')]:
            self.open(program, key, window)
            self.check(program, window, 'no controller')
        for window in UNSHOWN:
            self.check(program, window, 'no controller')
        self.assertEqual(self.cut, [], 'texts not wholly on the %dx%d screen' % (self.WIDTH, self.HEIGHT))


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class SmallScreenTest(WindowsWhole, unittest.TestCase):
    WIDTH, HEIGHT = 800, 600


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DesignScreenTest(WindowsWhole, unittest.TestCase):
    WIDTH, HEIGHT = 1024, 768


if __name__ == '__main__':
    unittest.main()
