"""The behaviour-analysis server: sign-in with the channel proof, encrypted
session messages under the identifiers the sign-in gave, refusals and the
control command's faults."""

import base64
import json
import socket
import unittest

import support
from opsim import behavior_server, channel_cipher

SIGN_IN = {"app": "com.vornel.qxzep", "hid": "001A2B3C4D5E", "mem": "M001", "pid": "ZEP",
           "times": "20261214093001", "vc": "6"}


def key():
    return channel_cipher.make_behavior_key(SIGN_IN["mem"], SIGN_IN["pid"], SIGN_IN["app"], SIGN_IN["vc"],
                                            SIGN_IN["hid"], SIGN_IN["times"])


class BehaviorServerTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def exchange(self, kind, flag, api, body, id_a=bytes(7), id_b=bytes(16)):
        with socket.create_connection(("127.0.0.1", self.ready["ba_port"]), timeout=10) as sock:
            sock.sendall(behavior_server.make_header(kind, flag, api, id_a, id_b, len(body)) + body)
            data = b""
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                data += chunk
        if not data:
            return None, None
        header = data[:43]
        return header, json.loads(data[43:43 + int.from_bytes(header[39:43], "big")])

    def sign_in(self, proof=behavior_server.PROOF_TEXT):
        body = dict(SIGN_IN, valid=base64.b64encode(channel_cipher.aes_gcm_encrypt(key(), proof)).decode())
        return self.exchange(1, 0, 1101, json.dumps(body).encode())

    def test_sign_in_then_session_message(self):
        header, reply = self.sign_in()
        self.assertEqual(reply["code"], "00000")
        session_key = reply["detail"]["sessionKey"]
        message = json.dumps({"session_key": session_key, "session_type": "session_b", "log": {}}).encode()
        _, answer = self.exchange(2, 1, 1201, channel_cipher.aes_gcm_encrypt(key(), message),
                                  header[16:23], header[23:39])
        self.assertEqual(answer["code"], "00000")
        self.assertEqual(self.wait_event(type="ba_message")["session_type"], "session_b")
        # Without the identifiers the session is unknown.
        _, refused = self.exchange(2, 1, 1201, channel_cipher.aes_gcm_encrypt(key(), message))
        self.assertEqual(refused["code"], "90002")

    def test_bad_proof_and_faults(self):
        self.assertEqual(self.sign_in(b"XX")[1]["code"], "90002")
        self.sim.behavior_state.configure({"reject_auth": 1, "drop": 1})
        self.assertEqual(self.sign_in(), (None, None))
        self.assertEqual(self.sign_in()[1]["code"], "90003")
        self.assertEqual(self.sign_in()[1]["code"], "00000")


if __name__ == "__main__":
    unittest.main()
