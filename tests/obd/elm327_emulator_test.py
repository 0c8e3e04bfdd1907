"""The ELM327 emulator speaks the adapter's wire form byte for byte: echo, line ends, prompt,
protocol search, trouble-code frames, and its fault options. The worker's side is pinned by the
C++ tests that run against it."""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
EMULATOR = os.path.join(HERE, "..", "peers", "elm327_emulator.py")
DEADLINE = 5.0


class Emulator:
    def __init__(self, *options):
        self.process = subprocess.Popen([sys.executable, EMULATOR, *options],
                                        stdin=subprocess.PIPE if "--commands" in options else None,
                                        stdout=subprocess.PIPE, text=True)
        self.path = self.process.stdout.readline().strip()
        self.fd = os.open(self.path, os.O_RDWR | os.O_NOCTTY)

    def send(self, data):
        os.write(self.fd, data)

    def read(self, timeout=DEADLINE, until=b">"):
        """Bytes up to and including the prompt, or what came before the time ran out."""
        got = b""
        end = time.monotonic() + timeout
        while not got.endswith(until):
            left = end - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 1024)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        return got

    def ask(self, command):
        self.send(command.encode() + b"\r\n")
        return self.read()

    def command(self, text):
        """A console line; the emulator takes it before the next byte it reads."""
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        time.sleep(0.1)

    def close_line(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def finish(self):
        self.close_line()
        if self.process.stdin:
            self.process.stdin.close()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.wait(DEADLINE)
        self.process.stdout.close()


class EmulatorTest(unittest.TestCase):
    def start(self, *options):
        emulator = Emulator(*options)
        self.addCleanup(emulator.finish)
        return emulator

    def test_reset_and_settings_shape_the_line_ends(self):
        elm = self.start()
        self.assertEqual(elm.ask("ATZ"), b"ATZ\r\r\rELM327 v1.5\r\r>")
        self.assertEqual(elm.ask("AT L1"), b"AT L1\rOK\r\n\r\n>")
        self.assertEqual(elm.ask("ATI"), b"ATI\r\nELM327 v1.5\r\n\r\n>")
        self.assertEqual(elm.ask("ATZ"), b"ATZ\r\n\r\rELM327 v1.5\r\r>",
                         "the reset turns line feeds off for its own banner")
        self.assertEqual(elm.ask("ATE0"), b"ATE0\rOK\r\r>")
        self.assertEqual(elm.ask("ATS0"), b"OK\r\r>")
        self.assertEqual(elm.ask("0106"), b"SEARCHING...\r410690\r\r>")
        self.assertEqual(elm.ask("ATXYZ"), b"?\r\r>")

    def test_automatic_search_finds_the_cars_protocol_once(self):
        elm = self.start("--protocol", "7")
        self.assertEqual(elm.ask("ATSP0"), b"ATSP0\rOK\r\r>")
        self.assertEqual(elm.ask("0100"), b"0100\rSEARCHING...\r41 00 BE 3F A8 13 \r\r>")
        self.assertEqual(elm.ask("0100"), b"0100\r41 00 BE 3F A8 13 \r\r>")
        self.assertEqual(elm.ask("ATDPN"), b"ATDPN\rA7\r\r>")
        self.assertEqual(elm.ask("ATDP"), b"ATDP\rAUTO, ISO 15765-4 (CAN 29/500)\r\r>")
        values = {"0106": "41 06 90 ", "0107": "41 07 70 ", "010B": "41 0B 64 ",
                  "0110": "41 10 01 F4 ", "0114": "41 14 5A 80 ", "0115": "41 15 5A 80 ",
                  "0118": "41 18 5A 80 ", "0119": "41 19 5A 80 ", "010C": "NO DATA",
                  "01 01": "41 01 00 07 E5 00 ", "22F190": "NO DATA"}
        for command, line in values.items():
            with self.subTest(command):
                self.assertEqual(elm.ask(command), command.encode() + b"\r" + line.encode() + b"\r\r>")

    def test_no_car_answers_the_search(self):
        elm = self.start("--unable-to-connect")
        for _ in range(2):
            self.assertEqual(elm.ask("0100"), b"0100\rSEARCHING...\rUNABLE TO CONNECT\r\r>")
        self.assertEqual(elm.ask("ATDPN"), b"ATDPN\rA0\r\r>")

    def test_can_trouble_codes_in_single_and_multi_frame_form(self):
        elm = self.start("--stored", "P0133,P0220", "--pending", "P0133,P0134,P0135,P0136")
        elm.ask("AT L1")
        self.assertEqual(elm.ask("01 01"), b"01 01\r\nSEARCHING...\r\n41 01 82 07 E5 00 \r\n\r\n>")
        self.assertEqual(elm.ask("03"), b"03\r\n43 02 01 33 02 20 \r\n\r\n>")
        self.assertEqual(elm.ask("07"), b"07\r\n00A \r\n0: 47 04 01 33 01 34 \r\n"
                                        b"1: 01 35 01 36 00 00 00 \r\n\r\n>")

    def test_long_can_replies_number_their_frames_in_hexadecimal(self):
        codes = ["P%04X" % (0x0100 + i) for i in range(60)]
        elm = self.start("--stored", ",".join(codes))
        lines = elm.ask("03").split(b"\r")
        self.assertEqual(lines[2], b"07A ", "2 + 120 bytes")
        indexes = [line.split(b":")[0] for line in lines[3:-2]]
        self.assertEqual(indexes, [b"%X" % (i % 16) for i in range(18)])
        self.assertTrue(lines[3].startswith(b"0: 43 3C 01 00 01 01 "))
        self.assertTrue(lines[13].startswith(b"A: "))

    def test_older_protocols_carry_three_codes_per_line(self):
        elm = self.start("--protocol", "3", "--stored", "P0133,C0300,U0123,B1234")
        elm.ask("0100")
        self.assertEqual(elm.ask("03"), b"03\r43 01 33 43 00 C1 23 \r43 92 34 00 00 00 00 \r\r>")
        self.assertEqual(elm.ask("07"), b"07\r47 00 00 00 00 00 00 \r\r>")
        self.assertEqual(elm.ask("04"), b"04\r44 \r\r>")
        self.assertEqual(elm.ask("0101"), b"0101\r41 01 00 07 E5 00 \r\r>")
        self.assertEqual(elm.ask("03"), b"03\r43 00 00 00 00 00 00 \r\r>")

    def test_forms_of_other_adapters(self):
        elm = self.start("--echo-linefeed")
        elm.send(b"ATZ\r\n")
        self.assertEqual(elm.read(until=b">\n"), b"ATZ\r\r\rELM327 v1.5\r\r>\n",
                         "the line feed after the CR is echoed after the prompt")
        self.assertEqual(elm.ask("ATE0"), b"ATE0\rOK\r\r>")
        self.assertEqual(elm.read(timeout=0.3), b"", "with the echo off no line feed comes back")

        elm = self.start("--echo-bare-cr")
        elm.ask("AT L1")
        self.assertEqual(elm.ask("ATSP0"), b"ATSP0\rOK\r\n\r\n>")

        elm = self.start("--count-without-blank", "--stored", "P0133,P0134,P0135")
        elm.ask("AT L1")
        self.assertEqual(elm.ask("03"), b"03\r\nSEARCHING...\r\n008\r\n0: 43 03 01 33 01 34 \r\n"
                                        b"1: 01 35 00 00 00 00 00 \r\n\r\n>")

    def test_values_and_scripted_answers(self):
        elm = self.start("--pid", "06=70", "--pid", "10=", "--no-data", "14",
                         "--answer", "0115=41 15 5A 80 ", "--answer", "0115=NO DATA",
                         "--answer", "ATDPN=AA", "--answer", "0107=@default",
                         "--answer", "0107=BUS INIT: ...ERROR|BUS ERROR")
        elm.ask("ATE0")
        self.assertEqual(elm.ask("0106"), b"SEARCHING...\r41 06 70 \r\r>")
        self.assertEqual(elm.ask("0110"), b"NO DATA\r\r>")
        self.assertEqual(elm.ask("0114"), b"NO DATA\r\r>")
        self.assertEqual(elm.ask("0115"), b"41 15 5A 80 \r\r>")
        self.assertEqual(elm.ask("0115"), b"NO DATA\r\r>")
        self.assertEqual(elm.ask("0115"), b"NO DATA\r\r>", "the last answer stays")
        self.assertEqual(elm.ask("ATDPN"), b"AA\r\r>")
        self.assertEqual(elm.ask("0107"), b"41 07 70 \r\r>")
        self.assertEqual(elm.ask("0107"), b"BUS INIT: ...ERROR\rBUS ERROR\r\r>")

    def test_silence_and_a_silent_answer(self):
        elm = self.start("--silent")
        elm.send(b"ATZ\r\n")
        self.assertEqual(elm.read(timeout=0.3), b"")

        elm = self.start("--answer", "0106=@silent", "--answer", "0106=@default")
        elm.send(b"0106\r\n")
        self.assertEqual(elm.read(timeout=0.3), b"")
        self.assertEqual(elm.ask("0106"), b"0106\rSEARCHING...\r41 06 90 \r\r>")

    def test_dropped_line_ends_the_emulator(self):
        elm = self.start("--drop-after", "1")
        self.assertEqual(elm.ask("ATZ"), b"ATZ\r\r\rELM327 v1.5\r\r>")
        elm.send(b"AT L1\r\n")
        self.assertEqual(elm.read(), b"")
        self.assertEqual(elm.process.wait(DEADLINE), 0)

        elm = self.start("--answer", "03=@drop")
        elm.send(b"03\r")
        self.assertEqual(elm.read(), b"")
        self.assertEqual(elm.process.wait(DEADLINE), 0)

    def test_garbage_is_answered_and_survived(self):
        elm = self.start()
        elm.send(b"\x00\xff\x1b[A\x80\x07garbage\r")
        self.assertEqual(elm.read(), b"[Agarbage\r?\r\r>")
        elm.send(b"A" * 5000 + b"\r")
        self.assertTrue(elm.read().endswith(b"?\r\r>"))
        self.assertEqual(elm.ask("0"), b"0\r?\r\r>")
        self.assertEqual(elm.ask("ATI"), b"ATI\rELM327 v1.5\r\r>")
        self.assertEqual(elm.ask(""), b"\rELM327 v1.5\r\r>", "an empty command repeats the last")

    def test_slow_replies(self):
        # Nothing in the first 0.3 s of a 1 s delay, a margin that a loaded machine does not eat.
        elm = self.start("--delay-ms", "1000")
        began = time.monotonic()
        elm.send(b"ATI\r")
        self.assertEqual(elm.read(timeout=0.3), b"")
        self.assertEqual(elm.read(), b"ATI\rELM327 v1.5\r\r>")
        self.assertGreaterEqual(time.monotonic() - began, 1.0)

        elm = self.start("--char-delay-ms", "20")
        began = time.monotonic()
        self.assertEqual(elm.ask("ATI"), b"ATI\rELM327 v1.5\r\r>")
        self.assertGreaterEqual(time.monotonic() - began, 17 * 0.02, "paced after every character")

    def test_late_answers_keep_their_order(self):
        elm = self.start("--late", "1:300", "--faults-after", "1")
        self.assertEqual(elm.ask("ATI"), b"ATI\rELM327 v1.5\r\r>")
        began = time.monotonic()
        elm.send(b"ATI\rAT@1\r")
        self.assertEqual(elm.read(timeout=0.25), b"")
        self.assertEqual(elm.read(until=b"Interpreter\r\r>"),
                         b"ATI\rELM327 v1.5\r\r>AT@1\rOBDII to RS232 Interpreter\r\r>",
                         "the answer behind waits for the late one")
        self.assertGreaterEqual(time.monotonic() - began, 0.3)

    def test_console_doubles_delays_and_sends_an_answer_nobody_asked_for(self):
        elm = self.start("--commands")
        elm.ask("AT L1")
        elm.ask("0100")
        elm.command("twice")
        self.assertEqual(elm.ask("0106") + elm.read(), b"0106\r\n41 06 90 \r\n\r\n>" * 2)
        elm.command("stray")
        self.assertEqual(elm.read(), b"STOPPED\r\n\r\n>")
        elm.command("stray 41 0D 32 |SEARCHING...")
        self.assertEqual(elm.read(), b"41 0D 32 \r\nSEARCHING...\r\n\r\n>")
        elm.command("late 2 250")
        for _ in range(2):
            began = time.monotonic()
            self.assertEqual(elm.ask("0107"), b"0107\r\n41 07 70 \r\n\r\n>")
            self.assertGreaterEqual(time.monotonic() - began, 0.25)
        elm.command("late 1")       # refused, and the emulator goes on
        began = time.monotonic()
        self.assertEqual(elm.ask("0107"), b"0107\r\n41 07 70 \r\n\r\n>")
        self.assertLess(time.monotonic() - began, 0.25)

    def test_ends_on_sigterm_and_when_the_other_side_closes(self):
        elm = self.start()
        elm.ask("ATI")
        elm.process.send_signal(signal.SIGTERM)
        self.assertEqual(elm.process.wait(DEADLINE), 0)

        elm = self.start()
        elm.ask("ATI")
        elm.close_line()
        self.assertEqual(elm.process.wait(DEADLINE), 0)

    def test_keep_open_serves_the_next_opener_with_the_same_settings(self):
        elm = self.start("--keep-open")
        plain = self.start()
        elm.ask("AT L1")
        plain.ask("ATI")
        # Both lines close together; once the plain emulator has ended on its hang-up, the one kept
        # open has had about as long to see its own.
        elm.close_line()
        plain.close_line()
        self.assertEqual(plain.process.wait(DEADLINE), 0)
        self.assertIsNone(elm.process.poll())
        elm.fd = os.open(elm.path, os.O_RDWR | os.O_NOCTTY)
        self.assertEqual(elm.ask("ATI"), b"ATI\r\nELM327 v1.5\r\n\r\n>")

    def test_command_log_lists_what_arrived(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "commands")
            elm = self.start("--command-log", log)
            for command in ("ATZ", "AT L1", "0114"):
                elm.ask(command)
            with open(log) as f:
                self.assertEqual(f.read(), "ATZ\nAT L1\n0114\n")

    def test_bad_options_are_refused(self):
        for options in (["--stored", "X0133"], ["--pid", "06=9"], ["--protocol", "0"], ["--late", "300"],
                        ["--twice", "-1"]):
            with self.subTest(options):
                result = subprocess.run([sys.executable, EMULATOR, *options],
                                        capture_output=True, timeout=DEADLINE)
                self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
