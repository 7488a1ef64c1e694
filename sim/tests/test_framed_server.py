"""The framed-TCP servers seen from a raw socket client."""

import json
import socket
import ssl
import struct
import time
import unittest

import support
from opsim import channel_cipher
from opsim.telegrams import ECHO_API, DELAY_API, NEVER_API, with_context


class FramedServerTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def client(self, server="info", tls=False, **options):
        port = self.ready["%s_tls_port" % server if tls else "%s_port" % server]
        client = support.FramedClient(port, tls=tls, ca_file=self.ready["ca_file"], **options)
        self.addCleanup(client.close)
        return client

    def online(self, server="info", tls=False):
        client = self.client(server, tls)
        _, text = client.handshake()
        self.assertEqual(json.loads(text)["code"], "00000")
        return client

    # --- normal behaviour ---------------------------------------------------

    def test_handshake_reply_is_encrypted_under_the_derived_key(self):
        client = self.client()
        header, text = client.handshake(times="20240102030409")
        self.assertEqual(header[:4], support.MAGIC)
        self.assertEqual(header[9], 3)
        self.assertEqual(json.loads(text)["code"], "00000")
        event = self.wait_event(type="handshake", server="info")
        self.assertTrue(event["ok"])
        self.assertEqual(event["identity"]["hid"], "001A2B3C4D5E")

    def test_echo_round_trip_keeps_id_and_text(self):
        client = self.online()
        text = '{"a":1,"名稱":"台積電"}'
        ident = client.send_request(ECHO_API, text)
        header, body = client.read_reply()
        self.assertEqual(struct.unpack(">I", header[4:8])[0], ident)
        self.assertEqual(client.decode(header, body), text)
        frame = self.wait_event(type="frame", api=ECHO_API)
        self.assertEqual((frame["id"], frame["flag"], frame["ver"], frame["text"]),
                         (ident, 3, 1, text))

    def test_heartbeat_is_answered(self):
        client = self.online()
        _, text = client.call(2, '{"pid":"ZEP"}', ver=1)
        self.assertEqual(json.loads(text)["code"], "00000")

    def test_delay_and_never_handlers(self):
        client = self.online()
        start = time.monotonic()
        _, text = client.call(DELAY_API, '{"delay_ms":150}')
        self.assertGreaterEqual(support.elapsed_since(start), 0.14)
        self.assertEqual(json.loads(text), {"code": "00000", "delay_ms": 150})
        client.send_request(NEVER_API, "{}")
        client.sock.settimeout(0.2)
        with self.assertRaises(socket.timeout):
            client.sock.recv(1)
        client.sock.settimeout(support.IO_TIMEOUT_S)
        _, text = client.call(ECHO_API, '{"after":"never"}')
        self.assertEqual(text, '{"after":"never"}')

    def test_unknown_function_gets_error_code(self):
        client = self.online()
        _, text = client.call(4321, "{}")
        self.assertEqual(json.loads(text)["code"], "99999")

    def test_registered_handler_sees_request_and_identity(self):
        @with_context
        def handler(request_json, context):
            return {"code": "00000", "got": request_json["x"], "hid": context.identity["hid"]}
        self.sim.member_handlers[777] = handler
        self.addCleanup(self.sim.member_handlers.handlers.pop, 777)
        client = self.online("member")
        _, text = client.call(777, '{"x":5}')
        self.assertEqual(json.loads(text), {"code": "00000", "got": 5, "hid": "001A2B3C4D5E"})

    def test_canned_reply_and_reset(self):
        self.sim.info_handlers.set_canned(931, {"code": "00000", "canned": True})
        client = self.online()
        _, text = client.call(931, "{}")
        self.assertTrue(json.loads(text)["canned"])
        self.sim.reset()
        _, text = client.call(931, "{}")
        self.assertEqual(json.loads(text)["code"], "99999")

    def test_misbehaving_clients_are_disconnected(self):
        cases = {
            "request before handshake": lambda c: c.send_raw(
                support.request_header(1, 0, ECHO_API, 1, 2) + b"{}"),
            "wrong magic": lambda c: c.send_raw(
                support.request_header(0, 0, 1, 2, 2, magic=b"\x00\x00\x00\x00") + b"{}"),
            "unknown flag": lambda c: c.send_raw(support.request_header(0, 7, 1, 2, 2) + b"{}"),
        }
        for name, misbehave in cases.items():
            with self.subTest(name):
                client = self.client()
                misbehave(client)
                self.assertTrue(client.at_eof())

    def test_undecryptable_request_is_disconnected(self):
        client = self.online()
        other = "f" * 32
        payload = channel_cipher.aes_ecb_encrypt(other, b'{"a":1}')
        client.send_raw(support.request_header(5, 3, ECHO_API, 1, len(payload)) + payload)
        self.assertTrue(client.at_eof())
        self.assertIn("decryption failed", self.wait_event(type="bad_frame")["error"])

    # --- faults on replies --------------------------------------------------

    def test_cut_replies(self):
        for kind, expected_bytes in (("close", 0), ("close_mid_header", 5),
                                     ("close_mid_body", 14 + 24)):
            with self.subTest(kind):
                self.fault(kind=kind, server="info", api=ECHO_API)
                client = self.online()
                client.send_request(ECHO_API, "x" * 40)  # 48 encrypted bytes
                got = client.recv_exact(100)
                self.assertEqual(len(got), expected_bytes)
                if got:
                    self.assertEqual(got[:min(len(got), 4)], support.MAGIC[:min(len(got), 4)])

    def test_wrong_magic_and_unknown_flag(self):
        self.fault(kind="wrong_magic", server="info", api=ECHO_API)
        client = self.online()
        client.send_request(ECHO_API, '{"a":1}')
        header = client.recv_exact(14)
        self.assertEqual(header[:4], b"\x00\x00\x00\x00")

        self.fault(kind="unknown_flag", server="info", api=ECHO_API)
        client = self.online()
        header = client.call(ECHO_API, '{"a":2}')[0]
        self.assertEqual(header[9], 5)
        self.assertEqual(self.wait_event(type="reply", fault="unknown_flag")["text"], '{"a":2}')

    def test_wrong_key(self):
        self.fault(kind="wrong_key", server="info", api=ECHO_API)
        client = self.online()
        client.send_request(ECHO_API, '{"a":1}')
        header, body = client.read_reply()
        self.assertEqual(header[9], 3)
        with self.assertRaises(channel_cipher.CipherError):
            channel_cipher.aes_ecb_decrypt(client.key, body)
        self.assertEqual(channel_cipher.aes_ecb_decrypt("0" * 32, body), b'{"a":1}')

    def test_slow_and_missing_replies(self):
        self.fault(kind="delay", server="info", api=ECHO_API, ms=150)
        client = self.online()
        start = time.monotonic()
        _, text = client.call(ECHO_API, '{"slow":1}')
        self.assertGreaterEqual(support.elapsed_since(start), 0.14)
        self.assertEqual(text, '{"slow":1}')
        self.fault(kind="no_reply", server="info", api=ECHO_API)
        client.send_request(ECHO_API, '{"lost":1}')
        client.sock.settimeout(0.2)
        with self.assertRaises(socket.timeout):
            client.sock.recv(1)

    def test_split_header_is_sent_in_two_parts(self):
        self.fault(kind="split_header", server="info", api=ECHO_API, bytes=5, ms=150)
        client = self.online()
        client.send_request(ECHO_API, '{"split":1}')
        first = client.sock.recv(14)
        self.assertIn(len(first), (5, 14))  # 14 only when this thread was descheduled
        header = first + client.recv_exact(14 - len(first))
        body = client.recv_exact(struct.unpack(">I", header[10:14])[0])
        self.assertEqual(client.decode(header, body), '{"split":1}')
        self.assertEqual(self.wait_event(type="reply", fault="split_header")["sent"], 14 + 16)

    def test_oversize_length(self):
        self.fault(kind="oversize_length", server="info", api=ECHO_API)
        client = self.online()
        client.send_request(ECHO_API, '{"big":1}')
        header = client.recv_exact(14)
        self.assertEqual(struct.unpack(">I", header[10:14])[0], 0x7FFFFFF0)
        self.assertEqual(len(client.recv_exact(16)), 16)

    def test_reply_overrides(self):
        cases = (
            ({"flag": 0, "text": ""}, 0, b""),
            ({"flag": 3, "text": ""}, 3, b""),
            ({"flag": 0, "text": ' {"code":"00000"}\r\n'}, 0, b' {"code":"00000"}\r\n'),
            ({"flag": 0, "nest": 3}, 0, b"[[[]]]"),
            ({"flag": 0, "fill": 5}, 0, b'"xxx"'),
        )
        client = self.online()
        for params, flag, body in cases:
            with self.subTest(params):
                self.fault(kind="reply", server="info", api=ECHO_API, **params)
                client.send_request(ECHO_API, "{}")
                header, got = client.read_reply()
                self.assertEqual(header[9], flag)
                self.assertEqual(got, body)

    def test_handshake_fault_needs_explicit_api(self):
        self.fault(kind="reply", server="info", api=1, text='{"code":0}')
        client = self.client()
        _, text = client.handshake()
        self.assertEqual(text, '{"code":0}')
        # Without "api" a fault leaves the handshake and heartbeat alone.
        self.fault(kind="close", server="info")
        client = self.online()
        client.call(2, "{}")
        client.send_request(ECHO_API, "{}")
        self.assertTrue(client.at_eof())

    def test_api_filter_and_times(self):
        self.fault(kind="wrong_magic", server="info", api=920, times=2)
        self.sim.info_handlers.set_canned(920, {"code": "00000"})
        client = self.online()
        _, text = client.call(ECHO_API, '{"a":1}')
        self.assertEqual(text, '{"a":1}')
        for _ in range(2):
            client = self.online()
            client.send_request(920, "{}")
            self.assertEqual(client.recv_exact(4), b"\x00\x00\x00\x00")
        client = self.online()
        self.assertEqual(json.loads(client.call(920, "{}")[1])["code"], "00000")
        self.assertEqual(self.sim.runtime.faults.describe(), [])

    def test_run_wide_fault_lasts_until_cleared(self):
        fault = self.fault(kind="unknown_flag", server="*", times=0)
        for server in ("info", "member"):
            client = self.online(server)
            self.assertEqual(client.call(ECHO_API, "{}")[0][9], 5)
            self.assertEqual(client.call(ECHO_API, "{}")[0][9], 5)
        self.sim.runtime.faults.remove(fault.id)
        self.assertEqual(self.online().call(ECHO_API, "{}")[0][9], 3)

    def test_connection_scoped_fault(self):
        self.fault(kind="unknown_flag", server="info", connections=1)
        faulty = self.online()
        healthy = self.online()
        for _ in range(2):
            self.assertEqual(faulty.call(ECHO_API, "{}")[0][9], 5)
            self.assertEqual(healthy.call(ECHO_API, "{}")[0][9], 3)
        faulty.close()
        self.wait_event(type="close", conn=self.wait_event(type="connect")["conn"])
        deadline = time.monotonic() + 5
        while self.sim.runtime.faults.describe() and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.sim.runtime.faults.describe(), [])

    def test_close_on_accept_and_drop(self):
        self.fault(kind="close_on_accept", server="member", connections=1)
        self.assertTrue(self.client("member").at_eof())
        client = self.online("member")
        self.assertGreaterEqual(self.sim.drop_connections("member"), 1)
        self.assertTrue(client.at_eof())

    def test_refused_port(self):
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", self.ready["closed_port"]), timeout=5)

    # --- TLS ----------------------------------------------------------------

    def test_tls_servers_verify_against_the_run_ca(self):
        for server in ("info", "member"):
            with self.subTest(server):
                client = self.online(server, tls=True)
                self.assertEqual(client.call(ECHO_API, '{"t":1}')[1], '{"t":1}')
                self.assertEqual(client.sock.version() in ("TLSv1.2", "TLSv1.3"), True)
        self.online("info", tls=True).close()
        support.FramedClient(self.ready["info_tls_port"], tls=True, ca_file=self.ready["ca_file"],
                             server_hostname="localhost").close()

    def test_tls_certificate_faults(self):
        for kind in ("wrong_host_cert", "untrusted_cert"):
            with self.subTest(kind):
                self.fault(kind=kind, server="info", connections=1)
                self.online("info")  # a plain connection leaves the certificate fault alone
                with self.assertRaises(ssl.SSLCertVerificationError):
                    self.client("info", tls=True)
                self.wait_event(type="tls_failed", certificate=kind)

    def test_tls_client_certificate_required(self):
        self.fault(kind="client_cert_require", server="info", connections=1)
        try:
            client = self.client("info", tls=True)
            client.handshake()
        except (ssl.SSLError, ConnectionError, OSError):
            pass
        else:
            self.fail("a client without a certificate got through")
        self.wait_event(type="tls_failed", certificate="client_cert_require")


if __name__ == "__main__":
    unittest.main()
