"""The configuration window's rail and nozzle in the running program against the controller
simulator: picking a rail and then a nozzle puts the rail code, the nozzle, the zeroed tau and the
injector characteristic on the wire, and under Xvfb a rail with a picture brings the injector
dialog, saved as a screenshot, which OK closes. A controller holding a rail its firmware does not
offer has it repaired at the connection, before any key. The handlers' rules themselves are pinned
in-process by Gui_config_settings_test."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import PNG_SIGNATURE, folder_with_simulator, read_text, start_connected, written, xvfb_for  # noqa: E402

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'


def curve(runs):
    """The 41 stored points of "value@first-last" runs and single values, as big-endian hex."""
    points = []
    for token in runs.split(','):
        value, _, span = token.partition('@')
        first, _, last = span.partition('-')
        count = 1 if not span else int(last or first) - int(first) + 1
        points += [int(value)] * count
    assert len(points) == 41
    return ''.join('%04x' % (p & 0xFFFF) for p in points)


RAIL_2_NO_NOZZLE = curve('0@0-2,-111,-222,-333,-444,-555,-666,-777,-888,-1000@11-40')
RAIL_2_NOZZLE_18 = curve('0@0-2,-142,-285,-428,-571,-714,-857,-1000,-1142,-1285,-1400@12-18,-1399@19-40')
# Read whole only by the live values, ten times a second.
LIVE = re.compile(r'^read \S+ \S+ display ', re.M)
RAIL_0_NO_NOZZLE = curve('0@0-2,-115,-230,-299@5-8,-300@9-32,-299@33-40')


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class ConfigSettingsTest(unittest.TestCase):
    def start(self, **program_args):
        self.folder, self.sim, self.log = folder_with_simulator(self, BINARY, '--firmware', str(FIRMWARE),
                                                                '--set', 'controller.id=4')
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **program_args)
        program.watch('ConfigForm')
        program.key('F2')
        program.wait_control('ConfigForm.RailTypeCB', lambda s: s['text'] == 'Matrix', 'showing the stored rail')
        return program

    def controller_log(self):
        return read_text(self.log)

    def wait_written(self, program, element, data, since=0):
        pattern = written(element, data)
        program.wait_for(lambda: pattern.search(self.controller_log(), since), '%s %s written' % (element, data),
                         timeout=20)

    def test_a_rail_and_then_a_nozzle_reach_the_controller(self):
        program = self.start()
        program.pick('ConfigForm.RailTypeCB', 'Intech/GreenTech')
        self.wait_written(program, 'config.injector.type', '02')
        self.wait_written(program, 'config.engine.nozzleDiameter', '64')
        self.wait_written(program, 'calib.autoCalib.tau', '0000')
        self.wait_written(program, 'config.injector.injCharacteristic', RAIL_2_NO_NOZZLE)

        program.wait_control('ConfigForm.InjRevCB', lambda s: s['visible'] and s['text'] == 'No nozzle',
                             'the nozzle list of the new rail')
        since = len(self.controller_log())
        program.pick('ConfigForm.InjRevCB', '1.8')
        self.wait_written(program, 'config.engine.nozzleDiameter', '76', since)
        self.wait_written(program, 'config.injector.injCharacteristic', RAIL_2_NOZZLE_18, since)
        self.assertIsNone(re.search(r'^write d\d \S+ config\.engine\.sensorEmulation ', self.controller_log()[since:],
                                    re.M), 'rail 2 wants no emulation bit')

    def test_a_rail_the_firmware_lacks_is_repaired_once_at_the_connection(self):
        """Rail 8 on a controller whose firmware offers rail 0 but not 8, with a nozzle and tau set:
        the main window's refresh after the read stores the first offered rail, no nozzle, tau 0, the
        rail's curve and the emulation bit it wants, and each reaches the controller once, without a
        key; the window shown later with F2 finds nothing to repair."""
        repairs = (('config.injector.type', '00'), ('config.engine.nozzleDiameter', '64'),
                   ('calib.autoCalib.tau', '0000'), ('config.injector.injCharacteristic', RAIL_0_NO_NOZZLE),
                   ('config.engine.sensorEmulation', '05'))
        folder, sim, log = folder_with_simulator(
            self, BINARY, '--firmware', '1101401', '--set', 'controller.id=4', '--set', 'config.injector.type=8',
            '--set', 'config.engine.nozzleDiameter=121', '--set', 'config.engine.sensorEmulation=1',
            '--set', 'calib.autoCalib.tau=-250')
        program = start_connected(self, folder, sim, r'1\.10\.14')
        for element, data in repairs:
            program.wait_for(lambda: written(element, data).search(read_text(log)), '%s %s written' % (element, data),
                             timeout=20)
        # Live values read a while longer: nothing more is repaired, nor written twice.
        mark = len(read_text(log))
        program.wait_for(lambda: len(LIVE.findall(read_text(log), mark)) > 5, 'the live values read')
        for element, data in repairs:
            self.assertEqual(len(re.findall(r'^write \S+ \S+ %s ' % re.escape(element), read_text(log), re.M)), 1,
                             element)

        mark = len(read_text(log))
        program.watch('ConfigForm')
        program.key('F2')
        program.wait_control('ConfigForm.RailTypeCB', lambda s: s['text'] == 'Matrix', 'showing the repaired rail')
        program.wait_for(lambda: len(LIVE.findall(read_text(log), mark)) > 5, 'the live values read')
        self.assertEqual([element for element, _ in repairs
                          if re.search(r'^write \S+ \S+ %s ' % re.escape(element), read_text(log)[mark:], re.M)], [])

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_a_rail_with_a_picture_shows_the_injector_dialog_under_xvfb(self):
        server = xvfb_for(self)
        program = self.start(platform='xcb', display=server.display)
        program.pick('ConfigForm.RailTypeCB', 'BlueTech')
        program.wait_for(lambda: program.modal == 'FormInjector', 'the injector dialog', timeout=20)
        self.assertEqual(program.fresh_screenshot(SCREENSHOT, 'FormInjector'), PNG_SIGNATURE)
        program.click('FormInjector.OkBtn')
        program.wait_for(lambda: program.modal == '', 'the dialog closed', timeout=10)
        self.wait_written(program, 'config.injector.type', '03')


if __name__ == '__main__':
    unittest.main()
