#!/usr/bin/env python3
"""An ELM327-type OBD adapter with a car behind it, on a pseudo-terminal, for tests.

Prints the terminal's slave path on the first line of stdout, then answers the ELM327 command set
the way the adapter's data sheet describes it: echo on, line feeds off, spaces on, headers off,
every answer ended by an empty line and the prompt '>', the banner "ELM327 v1.5" on ATZ, and an
automatic protocol search that prints "SEARCHING..." before the first answer from the car.

The car answers mode 01 PIDs 00, 01, 06, 07, 0B, 10, 14, 15, 18 and 19, stored codes (mode 03),
pending codes (mode 07) and erase (mode 04). On a CAN protocol (6 to 9) a code list longer than one
frame comes as a byte count line and lines numbered 0: to F: (hexadecimal, wrapping); on protocols
1 to 5 every line carries three codes in six bytes, padded with 00.

Exits on SIGTERM, or when the other side closes the terminal after having opened it (unless
--keep-open). Unreadable input never stops it: control characters are dropped and an unknown
command is answered with "?".

Other adapters and emulators shape their answers differently; three options play those forms:
--echo-linefeed echoes the LF that follows a command's CR as it arrives, that is after the prompt,
so the next answer starts with it; --echo-bare-cr ends the echo with CR alone even with line feeds
on ("ATSP0\\rOK\\r\\n\\r\\n>"); --count-without-blank prints the byte count line of a multi-frame CAN
answer without its trailing blank ("008").

A slow clone or a Bluetooth link plays with --late COUNT:MS and --twice COUNT (after
--faults-after N answers), and with --commands the console lines late, twice and stray; answers
keep their order.

Examples:
  elm327_emulator.py --stored P0133,P0220 --pending P0300
  elm327_emulator.py --protocol 3 --pid 06=70 --no-data 14
  elm327_emulator.py --answer 0115="41 15 5A 80 " --answer 0115="NO DATA"
  elm327_emulator.py --answer 0100="SEARCHING...|UNABLE TO CONNECT"
  elm327_emulator.py --silent
  elm327_emulator.py --echo-linefeed --echo-bare-cr --count-without-blank --stored P0133,P0134,P0135
"""

import argparse
import collections
import os
import pty
import select
import signal
import sys
import time
import tty

VERSION = "ELM327 v1.5"
DEVICE = "OBDII to RS232 Interpreter"
MAX_COMMAND = 256  # longer input is dropped and answered with "?"

PROTOCOLS = {
    1: "SAE J1850 PWM",
    2: "SAE J1850 VPW",
    3: "ISO 9141-2",
    4: "ISO 14230-4 (KWP 5BAUD)",
    5: "ISO 14230-4 (KWP FAST)",
    6: "ISO 15765-4 (CAN 11/500)",
    7: "ISO 15765-4 (CAN 29/500)",
    8: "ISO 15765-4 (CAN 11/250)",
    9: "ISO 15765-4 (CAN 29/250)",
}

# Data bytes of the mode 01 answers (after 41 and the PID); PID 01 is built from the stored codes.
DEFAULT_PIDS = {
    0x00: bytes.fromhex("BE3FA813"),
    0x06: bytes.fromhex("90"),     # short-term trim +12.5 %
    0x07: bytes.fromhex("70"),     # long-term trim -12.5 %
    0x0B: bytes.fromhex("64"),     # 100 kPa
    0x10: bytes.fromhex("01F4"),   # 5.00 g/s
    0x14: bytes.fromhex("5A80"),   # 0.45 V
    0x15: bytes.fromhex("5A80"),
    0x18: bytes.fromhex("5A80"),
    0x19: bytes.fromhex("5A80"),
}

LETTERS = {"P": 0x0, "C": 0x4, "B": 0x8, "U": 0xC}

SILENT = "@silent"    # answer nothing, not even the echo
DROP = "@drop"        # close the line without answering
DEFAULT = "@default"  # the ordinary answer


def parse_code(text):
    """P0133 -> 0x0133, C0300 -> 0x4300, U0123 -> 0xC123."""
    text = text.strip().upper()
    if len(text) != 5 or text[0] not in LETTERS or text[1] not in "0123":
        raise ValueError("trouble code must look like P0133: %r" % text)
    return (LETTERS[text[0]] + int(text[1])) << 12 | int(text[2:], 16)


def code_list(text):
    return [parse_code(part) for part in text.split(",") if part.strip()]


def normalise(command):
    """The adapter ignores blanks and case: "at l1" and "ATL1" are one command."""
    return command.replace(" ", "").upper()


class Car:
    """What the petrol ECU knows: its protocol, its PIDs and its trouble codes."""

    def __init__(self, args):
        self.protocol = args.protocol
        self.reachable = not args.unable_to_connect
        self.pids = dict(DEFAULT_PIDS)
        for item in args.pid:
            pid, _, data = item.partition("=")
            self.pids[int(pid, 16)] = bytes.fromhex(data) if data else None
        for pid in args.no_data:
            self.pids[int(pid, 16)] = None
        self.stored = code_list(args.stored)
        self.pending = code_list(args.pending)

    @property
    def is_can(self):
        return self.protocol >= 6

    def mode01(self, pid):
        if pid == 0x01:
            count = min(len(self.stored), 0x7F)
            lamp = 0x80 if count else 0x00
            return bytes([0x41, 0x01, lamp | count, 0x07, 0xE5, 0x00])
        data = self.pids.get(pid)
        if data is None:
            return None
        return bytes([0x41, pid]) + data

    def codes(self, service, codes):
        """Mode 03/07 answer: on CAN the whole payload, else a list of six-code-byte lines."""
        reply = 0x40 + service
        if self.is_can:
            payload = bytes([reply, len(codes)])
            for code in codes:
                payload += bytes([code >> 8, code & 0xFF])
            return payload
        lines = []
        for start in range(0, max(len(codes), 1), 3):
            group = codes[start:start + 3] + [0] * (3 - len(codes[start:start + 3]))
            line = bytes([reply])
            for code in group:
                line += bytes([code >> 8, code & 0xFF])
            lines.append(line)
        return lines


class Adapter:
    """The ELM327's command interpreter: settings, protocol search and the answer texts."""

    def __init__(self, args, car):
        self.args = args
        self.car = car
        self.answers = {}
        for item in args.answer:
            command, _, reply = item.partition("=")
            self.answers.setdefault(normalise(command), []).append(reply)
        self.reset()

    def reset(self):
        self.echo = True
        self.linefeeds = False
        self.spaces = True
        self.auto = True
        self.fixed = 0
        self.found = 0  # protocol found by the search; 0 until a request found one

    # Formatting -------------------------------------------------------------------------------

    def eol(self):
        return "\r\n" if self.linefeeds else "\r"

    def hex_bytes(self, data):
        sep = " " if self.spaces else ""
        return "".join("%02X%s" % (b, sep) for b in data)

    def can_lines(self, payload):
        if len(payload) <= 7:
            return [self.hex_bytes(payload)]
        sep = " " if self.spaces else ""
        lines = ["%03X%s" % (len(payload), "" if self.args.count_without_blank else sep)]
        frames = [payload[:6]]
        rest = payload[6:]
        while rest:
            frames.append(rest[:7] + bytes(max(0, 7 - len(rest))))
            rest = rest[7:]
        for index, frame in enumerate(frames):
            lines.append("%X:%s%s" % (index % 16, sep, self.hex_bytes(frame)))
        return lines

    # Commands ---------------------------------------------------------------------------------

    def scripted(self, key):
        queue = self.answers.get(key)
        if not queue:
            return None
        reply = queue[0] if len(queue) == 1 else queue.pop(0)
        return reply

    def answer(self, command):
        """Lines to print for one command, or SILENT / DROP."""
        key = normalise(command)
        reply = self.scripted(key)
        if reply is not None and reply != DEFAULT:
            if reply in (SILENT, DROP):
                return reply
            return reply.split("|")
        if key.startswith("AT"):
            return self.at_command(key[2:])
        return self.obd_request(key)

    def at_command(self, name):
        if name in ("Z", "WS"):
            self.reset()
            return ["", "", VERSION]
        if name == "D":
            self.reset()
            return ["OK"]
        if name == "I":
            return [VERSION]
        if name == "@1":
            return [DEVICE]
        if name == "RV":
            return ["12.3V"]
        if name == "DP":
            protocol = self.current_protocol()
            text = PROTOCOLS.get(protocol, "AUTO")
            return ["AUTO, " + text if self.auto and protocol else text]
        if name == "DPN":
            protocol = self.current_protocol()
            return [("A%X" if self.auto else "%X") % protocol]
        switches = {"E": "echo", "L": "linefeeds", "S": "spaces"}
        if len(name) == 2 and name[0] in switches and name[1] in "01":
            setattr(self, switches[name[0]], name[1] == "1")
            return ["OK"]
        if name == "H0":
            return ["OK"]
        if name.startswith("SP") or name.startswith("TP"):
            value = name[2:]
            if value.startswith("A"):
                value = value[1:]
            if len(value) == 1 and value in "0123456789":
                number = int(value)
                self.auto = number == 0 or name[2:].startswith("A")
                self.fixed = number
                self.found = 0
                return ["OK"]
        return ["?"]

    def current_protocol(self):
        return self.found if self.auto else self.fixed

    def obd_request(self, key):
        if not key or len(key) % 2 or any(c not in "0123456789ABCDEF" for c in key):
            return ["?"]
        request = bytes.fromhex(key)
        lines = []
        if self.auto and not self.found:
            lines.append("SEARCHING...")
            if not self.car.reachable:
                return lines + ["UNABLE TO CONNECT"]
            self.found = self.car.protocol
        elif not self.auto and (self.fixed != self.car.protocol or not self.car.reachable):
            return ["UNABLE TO CONNECT"]
        return lines + self.car_answer(request)

    def car_answer(self, request):
        service = request[0]
        if service == 0x01 and len(request) == 2:
            data = self.car.mode01(request[1])
            return ["NO DATA"] if data is None else [self.hex_bytes(data)]
        if service in (0x03, 0x07) and len(request) == 1:
            codes = self.car.stored if service == 0x03 else self.car.pending
            reply = self.car.codes(service, codes)
            if self.car.is_can:
                return self.can_lines(reply)
            return [self.hex_bytes(line) for line in reply]
        if service == 0x04 and len(request) == 1:
            self.car.stored = []
            self.car.pending = []
            return [self.hex_bytes(b"\x44")]
        return ["NO DATA"]


class Line:
    """The master side of the pseudo-terminal and the byte pacing of everything the adapter sends."""

    def __init__(self, args):
        self.args = args
        self.master, slave = pty.openpty()
        tty.setraw(slave)
        self.path = os.ttyname(slave)
        # Keeping the slave open would hide the other side's close; the terminal's settings stay
        # with the pair while the master is open.
        os.close(slave)
        self.opened = False
        self.poller = select.poll()
        self.poller.register(self.master, select.POLLIN)
        if args.commands:
            # A console line wakes the wait as a byte from the other side does.
            self.poller.register(sys.stdin.fileno(), select.POLLIN)

    def send(self, text):
        if not text:
            return
        data = text.encode("latin-1")
        delay = self.args.char_delay_ms / 1000.0
        if not delay:
            os.write(self.master, data)
            return
        for i in range(len(data)):
            os.write(self.master, data[i:i + 1])
            time.sleep(delay)

    def receive(self, timeout_ms=50):
        """Bytes from the other side; b"" while nothing came; None once it closed the line."""
        polled = self.poller.poll(timeout_ms)
        events = [e for e in polled if e[0] == self.master]
        if not events:
            if not polled:
                self.opened = True
            return b""
        flags = events[0][1]
        if flags & select.POLLIN:
            self.opened = True
            try:
                return os.read(self.master, 4096)
            except OSError:
                return self.hangup()
        if flags & (select.POLLHUP | select.POLLERR):
            return self.hangup()
        return b""

    def hangup(self):
        if self.opened and not self.args.keep_open:
            return None
        # Not opened yet, or waiting for the next opener: the master reports a hang-up at once,
        # so pace the wait.
        self.opened = False
        time.sleep(0.01)
        return b""

    def close(self):
        os.close(self.master)


class Outbox:
    """What the adapter has to send, each text with the time it is due, in sending order: a text
    never overtakes one queued before it.

    Faults play a slow adapter or link: the next `late` answers are due `late_ms` after their
    command came, the next `twice` answers go out twice in a row; each counts answers from the one
    numbered `after` (0: the next)."""

    def __init__(self):
        self.held = collections.deque()
        self.last_due = 0.0
        self.answers = 0
        self.late_after = self.late = self.late_ms = 0
        self.twice_after = self.twice = 0

    def put(self, text, due):
        self.last_due = max(self.last_due, due)
        self.held.append((self.last_due, text))

    def answer(self, text, came, delay_ms):
        number = self.answers
        self.answers += 1
        if number >= self.late_after and self.late:
            self.late -= 1
            delay_ms = max(delay_ms, self.late_ms)
        copies = 1
        if number >= self.twice_after and self.twice:
            self.twice -= 1
            copies = 2
        for _ in range(copies):
            self.put(text, came + delay_ms / 1000.0)

    def due(self):
        """The texts due now, joined."""
        now = time.monotonic()
        out = ""
        while self.held and self.held[0][0] <= now:
            out += self.held.popleft()[1]
        return out

    def wait_ms(self):
        if not self.held:
            return 50
        return max(0, min(50, int((self.held[0][0] - time.monotonic()) * 1000) + 1))


class Console:
    """Commands on standard input while the emulator runs: late COUNT MS (the next COUNT answers
    go out MS ms after their command came), twice [COUNT] (the next answer, or COUNT answers, twice)
    and stray [LINES] (an answer nobody asked for, default STOPPED; '|' between lines)."""

    def __init__(self, outbox, adapter):
        self.outbox = outbox
        self.adapter = adapter
        self.text = b""

    def read(self):
        """False once standard input has ended."""
        ready, _, _ = select.select([sys.stdin.fileno()], [], [], 0)
        if not ready:
            return True
        data = os.read(sys.stdin.fileno(), 4096)
        if not data:
            return False
        self.text += data
        while b"\n" in self.text:
            line, _, self.text = self.text.partition(b"\n")
            try:
                self.command(line.decode("latin-1").split())
            except ValueError as error:
                sys.stderr.write("elm327_emulator: command %r ignored: %s\n" % (line, error))
        return True

    def command(self, words):
        if not words:
            return
        verb, args = words[0], words[1:]
        box = self.outbox
        if verb == "late" and len(args) == 2 and int(args[0]) >= 0 and int(args[1]) >= 0:
            box.late_after, box.late, box.late_ms = box.answers, int(args[0]), int(args[1])
        elif verb == "twice" and len(args) <= 1 and (not args or int(args[0]) >= 0):
            box.twice_after, box.twice = box.answers, int(args[0]) if args else 1
        elif verb == "stray":
            lines = " ".join(args).split("|") if args else ["STOPPED"]
            eol = self.adapter.eol()
            box.put("".join(text + eol for text in lines) + eol + ">", time.monotonic())
        else:
            raise ValueError("unknown command")


def serve(args, line, adapter):
    pending = bytearray()
    overflow = False
    last = ""
    served = 0
    log = open(args.command_log, "a", encoding="latin-1") if args.command_log else None
    outbox = Outbox()
    if args.late:
        outbox.late_after, outbox.late, outbox.late_ms = args.faults_after, args.late[0], args.late[1]
    outbox.twice_after, outbox.twice = args.faults_after, args.twice
    console = Console(outbox, adapter) if args.commands else None
    while True:
        try:
            line.send(outbox.due())
        except OSError:
            return
        data = line.receive(outbox.wait_ms())
        if data is None:
            return
        if console and not console.read():
            line.poller.unregister(sys.stdin.fileno())
            console = None
        came = time.monotonic()
        for byte in data:
            if byte == 0x0A and args.echo_linefeed and adapter.echo and not args.silent:
                outbox.put("\n", came)
                continue
            if byte != 0x0D:
                # Line feeds, other control characters and bytes above ASCII are ignored, as the
                # adapter does.
                if 0x20 <= byte <= 0x7E:
                    if len(pending) < MAX_COMMAND:
                        pending.append(byte)
                    else:
                        overflow = True
                continue
            command = pending.decode("latin-1")
            pending.clear()
            if log:
                log.write(command + "\n")
                log.flush()
            if args.silent:
                continue
            if args.drop_after is not None and served >= args.drop_after:
                return
            # An empty command repeats the last one.
            repeated = command if command.strip() else last
            # The echo goes out as the characters arrive, before the command changes a setting.
            echo, linefeed = adapter.echo, adapter.linefeeds
            reply = ["?"] if overflow else adapter.answer(repeated)
            overflow = False
            if reply == DROP:
                return
            served += 1
            if reply == SILENT:
                continue
            last = repeated
            out = ""
            if echo:
                out += command + "\r" + ("\n" if linefeed and not args.echo_bare_cr else "")
            eol = adapter.eol()
            out += "".join(text + eol for text in reply) + eol + ">"
            outbox.answer(out, came, args.delay_ms)


def arguments(argv):
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--protocol", type=int, default=6, choices=range(1, 10),
                        help="protocol the car speaks; the automatic search finds it (default 6)")
    parser.add_argument("--unable-to-connect", action="store_true",
                        help="no car answers: the search ends with UNABLE TO CONNECT")
    parser.add_argument("--stored", default="", help="stored trouble codes, e.g. P0133,C0300")
    parser.add_argument("--pending", default="", help="pending trouble codes, e.g. P0300")
    parser.add_argument("--pid", action="append", default=[], metavar="PID=HEX",
                        help="data bytes of a mode 01 PID, e.g. 06=90 or 10=01F4; empty: NO DATA")
    parser.add_argument("--no-data", action="append", default=[], metavar="PID",
                        help="mode 01 PID answered NO DATA, e.g. 14")
    parser.add_argument("--answer", action="append", default=[], metavar="COMMAND=LINES",
                        help="answer COMMAND with LINES ('|' between lines) in place of the ordinary "
                             "answer; repeat for the next answers, the last one stays. LINES may "
                             "be @silent, @drop or @default")
    parser.add_argument("--silent", action="store_true", help="no adapter: never answer")
    parser.add_argument("--drop-after", type=int, metavar="N",
                        help="close the line when command N+1 arrives")
    parser.add_argument("--delay-ms", type=int, default=0, help="pause before each answer")
    parser.add_argument("--char-delay-ms", type=int, default=0,
                        help="pause after every character sent")
    parser.add_argument("--keep-open", action="store_true",
                        help="keep serving when the other side closes, for the next opener")
    parser.add_argument("--echo-linefeed", action="store_true",
                        help="echo a line feed as it arrives; the one after a command's CR comes "
                             "after the prompt, so the next answer starts with it")
    parser.add_argument("--echo-bare-cr", action="store_true",
                        help="end the echo with CR alone, even with line feeds on")
    parser.add_argument("--count-without-blank", action="store_true",
                        help="print the byte count line of a multi-frame CAN answer without its "
                             "trailing blank (008)")
    parser.add_argument("--command-log", metavar="FILE", help="append every command received")
    parser.add_argument("--late", metavar="COUNT:MS",
                        help="send COUNT answers MS ms after their command came; the answers behind "
                             "a late one keep their order and wait for it")
    parser.add_argument("--twice", type=int, default=0, metavar="COUNT",
                        help="send COUNT answers twice in a row")
    parser.add_argument("--faults-after", type=int, default=0, metavar="N",
                        help="--late and --twice begin with the answer after the first N (default 0)")
    parser.add_argument("--commands", action="store_true",
                        help="read commands from standard input while running: 'late COUNT MS', "
                             "'twice [COUNT]' (from the next answer on) and 'stray [LINES]' (an answer "
                             "nobody asked for, default STOPPED, '|' between lines)")
    args = parser.parse_args(argv)
    try:
        code_list(args.stored)
        code_list(args.pending)
        for item in args.pid:
            pid, _, data = item.partition("=")
            int(pid, 16)
            bytes.fromhex(data)
        for pid in args.no_data:
            int(pid, 16)
        if args.late:
            count, sep, ms = args.late.partition(":")
            args.late = (int(count), int(ms))
            if not sep or min(args.late) < 0:
                raise ValueError("--late wants COUNT:MS")
        if args.twice < 0 or args.faults_after < 0:
            raise ValueError("--twice and --faults-after take counts of 0 or more")
    except ValueError as error:
        parser.error(str(error))
    return args


def main(argv):
    args = arguments(argv)

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    line = Line(args)
    adapter = Adapter(args, Car(args))
    sys.stdout.write(line.path + "\n")
    sys.stdout.flush()
    try:
        serve(args, line, adapter)
    finally:
        line.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
