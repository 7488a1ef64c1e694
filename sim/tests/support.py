"""Raw clients for the simulator's self-tests.

The framed-TCP client here packs and reads frames with struct on its own, so
the tests check the servers' bytes against the protocol, not against the
simulator's own packing code.
"""

import json
import os
import socket
import ssl
import struct
import sys
import time

SIM_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if SIM_DIR not in sys.path:
    sys.path.insert(0, SIM_DIR)

from opsim import channel_cipher  # noqa: E402
from opsim.simulator import Simulator  # noqa: E402

MAGIC = b"\x88\x02\x52\x52"
IO_TIMEOUT_S = 10.0

IDENTITY = {"pid": "ZEP", "app": "com.vornel.qxzep", "ver": "6", "platform": "WINDOWS",
            "device": "PC", "hid": "001A2B3C4D5E", "os": "Windows 10"}


def handshake_text(times):
    """Members in the client's order, no white space, values unescaped."""
    members = dict(IDENTITY, times=times)
    return "{" + ",".join('"%s":"%s"' % (k, v) for k, v in members.items()) + "}"


def request_header(ident, flag, api, ver, length, magic=MAGIC, reserved=0):
    return struct.pack(">4sIBBIHI", magic, ident, reserved, flag, api, ver, length)


class FramedClient:
    """A blocking client that speaks the framed protocol by hand."""

    def __init__(self, port, tls=False, ca_file=None, server_hostname="127.0.0.1", magic=MAGIC):
        raw = socket.create_connection(("127.0.0.1", port), timeout=IO_TIMEOUT_S)
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if tls:
            context = ssl.create_default_context(cafile=ca_file)
            context.minimum_version = ssl.TLSVersion.TLSv1_2
            raw = context.wrap_socket(raw, server_hostname=server_hostname)
        self.sock = raw
        self.key = None
        self.next_id = 1
        self.magic = magic

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def send_raw(self, data):
        self.sock.sendall(data)

    def handshake(self, times="20240102030405"):
        """Sends the handshake and returns (reply header bytes, reply text)."""
        self.key = channel_cipher.make_session_key(IDENTITY["pid"], IDENTITY["ver"],
                                                   IDENTITY["os"], times, IDENTITY["app"])
        payload = handshake_text(times).encode("utf-8")
        self.send_raw(request_header(0, 0, 1, 2, len(payload), magic=self.magic) + payload)
        header, body = self.read_reply()
        return header, self.decode(header, body)

    def send_request(self, api, text, ver=1, ident=None):
        ident = self.next_id if ident is None else ident
        self.next_id = ident + 1
        payload = channel_cipher.aes_ecb_encrypt(self.key, text.encode("utf-8"))
        self.send_raw(request_header(ident, 3, api, ver, len(payload), magic=self.magic) + payload)
        return ident

    def call(self, api, text, ver=1):
        """One exchange; returns (reply header bytes, reply text)."""
        self.send_request(api, text, ver)
        header, body = self.read_reply()
        return header, self.decode(header, body)

    def recv_exact(self, count):
        """Exactly count bytes; fewer when the peer closes."""
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                break
            data += chunk
        return data

    def read_reply(self):
        header = self.recv_exact(14)
        if len(header) != 14:
            raise ConnectionError("reply header cut after %d bytes" % len(header))
        length = struct.unpack(">I", header[10:14])[0]
        body = self.recv_exact(length)
        if len(body) != length:
            raise ConnectionError("reply body cut after %d of %d bytes" % (len(body), length))
        return header, body

    def decode(self, header, body):
        flag = header[9]
        if flag == 3:
            return channel_cipher.aes_ecb_decrypt(self.key, body).decode("utf-8")
        return body.decode("utf-8")

    def at_eof(self, timeout_s=IO_TIMEOUT_S):
        """True when the peer closes without sending anything more."""
        self.sock.settimeout(timeout_s)
        try:
            return self.sock.recv(1) == b""
        except (ConnectionResetError, ssl.SSLError):
            return True
        finally:
            self.sock.settimeout(IO_TIMEOUT_S)


class ControlClient:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.reader = self.sock.makefile("rb")

    def __call__(self, cmd, **members):
        members["cmd"] = cmd
        self.sock.sendall((json.dumps(members) + "\n").encode("utf-8"))
        return json.loads(self.reader.readline())

    def close(self):
        self.reader.close()
        self.sock.close()


class SimTestCase:
    """Mixin: one in-process simulator per test class, reset before each
    test."""

    sim = None
    ready = None

    @classmethod
    def start_sim(cls, **options):
        cls.sim = Simulator(**options)
        cls.ready = cls.sim.start()

    @classmethod
    def tearDownClass(cls):
        if cls.sim is not None:
            cls.sim.stop()

    def setUp(self):
        self.sim.reset()

    def fault(self, **entry):
        return self.sim.runtime.faults.add(entry)

    def wait_event(self, timeout_s=10.0, **where):
        event = self.sim.runtime.events.wait(where, timeout_s=timeout_s)
        if event is None:
            raise AssertionError("no event %r" % (where,))
        return event


def elapsed_since(start):
    return time.monotonic() - start
