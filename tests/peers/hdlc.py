"""HDLC-style framing of the controller link, as the controller speaks it.

A frame is 0x7E, the escaped payload and CRC, 0x7E. Only the flag and the escape byte are escaped
(0x7E -> 7D 5E, 0x7D -> 7D 5D); control bytes go plain, unlike PPP. The CRC is the 0x1021 polynomial,
MSB first, no reflection, no final XOR, started from 0xE4E4 and run over the opening flag and the
payload; it travels high byte first inside the escaped body.
"""

FLAG = 0x7E
ESCAPE = 0x7D
CRC_INIT = 0xE4E4
MAX_FRAME = 64 * 1024          # a frame being gathered beyond this is noise, not a frame


def _make_table():
    table = []
    for i in range(256):
        v = i << 8
        for _ in range(8):
            v = ((v << 1) ^ 0x1021) if v & 0x8000 else (v << 1)
        table.append(v & 0xFFFF)
    return table


_TABLE = _make_table()


def crc16(data, init):
    """CRC-16 over 0x1021, MSB first, no reflection, no final XOR (the XMODEM engine)."""
    v = init
    for b in data:
        v = (_TABLE[(v >> 8) ^ b] ^ (v << 8)) & 0xFFFF
    return v


def frame_crc(payload):
    return crc16(bytes([FLAG]) + bytes(payload), CRC_INIT)


def escape(data):
    out = bytearray()
    for b in data:
        if b in (FLAG, ESCAPE):
            out += bytes([ESCAPE, b ^ 0x20])
        else:
            out.append(b)
    return bytes(out)


def unescape(data):
    """The reverse of escape; None when the bytes cannot come from it."""
    out = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        if b == FLAG:
            return None
        if b == ESCAPE:
            if i + 1 >= len(data) or data[i + 1] not in (0x5D, 0x5E):
                return None
            out.append(data[i + 1] ^ 0x20)
            i += 2
        else:
            out.append(b)
            i += 1
    return bytes(out)


def encode_frame(payload):
    crc = frame_crc(payload)
    body = bytes(payload) + bytes([crc >> 8, crc & 0xFF])
    return bytes([FLAG]) + escape(body) + bytes([FLAG])


def decode_frame(frame):
    """The payload of one whole frame (flags included), or None when its form or CRC is wrong."""
    if len(frame) < 5 or frame[0] != FLAG or frame[-1] != FLAG:
        return None
    body = unescape(frame[1:-1])
    if body is None or len(body) < 2:
        return None
    payload, got = body[:-2], (body[-2] << 8) | body[-1]
    if frame_crc(payload) != got:
        return None
    return payload


class Deframer:
    """Collects frames from a byte stream that may carry noise, broken frames and shared flags.

    A flag both closes a frame and opens the next, so `7E a 7E 7E b 7E` and `7E a 7E b 7E` give the
    same two frames. Whatever fails to decode is dropped silently, as the controller would.
    """

    def __init__(self):
        self._buf = bytearray()
        self._open = False
        self.dropped = 0

    def feed(self, data):
        """Returns the payloads completed by `data`, in order."""
        payloads = []
        for b in data:
            if b == FLAG:
                if self._open and self._buf:
                    payload = decode_frame(bytes([FLAG]) + bytes(self._buf) + bytes([FLAG]))
                    if payload is None:
                        self.dropped += 1
                    else:
                        payloads.append(payload)
                self._buf.clear()
                self._open = True
            elif self._open:
                self._buf.append(b)
                if len(self._buf) > MAX_FRAME:
                    self._buf.clear()
                    self._open = False
                    self.dropped += 1
        return payloads
