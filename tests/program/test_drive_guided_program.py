"""The guided drive calibration in the built program against the controller simulator with its
idling engine: F3, F10 and F7 start it on the drive window's second page; the window asks the
controller for gas, the procedure puts all cylinders on petrol and then on gas while the test holds
2500 rpm with a rippling petrol time, and on CNG the run ends after the idle phase with bMax, K and
the press-off table written. A second run, stopped with F7 and answered No, hands the saved K, kB,
tau and injector characteristic back. Under Xvfb a picture of the window during the idle phase is
saved into the build folder. The procedure's steps and numbers are pinned in-process by
Calib_drive_unified_test."""

import os
import re
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program_harness import (PNG_SIGNATURE, folder_with_simulator, read_text, start_connected,  # noqa: E402
                             written, xvfb_for)

BINARY = os.environ.get('FULMORA_BINARY', '')
SCREENSHOT = os.environ.get('FULMORA_SCREENSHOT', '')
FIRMWARE = 1220300
FIRMWARE_TEXT = r'1\.22\.03'
# The window's fuel request: bit 0 set, bit 7 as the controller holds it.
FUEL_SWITCH = re.compile(r'^write d\d \S+ controller\.control 81 ', re.MULTILINE)
SIM_ARGS = ('--firmware', str(FIRMWARE), '--idle-plant', '1.234',
            '--set', 'calib.autoCalib.k=1234', '--set', 'calib.autoCalib.kB=312',
            '--set', 'calib.autoCalib.tau=-250', '--set', 'calib.autoCalib.bMax=15000',
            '--set', 'config.injector.fuelType=1', '--set', 'config.engine.pgNom=100',
            '--set', 'config.injector.injCharacteristic=100,200,300',
            '--set', 'display.currFuel=3', '--set', 'controller.control=128',
            '--set', 'display.gasPress=116', '--set', 'display.rpm=2500', '--set', 'display.petInjTime=3000')


def written_values(log, element):
    """The values written to a 16-bit element, in the order of the log (each line's dialect decides
    the byte order)."""
    values = []
    for m in re.finditer(r'^write d(\d) \S+ %s ([0-9a-f]{4}) -> 11' % re.escape(element), log, re.MULTILINE):
        values.append(int.from_bytes(bytes.fromhex(m.group(2)), 'little' if m.group(1) == '0' else 'big'))
    return values


def hex16(value, dialect_text):
    order = 'little' if dialect_text == '0' else 'big'
    return (value & 0xFFFF).to_bytes(2, order).hex()


class Engine:
    """The fitter's foot: 2500 rpm and a petrol time rippling 3000/3010 µs, fed every 50 ms."""

    def __init__(self, sim):
        self.sim = sim
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        n = 0
        while not self.stopped.wait(0.05):
            n += 1
            try:
                self.sim.set('display.petInjTime', 3000 if n % 2 else 3010)
            except (OSError, ValueError):
                return

    def stop(self):
        self.stopped.set()
        self.thread.join(timeout=2)


@unittest.skipUnless(os.path.isfile(BINARY), 'FULMORA_BINARY names no built program')
class GuidedDriveProgramTest(unittest.TestCase):
    def start_guided(self, **program_args):
        self.folder, self.sim, self.log = folder_with_simulator(self, BINARY, *SIM_ARGS)
        engine = Engine(self.sim)
        self.addCleanup(engine.stop)
        program = start_connected(self, self.folder, self.sim, FIRMWARE_TEXT, **program_args)
        program.watch('CalibForm')
        program.watch('AutoDriveForm')
        program.key('F3')
        program.wait_control('CalibForm.KED', lambda s: s['text'] == '1.23', 'K from the controller')
        # A window takes the keys a little after it shows; on a loaded X server F10 typed before
        # that went to the main window, and the drive window never opened.
        program.wait_active('CalibForm')
        program.key('F10')
        program.wait_label('AutoDriveForm.CurrentKLL', r'^1\.234$')
        program.wait_active('AutoDriveForm')
        program.key('F7')
        program.wait_label('AutoDriveForm.CommandLL', r'^Stabilize 2500 RPM on idle$')
        return program

    def log_text(self):
        return read_text(self.log)

    def test_a_cng_run_ends_after_the_idle_phase_with_its_results_written(self):
        program = self.start_guided()
        program.wait_for(lambda: FUEL_SWITCH.search(self.log_text()), 'the fuel switch request', timeout=30)
        program.wait_for(lambda: written('config.injector.enableMaskOnPet', 'ff').search(self.log_text()),
                         'all cylinders on petrol', timeout=30)
        program.wait_for(lambda: written('config.injector.enableMaskOnGas', 'ff').search(self.log_text()),
                         'all cylinders on gas', timeout=120)
        program.wait_label('AutoDriveForm.CommandLL', r'^Calibration accomplished successfully!$', timeout=120)
        # The results leave in one write pass, element by element; the log is read once the last
        # of them is there, as on a loaded machine the pass may still be under way.
        results = (written('calib.changeOver.pressOffTab', '[0-9a-f]{30}'), written('calib.autoCalib.kB', r'\S+'),
                   written('calib.autoCalib.bMax', r'\S+'), written('calib.autoCalib.k', r'\S+'))
        program.wait_for(lambda: all(r.search(self.log_text()) for r in results), 'the results written', timeout=15)
        log = self.log_text()
        self.assertTrue(written('calib.autoCalib.kB', '0000').search(log))
        # No load signal: bMax from the gas pressure, 18 ms at most; K from the petrol times on
        # petrol and on gas, which the plant's K_TRUE of 1.234 leaves equal.
        self.assertEqual(written_values(log, 'calib.autoCalib.bMax'), [18000])
        k = written_values(log, 'calib.autoCalib.k')
        self.assertEqual(len(k), 1, log[-2000:])
        self.assertAlmostEqual(k[0], 1234, delta=12)

    @unittest.skipUnless(SCREENSHOT, 'FULMORA_SCREENSHOT names no file')
    def test_stopped_and_answered_no_restores_the_saved_values_and_a_picture(self):
        server = xvfb_for(self)
        program = self.start_guided(platform='xcb', display=server.display)
        # Five idle points on petrol are taken once the cylinders go over to gas: the picture shows
        # their dots and lamps and the status panel.
        program.wait_for(lambda: written('config.injector.enableMaskOnGas', 'ff').search(self.log_text()),
                         'all cylinders on gas', timeout=120)
        program.wait_label('AutoDriveForm.RpmStatusLL', '^OK$', timeout=30)
        if os.path.exists(SCREENSHOT):
            os.remove(SCREENSHOT)
        program.screenshot(SCREENSHOT, 'AutoDriveForm')
        with open(SCREENSHOT, 'rb') as f:
            self.assertEqual(f.read(8), PNG_SIGNATURE)

        before = len(self.log_text())
        program.key('F7')
        program.wait_for(lambda: program.modal == 'ConfirmForm', 'the stop question', timeout=10)
        program.key('Escape')
        program.wait_label('AutoDriveForm.CommandLL', r"^Press 'Start' to begin$")
        program.wait_for(lambda: all(name in self.log_text()[before:] for name in
                                     ('autoCalib.k ', 'autoCalib.kB ', 'autoCalib.tau ', 'injCharacteristic ')),
                         'the saved values back', timeout=15)
        log = self.log_text()[before:]
        self.assertIn(1234, written_values(log, 'calib.autoCalib.k'))
        self.assertIn(312, written_values(log, 'calib.autoCalib.kB'))
        self.assertIn(0xFF06, written_values(log, 'calib.autoCalib.tau'))
        self.assertTrue(written('config.injector.injCharacteristic', '(0064|6400)(00c8|c800)(012c|2c01)(0000)+').search(log))


if __name__ == '__main__':
    unittest.main()
