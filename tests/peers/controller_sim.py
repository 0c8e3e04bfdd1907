#!/usr/bin/env python3
"""Controller simulator: a gas-injection controller on a pseudo-terminal, for the link tests.

Run it, read the first line of its standard output (the pseudo-terminal's slave path), open that
path as the serial port, and stop it with SIGTERM (or SIGINT) by its pid. It also ends when the
process that started it goes away, and with --exit-on-close when the port's user closes the port.
Nothing but the path line is written to standard output.

What it answers (one reply frame per request frame):
  12 v a0 a1 a2          -> 13 v a0 a1 a2 data   (read of the element at that address)
  10 v a0 a1 a2 data     -> 11                   (write; data must be the element's whole size)
  unknown address, wrong write size               -> 67
  with --password, before the right login          -> 66 to every request but the login write
                                                      (5.9.0), the random-password trigger (5.11.0)
                                                      and the read-back of 5.9.0
  with --refuse-ident, a read of 5.3.0             -> 67
  version byte of a dialect it does not speak,
  a short payload, an unknown request code         -> no reply at all
v is 0x00 in dialect 0 (numbers little-endian) and 0x02 in dialect 1 (numbers big-endian); the same
memory serves both, each number converted to the dialect's byte order.

The memory layout is that of controller_schema for --firmware; controller.softwareVer starts as the
firmware version and controller.sciBaudrate (when present) as code 3 (9600 baud).

Faults of the line (--late, --twice, and on the console late, twice and stray) play replies that
come late, twice or unasked, as from a controller busy writing its EEPROM, a USB adapter or a loaded
machine; replies keep their order.

With --idle-plant an idling engine stands behind it for the idle calibration runs (IdlePlant): a
written fuel-switch request changes display.currFuel over, and on gas display.petInjTime follows the
correction factor calib.autoCalib.k.

As a module: Controller is the request logic without any port; serve() runs it on a pty.
"""

import argparse
import collections
import errno
import os
import select
import signal
import sys
import termios
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import controller_schema as schema  # noqa: E402
import hdlc  # noqa: E402

WRITE, WRITE_ACK, READ, READ_REPLY = 0x10, 0x11, 0x12, 0x13
PASSWORD_REQUIRED, REFUSED = 0x66, 0x67

SOFTWARE_VER = bytes([5, 3, 0])
PASSWD = bytes([5, 9, 0])
RAND_PASSWD_REQUEST = bytes([5, 11, 0])

# What a random-password request leaves in controller.passwd unless told otherwise: it holds a zero
# byte, a flag and an escape byte, so a client must keep all eight bytes and unescape them.
DEFAULT_RANDOM_PASSWORD = bytes([0x35, 0x00, 0x9A, 0x7E, 0x7D, 0x10, 0x41, 0x00])


class Controller:
    """The controller's side of the memory-access protocol, without any port.

    The memory image is kept big-endian; dialect-0 requests see it little-endian.
    """

    def __init__(self, firmware, dialects=(0, 1), password=None, refuse_ident=False,
                 random_password=DEFAULT_RANDOM_PASSWORD, log=None, log_times=False):
        self.layout = schema.Layout(firmware)
        self.memory = bytearray(self.layout.size)
        self.dialects = {schema.DIALECTS[d][0]: d for d in dialects}
        # The controller compares all eight bytes; a shorter password is padded with zeros.
        self.password = None if password is None else password.encode('latin-1')[:8].ljust(8, b'\0')
        self.logged_in = password is None
        self.refuse_ident = refuse_ident
        self.random_password = bytes(random_password)
        self.log = log
        self.log_times = log_times
        self.plant = None
        if len(self.random_password) != 8:
            raise ValueError('the random password has 8 bytes')
        self.set('controller.softwareVer', [firmware])
        if self.layout.find('controller.sciBaudrate'):
            self.set('controller.sciBaudrate', [3])

    # --- memory by name, in numbers (for setting up and checking) ---

    def _placed(self, name):
        placed = self.layout.find(name)
        if placed is None:
            raise KeyError('%s is not present at firmware %s' % (name, self.layout.version))
        return placed

    def set(self, name, values):
        placed = self._placed(name)
        if not placed.element.is_leaf:
            raise KeyError('%s is a container' % name)
        data = schema.encode_numbers(placed.element, values, little_endian=False)
        self.memory[placed.offset:placed.offset + placed.size] = data

    def set_bytes(self, name, data):
        placed = self._placed(name)
        if placed.element.item_size != 1 or len(data) > placed.size:
            raise ValueError('%s does not hold %d bytes' % (name, len(data)))
        self.memory[placed.offset:placed.offset + placed.size] = bytes(data).ljust(placed.size, b'\0')

    def get(self, name):
        placed = self._placed(name)
        data = bytes(self.memory[placed.offset:placed.offset + placed.size])
        if not placed.element.is_leaf:
            return data
        return schema.decode_numbers(placed.element, data, little_endian=False)

    # --- requests ---

    def handle(self, payload):
        """The reply payload to one request payload, or None when the controller stays silent."""
        if len(payload) < 5 or payload[0] not in (READ, WRITE):
            return None
        dialect = self.dialects.get(payload[1])
        if dialect is None:
            return None
        address = bytes(payload[2:5])
        if payload[0] == READ:
            reply = self._read(payload, dialect, address)
        else:
            reply = self._write(payload, dialect, address, bytes(payload[5:]))
        self._log(payload, dialect, address, reply)
        return reply

    def _read(self, payload, dialect, address):
        if self.refuse_ident and address == SOFTWARE_VER:
            return bytes([REFUSED])
        if not self.logged_in and address != PASSWD:
            return bytes([PASSWORD_REQUIRED])
        placed = self.layout.at(address)
        if placed is None:
            return bytes([REFUSED])
        if self.plant is not None:
            self.plant.before_read(placed.name)
        data = bytes(self.memory[placed.offset:placed.offset + placed.size])
        if schema.DIALECTS[dialect][1]:
            data = schema.swap_byte_order(self.layout, placed, data)
        return bytes([READ_REPLY]) + bytes(payload[1:5]) + data

    def unasked_reply(self, name, dialect):
        """A read reply of `name` in `dialect` that no request asked for; not logged."""
        placed = self._placed(name)
        version = schema.DIALECTS[dialect][0]
        data = bytes(self.memory[placed.offset:placed.offset + placed.size])
        if schema.DIALECTS[dialect][1]:
            data = schema.swap_byte_order(self.layout, placed, data)
        return bytes([READ_REPLY, version]) + placed.address + data

    def _write(self, payload, dialect, address, data):
        placed = self.layout.at(address)
        if self.password is not None and address == PASSWD:
            # A write of the password field is a login: the controller compares, it does not store.
            if len(data) != 8:
                return bytes([REFUSED])
            self.logged_in = data == self.password
            return bytes([WRITE_ACK])
        if not self.logged_in and address != RAND_PASSWD_REQUEST:
            return bytes([PASSWORD_REQUIRED])
        if placed is None or len(data) != placed.size:
            return bytes([REFUSED])
        if schema.DIALECTS[dialect][1]:
            data = schema.swap_byte_order(self.layout, placed, data)
        self.memory[placed.offset:placed.offset + placed.size] = data
        if address == RAND_PASSWD_REQUEST and data == b'\x01':
            self.set_bytes('controller.passwd', self.random_password)
        if self.plant is not None:
            self.plant.after_write(placed.name)
        return bytes([WRITE_ACK])

    def _log(self, payload, dialect, address, reply):
        if self.log is None:
            return
        placed = self.layout.at(address)
        name = placed.name if placed else '?'
        data = bytes(payload[5:])
        if address == PASSWD and payload[0] == WRITE:
            shown = '<%d bytes>' % len(data)   # never a password in a log
        else:
            shown = data.hex() or '-'
        kind = 'read' if payload[0] == READ else 'write'
        when = ' @%.3f' % time.monotonic() if self.log_times else ''
        self.log.write('%s d%d %s %s %s -> %02x%s\n' % (kind, dialect, '.'.join(map(str, address)), name,
                                                      shown, reply[0], when))
        self.log.flush()


class IdlePlant:
    """An idling engine behind the controller, for the idle calibration runs.

    A written fuel-switch request (controller.control with bit 0 set) changes display.currFuel over
    between petrol (3) and gas (2). On petrol display.petInjTime stays as set up; on gas the petrol
    ECU has to make up for the controller's correction, so a read of display reports that petrol time
    x k_true / (k / 1000), k being calib.autoCalib.k as last written. A petrol time set while on
    gas (a 'set' command) is the engine's new petrol time, scaled the same way. Firmware from 10900
    on.
    """

    PETROL, GAS = 3, 2

    def __init__(self, controller, k_true):
        self.controller = controller
        self.k_true = k_true
        self.petrol_us = controller.get('display.petInjTime')[0]
        self.shown_us = None    # what the plant itself last put into display.petInjTime on gas

    def after_write(self, name):
        c = self.controller
        if name != 'controller.control' or not c.get('controller.control')[0] & 0x01:
            return
        on_gas = c.get('display.currFuel')[0] == self.GAS
        c.set('display.currFuel', [self.PETROL if on_gas else self.GAS])
        if on_gas:
            c.set('display.petInjTime', [self.petrol_us])

    def before_read(self, name):
        c = self.controller
        if name not in ('display', 'display.petInjTime'):
            return
        current = c.get('display.petInjTime')[0]
        if c.get('display.currFuel')[0] != self.GAS or current != self.shown_us:
            self.petrol_us = current
        if c.get('display.currFuel')[0] != self.GAS:
            return
        k = c.get('calib.autoCalib.k')[0] / 1000.0
        us = self.petrol_us * self.k_true / k if k > 0 else 0xFFFF
        self.shown_us = min(int(round(us)), 0xFFFF)
        c.set('display.petInjTime', [self.shown_us])


class _Stop(Exception):
    pass


def _on_signal(signum, frame):
    raise _Stop()


class Faults:
    """Replies that go out late or twice, as a controller busy writing its EEPROM, a USB adapter or
    a loaded laptop delivers them.

    A late reply leaves `ms` milliseconds after its request came, and never before a reply queued
    earlier: replies keep their order, so the ones behind a late reply wait for it. A doubled reply
    goes out twice in a row. Both count replies from the one numbered `after` (0: the next).
    """

    def __init__(self):
        self.replies = 0
        self.late_after = self.late_count = self.late_ms = 0
        self.twice_after = self.twice_count = 0

    def late(self, count, ms, after=None):
        if count < 0 or ms < 0:
            raise ValueError('late takes a count and a delay of 0 or more')
        self.late_after = self.replies if after is None else after
        self.late_count, self.late_ms = count, ms

    def twice(self, count, after=None):
        if count < 0:
            raise ValueError('twice takes a count of 0 or more')
        self.twice_after = self.replies if after is None else after
        self.twice_count = count

    def next_reply(self):
        """(delay in seconds, copies) for the reply about to be queued."""
        number = self.replies
        self.replies += 1
        delay, copies = 0.0, 1
        if number >= self.late_after and self.late_count:
            self.late_count -= 1
            delay = self.late_ms / 1000.0
        if number >= self.twice_after and self.twice_count:
            self.twice_count -= 1
            copies = 2
        return delay, copies


class Line:
    """The controller's end of the serial line: a pty master, with noise, faults and pacing of replies."""

    def __init__(self, controller, noise=0, noise_flag=True, baud=0, exit_on_close=False, commands=None,
                 faults=None):
        self.controller = controller
        self.faults = faults or Faults()
        self.commands = commands          # a readable fd of command lines (see _command), or None
        self.command_text = b''
        self.noise = noise
        self.noise_flag = noise_flag
        self.byte_time = 10.0 / baud if baud else 0.0     # start bit, 8 data bits, stop bit
        self.exit_on_close = exit_on_close
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        tty.setraw(slave, termios.TCSANOW)
        # Holding the slave keeps the pty alive and quiet while the client closes and reopens the
        # port between connection attempts. With --exit-on-close we let go, to see the hang-up.
        if exit_on_close:
            os.close(slave)
            self.slave = None
        else:
            self.slave = slave
        os.set_blocking(self.master, False)
        self.deframer = hdlc.Deframer()
        self.held = collections.deque()   # (due time, bytes) not yet on the line, in sending order
        self.last_due = 0.0
        self.last_dialect = None
        self.out = bytearray()
        self.next_byte_at = 0.0
        self.noise_seed = 0x5A

    def close(self):
        for fd in (self.master, self.slave):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.master = self.slave = None

    def _noise(self):
        out = bytearray()
        for _ in range(self.noise):
            self.noise_seed = (self.noise_seed * 73 + 41) & 0xFF
            out.append(self.noise_seed if self.noise_seed != hdlc.FLAG else 0x00)
        if self.noise_flag and self.noise:
            # Noise is the tail of a frame joined in the middle: it ends in that frame's closing flag.
            out.append(hdlc.FLAG)
        return bytes(out)

    def _queue(self, reply, arrived):
        delay, copies = self.faults.next_reply()
        for _ in range(copies):
            self._hold(self._noise() + hdlc.encode_frame(reply), arrived + delay)

    def _hold(self, data, due):
        self.last_due = max(self.last_due, due)
        self.held.append((self.last_due, data))

    def _release(self):
        now = time.monotonic()
        while self.held and self.held[0][0] <= now:
            if not self.out:
                self.next_byte_at = max(self.next_byte_at, now)
            self.out += self.held.popleft()[1]

    def _flush(self):
        self._release()
        if not self.out:
            return
        count = len(self.out)
        if self.byte_time:
            now = time.monotonic()
            if now < self.next_byte_at:
                return
            count = min(count, 1 + int((now - self.next_byte_at) / self.byte_time))
        try:
            written = os.write(self.master, bytes(self.out[:count]))
        except BlockingIOError:
            return
        except OSError as e:
            if e.errno == errno.EIO:     # nobody holds the port: the bytes fall on the floor
                self.out.clear()
                return
            raise
        del self.out[:written]
        self.next_byte_at += written * self.byte_time

    def _timeout_ms(self):
        due = []
        if self.out and self.byte_time:
            due.append(self.next_byte_at)
        if self.held:
            due.append(self.held[0][0])
        if due:
            return max(0, int((min(due) - time.monotonic()) * 1000) + 1)
        return 200

    def run(self):
        parent = os.getppid()
        seen_client = False
        poller = select.poll()
        while True:
            self._release()
            # Between paced bytes wait on the clock, not on a master that is always writable.
            due = self.out and (not self.byte_time or time.monotonic() >= self.next_byte_at)
            events = select.POLLIN | (select.POLLOUT if due else 0)
            poller.register(self.master, events)
            if self.commands is not None:
                poller.register(self.commands, select.POLLIN)
            ready = poller.poll(self._timeout_ms())
            if os.getppid() != parent:
                return
            hung_up = False
            for fd, ev in ready:
                if fd == self.commands:
                    if not self._read_commands():
                        poller.unregister(fd)
                        self.commands = None
                    continue
                if ev & select.POLLIN:
                    self._receive()
                if ev & (select.POLLHUP | select.POLLERR) and not ev & select.POLLIN:
                    hung_up = True
            if self.exit_on_close:
                if hung_up and seen_client:
                    return
                seen_client = seen_client or not hung_up
                if hung_up:
                    time.sleep(0.01)     # no client yet: a hung-up master polls ready at once
            self._flush()

    def _read_commands(self):
        """Command lines while it runs; see _command."""
        try:
            data = os.read(self.commands, 4096)
        except (BlockingIOError, InterruptedError):
            return True
        if not data:
            return False
        self.command_text += data
        while b'\n' in self.command_text:
            line, _, self.command_text = self.command_text.partition(b'\n')
            try:
                self._command(line.decode('utf-8', 'replace').split())
            except (ValueError, KeyError, OverflowError) as e:
                sys.stderr.write('controller_sim: command %r ignored: %s\n' % (line, e))
        return True

    def _command(self, words):
        """set PATH=VALUE: changes the memory as --set does at start. late COUNT MS: the next COUNT
        replies go out MS ms after their request came. twice [COUNT]: the next reply (or COUNT
        replies) goes out twice. stray [PATH]: a read reply of PATH (default display) that no
        request asked for, in the dialect of the last request."""
        if not words:
            return
        verb, args = words[0], words[1:]
        if verb == 'set' and len(args) == 1:
            _parse_set(args[0], self.controller)
        elif verb == 'late' and len(args) == 2:
            self.faults.late(int(args[0]), int(args[1]))
        elif verb == 'twice' and len(args) <= 1:
            self.faults.twice(int(args[0]) if args else 1)
        elif verb == 'stray' and len(args) <= 1:
            dialect = self.last_dialect
            if dialect is None:
                dialect = next(iter(self.controller.dialects.values()), 1)
            reply = self.controller.unasked_reply(args[0] if args else 'display', dialect)
            self._hold(hdlc.encode_frame(reply), time.monotonic())
        else:
            raise ValueError('unknown command')

    def _receive(self):
        try:
            data = os.read(self.master, 4096)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as e:
            if e.errno == errno.EIO:
                return
            raise
        arrived = time.monotonic()
        for payload in self.deframer.feed(data):
            try:
                reply = self.controller.handle(payload)
            except _Stop:
                raise
            except Exception as e:      # a request the simulator cannot handle must not end it
                sys.stderr.write('controller_sim: request %s dropped: %r\n' % (payload.hex(), e))
                continue
            if reply is not None:
                self.last_dialect = self.controller.dialects.get(payload[1], self.last_dialect)
                self._queue(reply, arrived)


def _parse_set(text, controller):
    """--set path=value: a number, comma-separated numbers for an array, or text:... for a byte field."""
    name, sep, value = text.partition('=')
    if not sep:
        raise ValueError('--set wants path=value, got %r' % text)
    if value.startswith('text:'):
        controller.set_bytes(name, value[5:].encode('latin-1'))
    else:
        controller.set(name, [int(v, 0) for v in value.split(',')])


def build_parser():
    ap = argparse.ArgumentParser(description='Gas-injection controller simulator on a pseudo-terminal.')
    ap.add_argument('--firmware', type=int, default=1220300,
                    help='software version that decides the memory layout (default 1220300)')
    ap.add_argument('--dialects', default='0,1',
                    help="dialects answered, comma-separated: '0', '1', '0,1' (default) or '' for none")
    ap.add_argument('--password', help='require this password (at most 8 characters count)')
    ap.add_argument('--refuse-ident', action='store_true', help='refuse every read of 5.3.0 with 0x67')
    ap.add_argument('--baud-code', type=int,
                    help='value of controller.sciBaudrate (1 2400, 2 4800, 3 9600, 4 19200, 5 38400)')
    ap.add_argument('--random-password', default=DEFAULT_RANDOM_PASSWORD.hex(),
                    help='8 bytes in hex that a random-password request puts into controller.passwd')
    ap.add_argument('--noise', type=int, default=0,
                    help='bytes of line noise (never 0x7E) sent before every reply frame')
    ap.add_argument('--noise-without-flag', action='store_true',
                    help='send the noise bare, without the flag that normally closes it')
    ap.add_argument('--baud', type=int, default=0,
                    help='pace replies at this baud rate, 8N1 (default: as fast as the pty takes them)')
    ap.add_argument('--set', action='append', default=[], metavar='PATH=VALUE',
                    help='initial value of a variable: a number, n1,n2,... for an array (the rest 0), '
                         'text:ABC for a byte field (zero-padded)')
    ap.add_argument('--log', help='append one line per request handled to this file (passwords withheld)')
    ap.add_argument('--log-times', action='store_true',
                    help="end each log line with ' @SECONDS', the monotonic clock when the request was handled")
    ap.add_argument('--late', metavar='COUNT:MS',
                    help='send COUNT replies MS ms after their request came; the replies behind a late '
                         'one keep their order and wait for it')
    ap.add_argument('--twice', type=int, default=0, metavar='COUNT', help='send COUNT replies twice in a row')
    ap.add_argument('--faults-after', type=int, default=0, metavar='N',
                    help='--late and --twice begin with the reply after the first N (default 0)')
    ap.add_argument('--commands', action='store_true',
                    help="read commands from standard input while running: 'set PATH=VALUE' (as --set), "
                         "'late COUNT MS', 'twice [COUNT]' (from the next reply on) and 'stray [PATH]' "
                         "(a read reply of PATH, default display, that no request asked for)")
    ap.add_argument('--exit-on-close', action='store_true',
                    help='end when the port, once opened, is closed by its user')
    ap.add_argument('--idle-plant', type=float, metavar='K_TRUE',
                    help='an idling engine: fuel-switch requests change the fuel over, and on gas '
                         'display.petInjTime reads the petrol time x K_TRUE / (calib.autoCalib.k / 1000)')
    return ap


def make_controller(args, log=None):
    dialects = [int(d) for d in args.dialects.split(',') if d.strip()]
    for d in dialects:
        if d not in schema.DIALECTS:
            raise ValueError('unknown dialect %d' % d)
    controller = Controller(args.firmware, dialects=dialects, password=args.password,
                            refuse_ident=args.refuse_ident,
                            random_password=bytes.fromhex(args.random_password), log=log,
                            log_times=args.log_times)
    if args.baud_code is not None:
        controller.set('controller.sciBaudrate', [args.baud_code])
    for item in args.set:
        _parse_set(item, controller)
    if args.idle_plant is not None:
        controller.plant = IdlePlant(controller, args.idle_plant)
    return controller


def _keep_up_under_load():
    """A controller answers on its own clock, whatever the computer beside it does. A simulator that
    a loaded machine leaves unscheduled for a few hundred milliseconds sends its replies late, past
    the client's time-out: a fault the test did not ask for. Where the system lets it, the simulator
    runs ahead of ordinary processes: under the round-robin real-time policy at its lowest priority,
    which the kernel still caps at most of each second, else at a raised nice level."""
    try:
        os.sched_setscheduler(0, os.SCHED_RR, os.sched_param(1))
        return
    except (OSError, AttributeError):
        pass
    try:
        os.setpriority(os.PRIO_PROCESS, 0, -10)
    except OSError:
        pass


def make_faults(args):
    faults = Faults()
    if args.faults_after < 0:
        raise ValueError('--faults-after takes a count of 0 or more')
    if args.late:
        count, sep, ms = args.late.partition(':')
        if not sep:
            raise ValueError('--late wants COUNT:MS, got %r' % args.late)
        faults.late(int(count), int(ms), after=args.faults_after)
    faults.twice(args.twice, after=args.faults_after)
    return faults


def main(argv=None):
    ap = build_parser()
    args = ap.parse_args(argv)
    log = open(args.log, 'a', encoding='utf-8') if args.log else None
    try:
        controller = make_controller(args, log)
        if args.noise < 0 or args.baud < 0:
            raise ValueError('--noise and --baud take positive numbers')
        faults = make_faults(args)
    except (ValueError, KeyError, OverflowError) as e:
        ap.error(str(e))
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, _on_signal)
    _keep_up_under_load()
    line = Line(controller, noise=args.noise, noise_flag=not args.noise_without_flag, baud=args.baud,
                exit_on_close=args.exit_on_close, commands=sys.stdin.fileno() if args.commands else None,
                faults=faults)
    try:
        sys.stdout.write(line.path + '\n')
        sys.stdout.flush()
        line.run()
    except (_Stop, BrokenPipeError):
        pass
    finally:
        line.close()
        if log:
            log.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
