"""Pins what the controller simulator answers: identification in both dialects, reads and writes in the
dialect's byte order, the password gate, refusals and silence; then the same over a pseudo-terminal
with the simulator as its own process, as the C++ fixtures run it."""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import controller_schema as schema  # noqa: E402
import controller_sim as sim  # noqa: E402
import hdlc  # noqa: E402

VERSION = bytes([5, 3, 0])
PASSWD = bytes([5, 9, 0])
RAND = bytes([5, 11, 0])
K = bytes([2, 5, 13])          # calib.autoCalib.k at 1220300


def read(dialect, address):
    return schema.request('read', dialect, address)


def write(dialect, address, data):
    return schema.request('write', dialect, address, data)


class ControllerTest(unittest.TestCase):
    def test_identification_in_both_dialects(self):
        c = sim.Controller(1101339)
        self.assertEqual(c.handle(read(1, VERSION)), bytes.fromhex('13020503000010CE1B'))
        self.assertEqual(c.handle(read(0, VERSION)), bytes.fromhex('13000503001BCE1000'))

    def test_a_dialect_it_does_not_speak_gets_no_reply(self):
        c = sim.Controller(1220300, dialects=[1])
        self.assertIsNone(c.handle(read(0, VERSION)))
        self.assertIsNotNone(c.handle(read(1, VERSION)))
        self.assertIsNone(sim.Controller(1220300, dialects=[]).handle(read(1, VERSION)))

    def test_write_then_read_in_each_byte_order(self):
        c = sim.Controller(1220300)
        self.assertEqual(c.handle(write(1, K, b'\x04\xd2')), b'\x11')     # K = 1.234 on the wire
        self.assertEqual(c.get('calib.autoCalib.k'), [1234])
        self.assertEqual(c.handle(read(0, K)), bytes.fromhex('130002050D') + b'\xd2\x04')
        self.assertEqual(c.handle(write(0, K, b'\x39\x30')), b'\x11')
        self.assertEqual(c.handle(read(1, K)), bytes.fromhex('130202050D') + b'\x30\x39')

    def test_a_container_travels_whole_with_each_number_converted(self):
        c = sim.Controller(1220300)
        c.set('calib.autoCalib.tau', [-2])
        c.set('calib.autoCalib.k', [0x0102])
        reply = c.handle(read(0, bytes([2, 5, 0])))
        data = reply[5:]
        self.assertEqual(len(data), 25)
        self.assertEqual(data[17:19], b'\x02\x01')          # k, little-endian
        self.assertEqual(data[21:23], b'\xfe\xff')          # tau, little-endian
        self.assertEqual(c.handle(write(0, bytes([2, 5, 0]), data)), b'\x11')
        self.assertEqual(c.get('calib.autoCalib.tau'), [-2])

    def test_refusals_and_silence(self):
        c = sim.Controller(1220300)
        cases = [   # request, first reply byte (None: no reply)
            (read(1, bytes([15, 0, 0])), 0x67),               # no such element
            (read(1, bytes([2, 5, 14, 1])), 0x13),            # bytes after the address are ignored
            (write(1, K, b'\x01'), 0x67),                     # too short for k
            (write(1, K, b'\x01\x02\x03'), 0x67),             # too long for k
            (bytes.fromhex('12020503'), None),                # short request
            (bytes.fromhex('1402050300'), None),              # unknown request code
            (bytes.fromhex('1201050300'), None),              # version byte of no dialect
            (b'', None),
        ]
        for request, expected in cases:
            with self.subTest(request=request.hex()):
                reply = c.handle(request)
                self.assertEqual(reply[0] if reply else None, expected)
        self.assertEqual(c.get('calib.autoCalib.k'), [0])
        self.assertEqual(sim.Controller(1220300, refuse_ident=True).handle(read(0, VERSION)), b'\x67')

    def test_password_gate(self):
        c = sim.Controller(1220300, password='secret')
        self.assertEqual(c.handle(read(1, VERSION)), b'\x66')
        self.assertEqual(c.handle(write(1, K, b'\x00\x01')), b'\x66')
        # The random password may be fetched while locked: trigger, then read back 5.9.0.
        self.assertEqual(c.handle(write(1, RAND, b'\x01')), b'\x11')
        self.assertEqual(c.handle(read(1, PASSWD))[5:], sim.DEFAULT_RANDOM_PASSWORD)
        self.assertEqual(c.handle(write(1, PASSWD, b'secreT\0\0')), b'\x11')
        self.assertEqual(c.handle(read(1, VERSION)), b'\x66')                 # wrong login: ping refused
        self.assertEqual(c.handle(write(1, PASSWD, b'secret\0\0')), b'\x11')  # padded with zeros
        self.assertEqual(c.handle(read(1, VERSION))[0], 0x13)
        self.assertEqual(c.handle(write(1, K, b'\x00\x01')), b'\x11')

    def test_command_line_setup(self):
        args = sim.build_parser().parse_args(
            ['--firmware', '1101336', '--baud-code', '4', '--set', 'controller.softwareVer=1220300',
             '--set', 'controller.descString=text:Fulmora', '--set', 'debug.rdInt=1,0xffff,0x7fff',
             '--set', 'calib.autoCalib.tau=-2', '--random-password', '0001020304050607'])
        c = sim.make_controller(args)
        self.assertEqual(c.handle(read(1, VERSION))[5:], (1220300).to_bytes(4, 'big'))
        self.assertEqual(c.handle(read(1, bytes([5, 22, 0])))[5:], b'\x04')          # sciBaudrate
        self.assertEqual(c.get('controller.descString')[:8], list(b'Fulmora\0'))
        self.assertEqual(c.get('debug.rdInt'), [1, 0xFFFF, 0x7FFF, 0])
        self.assertEqual(c.handle(read(0, bytes([2, 5, 15])))[5:], b'\xfe\xff')
        for bad in (['--set', 'raw.rpm=1'],                          # absent at this firmware
                    ['--set', 'controller.id=256'],
                    ['--set', 'debug.rdInt=-1'],
                    ['--set', 'controller=1'],
                    ['--random-password', '0001']):
            with self.subTest(bad=bad):
                args = sim.build_parser().parse_args(['--firmware', '1101336'] + bad)
                with self.assertRaises((ValueError, KeyError, OverflowError)):
                    sim.make_controller(args)


class PtyRoundTripTest(unittest.TestCase):
    """The simulator as its own process on a pseudo-terminal."""

    def start(self, *args):
        """The simulator and the port's end of its line; with --commands its console is a pipe."""
        console = '--commands' in args
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, 'controller_sim.py'), *args],
                                stdin=subprocess.PIPE if console else None, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self._stop, proc)
        if console:
            self.addCleanup(proc.stdin.close)
        path = proc.stdout.readline().strip()
        self.assertTrue(path.startswith('/dev/'), path)
        fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(self._close, fd)
        tty.setraw(fd)
        return proc, fd

    @staticmethod
    def _close(fd):
        try:
            os.close(fd)
        except OSError:
            pass

    @staticmethod
    def _stop(proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stdout.close()

    def exchange(self, fd, payload, timeout=5.0):
        """Sends one request; returns (reply payload or None, the raw bytes received)."""
        os.write(fd, hdlc.encode_frame(payload))
        deframer = hdlc.Deframer()
        raw = b''
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                data = os.read(fd, 4096)
                raw += data
                got = deframer.feed(data)
                if got:
                    return got[0], raw
        return None, raw

    def test_identification_over_the_pty(self):
        proc, fd = self.start('--firmware', '1101339')
        reply, raw = self.exchange(fd, read(1, VERSION))
        self.assertEqual(raw, bytes.fromhex('7E13020503000010CE1BAC227E'))
        reply, _ = self.exchange(fd, read(0, VERSION))
        self.assertEqual(int.from_bytes(reply[5:], 'little'), 1101339)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=5), 0)

    def test_a_value_set_on_standard_input_is_read_back(self):
        proc, fd = self.start('--commands')
        proc.stdin.write('set nonsense\nset calib.autoCalib.k=4321\n')     # a bad line is skipped
        proc.stdin.flush()
        deadline = time.monotonic() + 5
        value = None
        while value != 4321 and time.monotonic() < deadline:
            reply, _ = self.exchange(fd, read(0, K))
            value = int.from_bytes(reply[5:], 'little') if reply else None
        self.assertEqual(value, 4321)
        proc.stdin.close()                                  # end of commands: it keeps serving
        self.assertEqual(int.from_bytes(self.exchange(fd, read(0, K))[0][5:], 'little'), 4321)

    def test_noise_before_the_reply_and_garbage_before_the_request(self):
        proc, fd = self.start('--firmware', '1220300', '--noise', '40')
        os.write(fd, bytes(range(256)) * 3 + b'\x7e\x7d\x7e\x00\x7e')    # must not upset it
        reply, raw = self.exchange(fd, read(1, VERSION))
        self.assertEqual(reply, bytes.fromhex('130205030000129ECC'))
        noise = raw[:raw.index(hdlc.encode_frame(reply))]
        self.assertEqual(len(noise), 41)
        self.assertNotIn(hdlc.FLAG, noise[:40])
        self.assertEqual(noise[40], hdlc.FLAG)          # closes the noise, so the frame is found
        self.assertIsNone(proc.poll())

    def test_silent_dialect_and_reopened_port(self):
        proc, fd = self.start('--firmware', '1220300', '--dialects', '1', '--baud', '38400')
        reply, raw = self.exchange(fd, read(0, VERSION), timeout=0.3)
        self.assertEqual(raw, b'')
        os.close(os.open(os.ttyname(fd), os.O_RDWR | os.O_NOCTTY))       # another open and close
        reply, _ = self.exchange(fd, read(1, VERSION))
        self.assertEqual(reply[:5], bytes.fromhex('1302050300'))

    def test_password_over_the_pty_and_a_log_without_it(self):
        log = os.path.join(self.tmp(), 'requests.log')
        proc, fd = self.start('--password', 'Pa55word', '--log', log)
        self.assertEqual(self.exchange(fd, read(0, VERSION))[0], b'\x66')
        self.assertEqual(self.exchange(fd, write(0, PASSWD, b'Pa55word'))[0], b'\x11')
        self.assertEqual(self.exchange(fd, read(0, VERSION))[0][:1], b'\x13')
        with open(log, encoding='utf-8') as f:
            lines = f.read().splitlines()
        self.assertEqual(lines, ['read d0 5.3.0 controller.softwareVer - -> 66',
                                 'write d0 5.9.0 controller.passwd <8 bytes> -> 11',
                                 'read d0 5.3.0 controller.softwareVer - -> 13'])

    def tmp(self):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        return d.name

    def frames(self, fd, count, timeout=5.0):
        """The next `count` reply payloads, each with the time.monotonic() of its closing flag."""
        deframer = hdlc.Deframer()
        got = []
        deadline = time.monotonic() + timeout
        while len(got) < count and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.01)
            if ready:
                got += [(payload, time.monotonic()) for payload in deframer.feed(os.read(fd, 4096))]
        return got

    def test_late_replies_keep_their_order(self):
        proc, fd = self.start('--firmware', '1220300', '--late', '1:300', '--faults-after', '1')
        self.assertIsNotNone(self.exchange(fd, read(1, VERSION))[0], 'the first reply is on time')
        sent = time.monotonic()
        os.write(fd, hdlc.encode_frame(read(1, K)) + hdlc.encode_frame(read(1, VERSION)))
        (late, at), (behind, behind_at) = self.frames(fd, 2)
        self.assertEqual(late[:5], bytes([0x13, 0x02]) + K)
        self.assertGreaterEqual(at - sent, 0.3)
        self.assertEqual(behind[:5], bytes([0x13, 0x02]) + VERSION, 'the next reply waits behind it')
        self.assertGreaterEqual(behind_at, at)
        sent = time.monotonic()
        self.assertIsNotNone(self.exchange(fd, read(1, K))[0])
        self.assertLess(time.monotonic() - sent, 0.3, 'one reply only was late')

    def test_console_doubles_a_reply_delays_some_and_sends_one_unasked(self):
        proc, fd = self.start('--commands')

        def command(text):
            proc.stdin.write(text + '\n')
            proc.stdin.flush()
            time.sleep(0.1)     # the simulator reads its console between requests

        self.exchange(fd, read(0, VERSION))     # the last request's dialect is the stray reply's
        command('twice')
        os.write(fd, hdlc.encode_frame(read(0, K)))
        replies = self.frames(fd, 3, timeout=1.0)
        self.assertEqual([r[:5] for r, _ in replies], [bytes([0x13, 0x00]) + K] * 2)

        command('stray controller.softwareVer')
        (stray, _), = self.frames(fd, 1)
        self.assertEqual(stray, bytes.fromhex('1300050300') + (1220300).to_bytes(4, 'little'))

        command('late 2 250')
        sent = time.monotonic()
        os.write(fd, hdlc.encode_frame(read(0, K)))
        self.assertEqual(len(self.frames(fd, 1)), 1)
        self.assertGreaterEqual(time.monotonic() - sent, 0.25)
        sent = time.monotonic()
        self.assertIsNotNone(self.exchange(fd, read(0, K))[0])
        self.assertGreaterEqual(time.monotonic() - sent, 0.25, 'two replies were late')
        command('late 1')           # bad commands are skipped
        command('twice -1')
        self.assertIsNone(proc.poll())

    def test_exit_on_close(self):
        proc, fd = self.start('--exit-on-close')
        reply, _ = self.exchange(fd, read(1, VERSION))
        self.assertIsNotNone(reply)
        os.close(fd)
        self.assertEqual(proc.wait(timeout=5), 0)


class IdlePlantTest(unittest.TestCase):
    """The idling engine of --idle-plant: the fuel switch and the petrol time on gas."""

    def setUp(self):
        self.c = sim.Controller(1220300)
        layout = self.c.layout
        self.control = layout.find('controller.control').address
        self.display = layout.find('display').address
        self.k = layout.find('calib.autoCalib.k').address
        self.c.set('display.petInjTime', [4000])
        self.c.set('display.currFuel', [3])
        self.c.set('calib.autoCalib.k', [1000])
        self.c.plant = sim.IdlePlant(self.c, 1.1)

    def switch(self):
        self.assertEqual(self.c.handle(write(1, self.control, bytes([0x81]))), bytes([sim.WRITE_ACK]))

    def petrol_time_read(self):
        self.assertEqual(self.c.handle(read(1, self.display))[0], sim.READ_REPLY)
        return self.c.get('display.petInjTime')[0]

    def test_a_switch_request_changes_the_fuel_over(self):
        self.switch()
        self.assertEqual(self.c.get('display.currFuel'), [2])
        self.switch()
        self.assertEqual(self.c.get('display.currFuel'), [3])
        # A write of control without the request bit changes nothing.
        self.c.handle(write(1, self.control, bytes([0x80])))
        self.assertEqual(self.c.get('display.currFuel'), [3])

    def test_on_gas_the_petrol_time_follows_the_factor(self):
        self.assertEqual(self.petrol_time_read(), 4000)
        self.switch()
        self.assertEqual(self.petrol_time_read(), 4400)
        self.c.handle(write(1, self.k, (1100).to_bytes(2, 'big')))
        self.assertEqual(self.petrol_time_read(), 4000)
        self.switch()
        self.assertEqual(self.petrol_time_read(), 4000)


if __name__ == '__main__':
    unittest.main()
