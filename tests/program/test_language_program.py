"""What the windows show after start-up and after a language change, in the built program: with a
named controller port that cannot be opened (an unplugged adapter) and with the controller
simulator holding three errors. The program folder carries, beside the built catalogues, a pseudo
language whose every message is the English text behind a "~", so each text shows whether it
followed a switch. The windows are made in it (the last language the list names), then start-up
applies English. Values, states and statuses the windows showed survive every switch; statuses and
design texts come out in the new language. One run under Xvfb saves pictures of the live display
and the diagnostics window at rest after start-up into the build folder. The rules themselves are
pinned in-process by the translation layer's tests."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, Program, ProgramFolder, folder_with_simulator, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
DIAG_SCREENSHOT = os.environ.get('FULMORA_DIAG_SCREENSHOT', '')
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'locale', 'default.pot')
UNPLUGGED = '/dev/ttyUSB-fulmora-unplugged'
FIRMWARE_TEXT = r'1\.22\.03'
PSEUDO = 'Pseudo'
MARK = '~'

# Every window that follows the language.
WINDOWS = ['MainForm', 'OptionsForm', 'ConfigForm', 'CalibForm', 'DisplayForm', 'AutoIdleForm', 'AutoDriveForm',
           'InfoForm', 'ConfirmForm', 'DataExForm', 'ChooseFileForm', 'ChooseDirForm', 'SetPasswdForm',
           'SetPasswdProgressForm', 'GetPasswdForm', 'ServiceAlertForm', 'DiagForm', 'DebugForm', 'PrecalibForm',
           'LogOptionsForm', 'FormMapEditor', 'VpowForm', 'FormInjector']

KEPT = 'kept'          # a value or a state: the same text in every language
SWITCHED = 'switched'  # a design text or a translated status: the new language's text

# The live display and the diagnostics preview at rest, as they stand until a controller answers.
REST = {
    'DisplayForm.RpmLL': '000', 'DisplayForm.TpsLL': '0.00', 'DisplayForm.PetInjLL': '0.00',
    'DisplayForm.GasInjLL': '0.00', 'DisplayForm.PressLL': '0.00', 'DisplayForm.LambdaLL': '?',
    'DisplayForm.Lambda2LL': '?', 'DisplayForm.EcuTempLL': '0', 'DisplayForm.AccuLL': '00.0',
    'DisplayForm.RailTempLL': '--- °C', 'DisplayForm.ReducerTempLL': '--- °C', 'DisplayForm.ShTermTrimLL': '?',
    'DiagForm.PreviewRpmLL': '000', 'DiagForm.PreviewPetInjLL': '0.00', 'DiagForm.PreviewGasInjLL': '0.00',
    'DiagForm.PreviewPressLL': '0.00', 'DiagForm.PreviewLambdaLL': '?', 'DiagForm.PreviewLambda2LL': '?',
}

# A language change with no controller: what each window shows, and how it takes the change.
NOT_CONNECTED = [
    ('MainForm.StatusLL', SWITCHED), ('MainForm.ObdStatusLL', SWITCHED), ('MainForm.Label2', SWITCHED),
    ('MainForm.PhaseLL', SWITCHED),
    ('OptionsForm.VSoftLL', KEPT), ('OptionsForm.VObdDllLL', SWITCHED), ('OptionsForm.TitleLL', SWITCHED),
    ('ConfigForm.DisableFilterBtn', SWITCHED), ('ConfigForm.ShTermTrimLL', KEPT),
    ('CalibForm.PreviewRpmLL', KEPT), ('CalibForm.PreviewPressLL', KEPT), ('CalibForm.DriveCalibBtn', SWITCHED),
    ('DisplayForm.RpmLL', KEPT), ('DisplayForm.PressLL', KEPT), ('DisplayForm.LambdaLL', KEPT),
    ('DisplayForm.RailTempLL', KEPT), ('DisplayForm.AccuLL', KEPT), ('DisplayForm.LabelShTrim', SWITCHED),
    ('DiagForm.PreviewRpmLL', KEPT), ('DiagForm.PreviewPressLL', KEPT), ('DiagForm.PreviewLambdaLL', KEPT),
    ('DiagForm.EcuErrorsLL', SWITCHED), ('DiagForm.ObdStatusLL', SWITCHED), ('DiagForm.ErrorCodesBtn', SWITCHED),
    ('DiagForm.Label1', SWITCHED),
]

# The same with the simulated controller connected and its errors read.
CONNECTED = [
    ('MainForm.EcuVersionLL', KEPT), ('MainForm.EcuTypeLL', KEPT), ('MainForm.EcuSerialNoLL', KEPT),
    ('MainForm.ConnStatusLL', SWITCHED), ('MainForm.Label2', SWITCHED),
    ('OptionsForm.VEcuLL', KEPT),
    ('ConfigForm.DisableFilterBtn', SWITCHED), ('ConfigForm.GasLevelSensorTypeCB', SWITCHED),
    ('CalibForm.DriveCalibBtn', SWITCHED),
    ('DisplayForm.RpmLL', KEPT), ('DisplayForm.LabelShTrim', SWITCHED),
    ('DiagForm.EcuErrorsLL', SWITCHED), ('DiagForm.PreviewRpmLL', KEPT), ('DiagForm.Label1', SWITCHED),
]


CATALOGUE = {}


def setUpModule():
    """Compiles the pseudo language's catalogue once for every test of this file."""
    folder = tempfile.mkdtemp(prefix='fulmora-pseudo-')
    english = subprocess.run(['msgen', TEMPLATE], check=True, capture_output=True, text=True).stdout
    # Every message gets the mark in front, but the catalogue's header entry (the first) and the
    # few that begin with a line break, which their translations must keep first.
    pseudo = re.sub(r'^msgstr "(?!\\n)(?!"\n"\\n)', 'msgstr "' + MARK, english, flags=re.MULTILINE)
    pseudo = pseudo.replace('msgstr "' + MARK, 'msgstr "', 1)
    pseudo = pseudo.replace('msgstr "%slanguage-name"' % MARK, 'msgstr "%s"' % PSEUDO)
    CATALOGUE['path'] = os.path.join(folder, 'default.mo')
    subprocess.run(['msgfmt', '-o', CATALOGUE['path'], '-'], input=pseudo.encode('utf-8'), check=True)


def tearDownModule():
    shutil.rmtree(os.path.dirname(CATALOGUE['path']), ignore_errors=True)


def add_pseudo_language(folder):
    """Gives the program folder the built catalogues and the pseudo language, named "Pseudo"."""
    locale = os.path.join(folder.path, 'locale')
    built = os.path.realpath(locale)
    os.remove(locale)
    os.mkdir(locale)
    for code in os.listdir(built):
        os.symlink(os.path.join(built, code), os.path.join(locale, code))
    os.makedirs(os.path.join(locale, 'xx', 'LC_MESSAGES'))
    os.symlink(CATALOGUE['path'], os.path.join(locale, 'xx', 'LC_MESSAGES', 'default.mo'))


def in_pseudo(text):
    """The pseudo language's text for an English one, or for each item of a list."""
    if isinstance(text, tuple):
        return tuple(in_pseudo(item) for item in text)
    return MARK + text if text else text


def shown(program, name):
    """The text of a label or control "Window.Name", a combo box's items; None before any report."""
    if name in program.labels:
        return program.labels[name]
    state = program.controls.get(name)
    if state is None:
        return None
    return tuple(state['items']) if 'items' in state else state.get('text')


class LanguageProgram:
    def start(self, program, windows):
        """Watches the windows (each one watched costs the program time whenever it is idle)."""
        for window in windows:
            program.watch(window)
        program.wait_shown()

    def texts(self, program, table):
        return {name: shown(program, name) for name, _ in table}

    def switch_to(self, program, language, expected, what):
        """Chooses the language in the main window's box, as a fitter does, and waits until every
        text of `expected` shows; fails with the texts that did not."""
        program.pick('MainForm.LangCB', language)
        try:
            program.wait_for(lambda: all(shown(program, n) == text for n, text in expected.items()), what)
        except AssertionError:
            wrong = {n: (shown(program, n), text) for n, text in expected.items() if shown(program, n) != text}
            self.fail('%s: (shown, expected) %s' % (what, wrong))

    @staticmethod
    def settle(program):
        """Returns once the program has handled what was posted before (a shown window painted, a
        report of every window's changes written whole): the probe answers a question only after
        the events posted before it, and a report it was writing when asked is finished first."""
        for _ in range(2):
            program.tree('display.rpm')

    def check_switches(self, program, table):
        # The probe reports window by window; the waits before saw one window's texts, and the
        # texts of a window reported later in the same pass may still be on their way.
        self.settle(program)
        before = self.texts(program, table)
        self.assertNotIn(None, before.values(), before)
        self.assertFalse([t for t in before.values() if MARK in str(t)], before)
        expected = {n: before[n] if kind == KEPT else in_pseudo(before[n]) for n, kind in table}
        for name, kind in table:
            if kind == SWITCHED:
                self.assertNotEqual(expected[name], before[name], name)
        self.switch_to(program, PSEUDO, expected, 'the pseudo language')
        self.switch_to(program, 'English', before, 'English again')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class UnpluggedAdapterTest(LanguageProgram, unittest.TestCase):
    def setUp(self):
        self.folder = ProgramFolder(BINARY, ini={'EcuInterface': UNPLUGGED, 'ObdInterface': 'No OBD'})
        self.addCleanup(self.folder.cleanup)
        add_pseudo_language(self.folder)

    def run_program(self, **kwargs):
        program = Program(self.folder, ports=[UNPLUGGED], **kwargs)
        self.addCleanup(program.close)
        self.start(program, WINDOWS)
        program.wait_label('StatusLL', '^COM port error$')
        return program

    def assert_at_rest(self, program):
        program.wait_for(lambda: all(name in program.labels for name in REST), 'the rest state reported')
        self.assertEqual({name: program.labels[name] for name in REST}, REST)
        # Never anything else since: the language step did not put the layout's placeholders back.
        for name, text in REST.items():
            history = program.label_history(name)
            self.assertEqual(history[history.index(text):], [text] * (len(history) - history.index(text)), name)

    def test_every_window_is_at_rest_and_in_english_after_start_up(self):
        program = self.run_program()
        self.assert_at_rest(program)
        # The windows were made in the pseudo language: whatever an operation showed then is in
        # English now, as are the design texts.
        left = {name: text for name, text in program.labels.items() if MARK in text}
        left.update({name: state for name, state in program.controls.items()
                     if MARK in state.get('text', '') or any(MARK in item for item in state.get('items', []))})
        self.assertEqual(left, {})

    def test_a_language_change_keeps_the_rest_state(self):
        program = self.run_program()
        self.check_switches(program, NOT_CONNECTED)
        self.assert_at_rest(program)

    @unittest.skipUnless(SCREENSHOT and DIAG_SCREENSHOT, 'FULMORA_SCREENSHOT or FULMORA_DIAG_SCREENSHOT names no file')
    def test_screenshots_of_the_display_and_diagnostics_at_rest_under_xvfb(self):
        server = xvfb_for(self)
        program = self.run_program(platform='xcb', display=server.display)
        program.key_until('F4', lambda: program.active == 'DisplayForm', 'the live display')
        self.settle(program)
        self.assert_at_rest(program)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'DisplayForm'), PNG_SIGNATURE)
        program.key('F6')      # the display closes and the main window shows the diagnostics
        program.wait_active('DiagForm')
        self.settle(program)
        self.assert_at_rest(program)
        self.assertEqual(program.fresh_screenshot(DIAG_SCREENSHOT, 'DiagForm'), PNG_SIGNATURE)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class ControllerWithErrorsTest(LanguageProgram, unittest.TestCase):
    def setUp(self):
        self.folder, self.sim, _ = folder_with_simulator(self, BINARY, '--firmware', '1220300',
                                                         '--set', 'diagn.events=12,105,200')
        add_pseudo_language(self.folder)

    def run_program(self):
        program = Program(self.folder, ports=[self.sim.path])
        self.addCleanup(program.close)
        self.start(program, sorted({name.split('.')[0] for name, _ in CONNECTED}))
        program.wait_label('MainForm.EcuVersionLL', FIRMWARE_TEXT, timeout=60)
        program.wait_label('DiagForm.EcuErrorsLL', '^errors loaded$')
        return program

    def test_the_errors_read_at_start_up_stay_loaded(self):
        program = self.run_program()
        # Each question to the probe is answered after what the program had to do before it.
        for _ in range(3):
            program.tree('diagn.events')
        history = program.label_history('DiagForm.EcuErrorsLL')
        loaded = history.index('errors loaded')
        self.assertEqual(history[loaded:], ['errors loaded'] * (len(history) - loaded), history)

    def test_a_language_change_keeps_the_controllers_texts(self):
        program = self.run_program()
        self.check_switches(program, CONNECTED)
        self.assertEqual(program.labels['DiagForm.EcuErrorsLL'], 'errors loaded')


if __name__ == '__main__':
    unittest.main()
