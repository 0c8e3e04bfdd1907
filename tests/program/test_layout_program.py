"""Every window whole on the two small screens a fitter's laptop may have, 800 x 600 and 1024 x 768,
in every language the program ships: the built program under Xvfb at each size, once in English and
once per catalogue of the repository's locale folder, chosen as a fitter's Fulmora.ini chooses it,
with the controller simulator (a CNG installation, whose extra rows show) and without a controller.
The windows are opened as a fitter opens them, and the probe's "cut" lists every text of their
shown controls that is not wholly on the screen: wider or taller than its control, cut off by a
parent, or under another control. None may be. Windows that only open on a rare event (the
password and message dialogs, the service alert, the options page, the wiring diagram) are checked
as they stand, unshown. Each size and language saves a picture of the live display into the build
folder. The rescaling rules themselves are pinned in-process by Gui_rescale_test."""

import gettext
import glob
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, Program, ProgramFolder, Simulator, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
LOCALE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'locale')
FIRMWARE_TEXT = r'1\.22\.03'
SIMULATOR = ('--firmware', '1220300', '--baud', '9600', '--set', 'config.injector.fuelType=1',
             '--set', 'config.lambdaSensor.type=3', '--set', 'display.rpm=2500')

# The windows that open on an event a test cannot easily bring about; the debugging windows, which
# nothing shows, are left out.
UNSHOWN = ['OptionsForm', 'InfoForm', 'ConfirmForm', 'SetPasswdForm', 'SetPasswdProgressForm', 'GetPasswdForm',
           'ServiceAlertForm', 'SchForm', 'PrecalibForm', 'LogOptionsForm', 'VpowForm', 'FormInjector',
           'GasInjConfigForm', 'FormMapEditor', 'ChooseDirForm']


def shipped_languages():
    """English, the language of the design texts, then each catalogue the repository ships, as the
    program's build holds it: its code, its display name and its translations. A catalogue that was
    not built has no name, so its tour fails."""
    languages = [('en', 'English', gettext.NullTranslations())]
    built = os.path.join(os.path.dirname(os.path.abspath(BINARY)), 'locale')
    for source in sorted(glob.glob(os.path.join(LOCALE, '*.po'))):
        code = os.path.splitext(os.path.basename(source))[0]
        try:
            with open(os.path.join(built, code, 'LC_MESSAGES', 'default.mo'), 'rb') as f:
                catalogue = gettext.GNUTranslations(f)
            languages.append((code, catalogue.gettext('language-name'), catalogue))
        except OSError:
            languages.append((code, None, None))
    return languages


class WindowsWhole:
    """The tour of the windows at one screen size; a subclass names the size."""
    WIDTH = HEIGHT = 0
    maxDiff = None  # a failure lists every cut text, not the first

    def setUp(self):
        self.server = xvfb_for(self, self.WIDTH, self.HEIGHT)
        self.folder = ProgramFolder(BINARY)
        self.addCleanup(self.folder.cleanup)
        self.cut = []

    def start(self, ports=()):
        program = Program(self.folder, ports=ports, platform='xcb', display=self.server.display)
        self.addCleanup(program.close)
        program.wait_shown()
        return program

    def start_in(self, language, ports=(), ecu_port=None):
        """Starts the program with the language chosen in its ini, as the main window's language box
        stores it, and waits until the language box shows that language."""
        self.language, name, self.catalogue = language
        self.assertIsNotNone(name, 'the %s catalogue was not built into the program folder' % self.language)
        with open(os.path.join(self.folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
            f.write('[Config]\nLanguage=%s\n' % self.language)
            if ecu_port:
                f.write('EcuInterface=%s\nObdInterface=No OBD\n' % ecu_port)
        program = self.start(ports)
        program.watch('MainForm')
        program.wait_control('MainForm.LangCB', lambda s: s['text'] == name, 'showing %s' % name)
        return program

    def check(self, program, window, where):
        """Notes the cut texts of the window as it stands now."""
        texts = program.cut(window)
        self.assertIsNotNone(texts, 'no window %s' % window)
        for text in texts:
            self.cut.append('%s, %s, %s: %s %r needs %s, has %s%s'
                            % (self.language, where, window, text['name'], text['text'], text['need'],
                               text['room'], ', under ' + text['over'] if 'over' in text else ''))

    def open(self, program, key, window):
        program.key_until(key, lambda: program.active == window, window)

    def turn(self, program, key, button, caption, what):
        """Types the key that turns a window's page and waits for the button that names the other
        page to show the caption, in the language of the tour."""
        program.key(key)
        caption = self.catalogue.gettext(caption)
        program.wait_control(button, lambda s: s['text'] == caption, what)

    def tour_connected(self, program):
        program.watch('CalibForm')
        program.watch('DiagForm')
        self.check(program, 'MainForm', 'connected')
        self.open(program, 'F2', 'ConfigForm')
        self.check(program, 'ConfigForm', 'connected')
        self.open(program, 'F3', 'CalibForm')
        self.check(program, 'CalibForm', 'change-over page')
        self.turn(program, 'F8', 'CalibForm.btnChange', 'F8 Change over', 'the map page')
        self.check(program, 'CalibForm', 'map page')
        self.turn(program, 'F7', 'CalibForm.btnMap', 'F7 Array map', 'the line map')
        self.check(program, 'CalibForm', 'line map')
        self.turn(program, 'F7', 'CalibForm.btnMap', 'F7 Line map', 'the grid')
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
            # English under the build's name for the picture, another language beside it.
            shot = SCREENSHOT if self.language == 'en' else '%s-%s.png' % (SCREENSHOT[:-len('.png')], self.language)
            self.assertEqual(program.fresh_screenshot(shot, 'DisplayForm'), PNG_SIGNATURE)
        self.open(program, 'F5', 'DataExForm')
        self.check(program, 'DataExForm', 'connected')
        program.key('F8')
        program.wait_for(lambda: program.modal == 'ChooseFileForm', 'the file choice')
        self.check(program, 'ChooseFileForm', 'saving settings')
        program.key('Escape')
        program.wait_for(lambda: program.modal == '', 'the file choice closed')
        self.open(program, 'F6', 'DiagForm')
        self.check(program, 'DiagForm', 'element tests')
        self.turn(program, 'F8', 'DiagForm.btnScroll', '<<', 'the error half')
        self.check(program, 'DiagForm', 'errors')

    def tour_offline(self, program):
        program.wait_label('StatusLL', '.')
        self.check(program, 'MainForm', 'no controller')
        for key, window in [('F2', 'ConfigForm'), ('F3', 'CalibForm'), ('F4', 'DisplayForm'), ('F5', 'DataExForm'),
                            ('F6', 'DiagForm')]:
            self.open(program, key, window)
            self.check(program, window, 'no controller')
        for window in UNSHOWN:
            self.check(program, window, 'no controller')

    def test_every_window_whole_in_every_language_with_and_without_a_controller(self):
        for language in shipped_languages():
            sim = Simulator(*SIMULATOR)
            self.addCleanup(sim.stop)
            program = self.start_in(language, ports=[sim.path], ecu_port=sim.path)
            program.wait_label('EcuVersionLL', FIRMWARE_TEXT, timeout=60)
            self.tour_connected(program)
            for window in UNSHOWN:
                self.check(program, window, 'connected')
            program.close()
            sim.stop()

            program = self.start_in(language)
            self.tour_offline(program)
            program.close()
        self.assertEqual(self.cut, [], 'texts not wholly on the %dx%d screen' % (self.WIDTH, self.HEIGHT))


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class SmallScreenTest(WindowsWhole, unittest.TestCase):
    WIDTH, HEIGHT = 800, 600


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class DesignScreenTest(WindowsWhole, unittest.TestCase):
    WIDTH, HEIGHT = 1024, 768


if __name__ == '__main__':
    unittest.main()
