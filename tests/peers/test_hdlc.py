"""Pins the peers' framing: the CRC engine against catalogue values and an independent implementation,
byte-exact frames with escapes, refusal of malformed frames and resynchronisation in the stream reader."""

import binascii
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hdlc  # noqa: E402

CHECK = b'123456789'

# payload, CRC, frame on the wire
FRAMES = [
    ('616263', 0x4F13, '7E 61 62 63 4F 13 7E'),
    ('1200050300', 0x04D6, '7E 12 00 05 03 00 04 D6 7E'),                 # dialect-0 version read
    ('1202050300', 0xE9BE, '7E 12 02 05 03 00 E9 BE 7E'),                 # dialect-1 version read
    ('', 0xC6F3, '7E C6 F3 7E'),
    ('13020503000010CE1B', 0xAC22, '7E 13 02 05 03 00 00 10 CE 1B AC 22 7E'),
    ('13000503001BCE1000', 0xCDDB, '7E 13 00 05 03 00 1B CE 10 00 CD DB 7E'),
    ('13020503000010CE16', 0x7D8F, '7E 13 02 05 03 00 00 10 CE 16 7D 5D 8F 7E'),   # escaped CRC byte
    ('7E7D', 0xE7E2, '7E 7D 5E 7D 5D E7 E2 7E'),
    ('100201020005', 0xF423, '7E 10 02 01 02 00 05 F4 23 7E'),
    ('11', 0x489A, '7E 11 48 9A 7E'),
    ('66', 0x46EA, '7E 66 46 EA 7E'),
    ('67', 0x56CB, '7E 67 56 CB 7E'),
    ('13000503 00CC9E1200', 0x0C59, '7E 13 00 05 03 00 CC 9E 12 00 0C 59 7E'),    # d0 reply, 1220300
    ('100202050D04D2', 0xA93B, '7E 10 02 02 05 0D 04 D2 A9 3B 7E'),          # d1 write k = 1234
    ('1002050B0001', 0xE0C7, '7E 10 02 05 0B 00 01 E0 C7 7E'),               # random-password trigger
    ('1302050900 35009A7E7D104100', 0xAAE9,                                    # its read-back
     '7E 13 02 05 09 00 35 00 9A 7D 5E 7D 5D 10 41 00 AA E9 7E'),
    ('0103101F20', None, None),       # control bytes travel plain
]


def h(text):
    return bytes.fromhex(text)


class CrcTest(unittest.TestCase):
    def test_catalogue_values_of_the_engine(self):
        self.assertEqual(hdlc.crc16(CHECK, 0x0000), 0x31C3)    # CRC-16/XMODEM
        self.assertEqual(hdlc.crc16(CHECK, 0xFFFF), 0x29B1)    # CRC-16/IBM-3740
        self.assertEqual(hdlc.crc16(CHECK, 0xE4E4), 0x95EF)    # the controller's initial value

    def test_matches_an_independent_implementation(self):
        for init in (0, 0xFFFF, 0xE4E4, 0x1234):
            for data in (b'', CHECK, bytes(range(256)), b'\x7e' * 7):
                self.assertEqual(hdlc.crc16(data, init), binascii.crc_hqx(data, init))

    def test_flag_then_payload_from_e4e4_equals_payload_from_c6f3(self):
        for payload, _, _ in FRAMES:
            self.assertEqual(hdlc.frame_crc(h(payload)), hdlc.crc16(h(payload), 0xC6F3))


class FrameTest(unittest.TestCase):
    def test_worked_frames(self):
        for payload, crc, wire in FRAMES:
            with self.subTest(payload=payload):
                if crc is not None:
                    self.assertEqual(hdlc.frame_crc(h(payload)), crc)
                frame = hdlc.encode_frame(h(payload))
                if wire is not None:
                    self.assertEqual(frame, h(wire))
                if len(frame) >= 5:
                    self.assertEqual(hdlc.decode_frame(frame), h(payload))

    def test_malformed_frames_are_refused(self):
        good = hdlc.encode_frame(h('1202050300'))
        cases = {
            'four bytes': h('7EC6F37E'),
            'no opening flag': good[1:],
            'no closing flag': good[:-1],
            'bare flag inside': h('7E 12 7E 02 05 03 00 E9 BE 7E'),
            'escape before the closing flag': h('7E12020503E9BE7D7E'),
            'escape then 5F': h('7E127D5F020503E9BE7E'),
            'swapped CRC bytes': h('7E1202050300BEE97E'),
            'one payload bit changed': h('7E1202050301E9BE7E'),
        }
        for name, frame in cases.items():
            with self.subTest(name):
                self.assertIsNone(hdlc.decode_frame(frame))


class DeframerTest(unittest.TestCase):
    def test_noise_broken_frames_and_shared_flags(self):
        a, b = h('1202050300'), h('7E7D11')
        stream = (b'\x01\x02noise' + hdlc.encode_frame(a) + hdlc.encode_frame(b)[1:]     # shared flag
                  + h('7E12347E')                                                        # bad CRC
                  + hdlc.encode_frame(a))
        d = hdlc.Deframer()
        got = []
        for i in range(len(stream)):          # byte by byte, as a slow line delivers it
            got += d.feed(stream[i:i + 1])
        self.assertEqual(got, [a, b, a])
        self.assertEqual(d.dropped, 1)

    def test_an_endless_frame_is_dropped_and_the_next_one_read(self):
        d = hdlc.Deframer()
        self.assertEqual(d.feed(b'\x7e' + b'\x55' * (hdlc.MAX_FRAME + 10)), [])
        self.assertEqual(d.feed(hdlc.encode_frame(b'\x11')), [b'\x11'])


if __name__ == '__main__':
    unittest.main()
