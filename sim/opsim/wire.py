"""Framed-TCP wire format of the information and member-centre servers.

Every request starts with a 20-byte header and every reply with a 14-byte
header, all multi-byte fields big-endian, the payload right behind the header.

Request header (20 bytes):
    0  4  magic      88 02 52 52
    4  4  id         request id (0 for the handshake)
    8  1  reserved   0
    9  1  flag       0 plain payload, 3 AES-256-ECB under the session key
    10 4  api        function number (1 handshake, 2 heartbeat, else telegram)
    14 2  ver        version of that function
    16 4  length     payload size in bytes (after encryption)

Reply header (14 bytes):
    0  4  magic      88 02 52 52
    4  5  -          not read by the client; we echo the request id and a 0
    9  1  flag       0 plain, 3 encrypted; any other value: the client
                     takes the reply as an empty text
    10 4  length     payload size in bytes
"""

import struct
from dataclasses import dataclass

DEFAULT_MAGIC = bytes.fromhex("88025252")

REQUEST_HEADER_SIZE = 20
REPLY_HEADER_SIZE = 14

FLAG_PLAIN = 0
FLAG_AES_ECB = 3

API_HANDSHAKE = 1
API_HEARTBEAT = 2

HANDSHAKE_VER = 2
HEARTBEAT_VER = 1

_REQUEST = struct.Struct(">4sIBBIHI")
_REPLY = struct.Struct(">4sIBBI")


class FrameError(ValueError):
    """A header that cannot be taken as a frame of this protocol."""


@dataclass
class RequestHeader:
    id: int
    flag: int
    api: int
    ver: int
    length: int
    reserved: int = 0
    magic: bytes = DEFAULT_MAGIC

    def pack(self) -> bytes:
        return _REQUEST.pack(self.magic, self.id & 0xFFFFFFFF, self.reserved & 0xFF,
                             self.flag & 0xFF, self.api & 0xFFFFFFFF, self.ver & 0xFFFF,
                             self.length & 0xFFFFFFFF)

    @classmethod
    def parse(cls, data: bytes, magic: bytes = DEFAULT_MAGIC) -> "RequestHeader":
        if len(data) != REQUEST_HEADER_SIZE:
            raise FrameError("request header must be %d bytes, got %d"
                             % (REQUEST_HEADER_SIZE, len(data)))
        got_magic, ident, reserved, flag, api, ver, length = _REQUEST.unpack(data)
        if got_magic != magic:
            raise FrameError("wrong magic %s" % got_magic.hex())
        return cls(id=ident, flag=flag, api=api, ver=ver, length=length,
                   reserved=reserved, magic=got_magic)


@dataclass
class ReplyHeader:
    id: int
    flag: int
    length: int
    magic: bytes = DEFAULT_MAGIC

    def pack(self) -> bytes:
        return _REPLY.pack(self.magic, self.id & 0xFFFFFFFF, 0, self.flag & 0xFF,
                           self.length & 0xFFFFFFFF)

    @classmethod
    def parse(cls, data: bytes, magic: bytes = DEFAULT_MAGIC) -> "ReplyHeader":
        if len(data) != REPLY_HEADER_SIZE:
            raise FrameError("reply header must be %d bytes, got %d"
                             % (REPLY_HEADER_SIZE, len(data)))
        got_magic, ident, _unused, flag, length = _REPLY.unpack(data)
        if got_magic != magic:
            raise FrameError("wrong magic %s" % got_magic.hex())
        return cls(id=ident, flag=flag, length=length, magic=got_magic)


def pack_request(header: RequestHeader, payload: bytes) -> bytes:
    return header.pack() + payload


def pack_reply(header: ReplyHeader, payload: bytes) -> bytes:
    return header.pack() + payload
