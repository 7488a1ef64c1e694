"""REST routes, downloads and HTTP faults over HTTPS."""

import gzip
import http.client
import json
import os
import shutil
import socket
import ssl
import tempfile
import threading
import time
import unittest

import support
from opsim.faults import MAX_MS, FaultSpecError
from opsim.https_server import HttpReply, json_route


class HttpsServerTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = tempfile.mkdtemp(prefix="lumora-sim-files-")
        with open(os.path.join(cls.files, "a b.txt"), "wb") as handle:
            handle.write("內容 content".encode("utf-8"))
        os.mkdir(os.path.join(cls.files, "sub"))
        with open(os.path.join(cls.files, "sub", "Tree.dat"), "wb") as handle:
            handle.write(b"\x00\x01\x02")
        os.utime(os.path.join(cls.files, "a b.txt"), (1700000000, 1700000000))
        with open(os.path.join(os.path.dirname(cls.files), "lumora-sim-secret.txt"), "w") as handle:
            handle.write("secret")
        cls.start_sim(files_dir=cls.files)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.files, ignore_errors=True)
        os.remove(os.path.join(os.path.dirname(cls.files), "lumora-sim-secret.txt"))

    def connection(self, host="127.0.0.1", timeout=10):
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection(host, self.ready["https_port"], timeout=timeout,
                                           context=context)
        self.addCleanup(conn.close)
        return conn

    def request(self, method, path, body=None, headers=None):
        conn = self.connection()
        conn.request(method, path, body=body, headers=headers or {})
        response = conn.getresponse()
        return response.status, dict(response.getheaders()), response.read()

    def test_json_route(self):
        self.sim.routes["/v3/getInfo"] = json_route(lambda request: {"code": "00000",
                                                                      "got": request["pid"]})
        self.addCleanup(self.sim.routes.routes.pop, "/v3/getInfo")
        status, headers, body = self.request("POST", "/v3/getInfo", body='{"pid":"ZEP"}')
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body), {"code": "00000", "got": "ZEP"})
        self.assertIn("application/json", headers["Content-Type"])

    def test_unknown_route_and_canned_route(self):
        status, _, body = self.request("POST", "/v9/getNothing", body="{}")
        self.assertEqual(status, 404)
        self.assertEqual(json.loads(body)["code"], "99999")
        self.sim.routes.set_canned("/v9/getNothing", HttpReply(body=b'{"code":"80009"}'))
        status, _, body = self.request("POST", "//v9//getNothing", body="{}")
        self.assertEqual((status, body), (200, b'{"code":"80009"}'))

    def test_requests_are_recorded_as_sent(self):
        self.request("POST", "/sim/echo?x=1", body="a=x%20y&b=1&",
                     headers={"Content-Type": "application/x-www-form-urlencoded; charset=utf-8",
                              "Expect": ""})
        event = self.wait_event(type="http", path="/sim/echo")
        self.assertEqual(event["body"], "a=x%20y&b=1&")
        self.assertEqual(event["raw_path"], "/sim/echo?x=1")
        self.assertEqual(event["headers"]["content-type"],
                         "application/x-www-form-urlencoded; charset=utf-8")

    def test_echo_chunked_body(self):
        conn = self.connection()
        conn.request("POST", "/sim/echo", body=iter([b"ab", b"cd"]), encode_chunked=True,
                     headers={"Content-Type": "text/plain"})
        response = conn.getresponse()
        self.assertEqual(response.read(), b"abcd")

    def test_keep_alive_serves_several_requests_on_one_connection(self):
        conn = self.connection()
        for _ in range(2):
            conn.request("POST", "/sim/echo", body="x")
            self.assertEqual(conn.getresponse().read(), b"x")
        connects = self.sim.runtime.events.list(where={"type": "connect", "server": "https"})
        self.assertEqual(len(connects), 1)

    def test_downloads(self):
        status, headers, body = self.request("GET", "/files/a%20b.txt")
        self.assertEqual((status, body), (200, "內容 content".encode("utf-8")))
        self.assertEqual(headers["Last-Modified"], "Tue, 14 Nov 2023 22:13:20 GMT")
        status, headers, body = self.request("HEAD", "/files/sub/Tree.dat")
        self.assertEqual((status, headers["Content-Length"], body), (200, "3", b""))
        for path in ("/files/missing.txt", "/files/../lumora-sim-secret.txt",
                     "/files/%2e%2e/lumora-sim-secret.txt", "/files/sub/../../lumora-sim-secret.txt",
                     "/files/"):
            with self.subTest(path):
                self.assertEqual(self.request("GET", path)[0], 404)

    def test_status_faults(self):
        self.fault(kind="status", server="https", path="/sim/echo", status=503, times=2)
        self.fault(kind="status", server="https", path="/files/a b.txt", status=404, body="gone")
        self.assertEqual(self.request("POST", "/sim/echo", body="1")[0], 503)
        self.assertEqual(self.request("POST", "/sim/echo", body="2")[0], 503)
        self.assertEqual(self.request("POST", "/sim/echo", body="3")[:3:2], (200, b"3"))
        self.assertEqual(self.request("GET", "/files/a%20b.txt")[::2], (404, b"gone"))
        self.fault(kind="status", server="https", status=500)
        self.assertEqual(self.request("POST", "/anything", body="")[0], 500)

    def test_close_delay_and_no_reply(self):
        self.fault(kind="close", server="https", path="/sim/echo")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError)):
            self.request("POST", "/sim/echo", body="x")

        self.fault(kind="delay", server="https", path="/sim/echo", ms=150)
        start = time.monotonic()
        self.assertEqual(self.request("POST", "/sim/echo", body="y")[2], b"y")
        self.assertGreaterEqual(support.elapsed_since(start), 0.14)

        self.fault(kind="no_reply", server="https", path="/sim/echo")
        conn = self.connection()
        conn.connect()
        conn.sock.settimeout(0.2)
        conn.request("POST", "/sim/echo", body="z")
        with self.assertRaises(socket.timeout):
            conn.getresponse()
        # A client that gives up a held request is recorded.
        conn.close()
        event = self.wait_event(type="http_gone", path="/sim/echo")
        self.assertEqual(event["server"], "https")

    def held_request(self, path, body):
        """Sends the request on a thread of its own; the thread and where
        its answer goes."""
        answer = []

        def send():
            answer.append(self.request("POST", path, body=body))

        thread = threading.Thread(target=send, daemon=True)
        thread.start()
        self.addCleanup(thread.join, 10)
        return thread, answer

    def test_hold_until_released(self):
        control = support.ControlClient(self.ready["control_port"])
        self.addCleanup(control.close)
        fault_id = control("fault", kind="hold", server="https", path="/sim/echo")["fault_id"]
        thread, answer = self.held_request("/sim/echo", "first")
        held = self.wait_event(type="held", path="/sim/echo")
        self.assertEqual(held["fault_id"], fault_id)
        # Meanwhile another request is answered at once: the fault was used.
        self.assertEqual(self.request("POST", "/sim/echo", body="second")[2], b"second")
        self.assertTrue(thread.is_alive())
        self.assertEqual(answer, [])
        self.assertEqual(control("release"), {"ok": True, "released": 1})
        thread.join(10)
        self.assertEqual(answer[0][::2], (200, b"first"))
        released = self.wait_event(type="released", path="/sim/echo")
        self.assertEqual((released["by"], released["conn"]), ("command", held["conn"]))
        events = [(e["type"], e.get("body")) for e in self.sim.runtime.events.list()
                  if e["type"] in ("http", "held", "released")]
        self.assertEqual(events, [("http", "first"), ("held", None), ("http", "second"),
                                  ("released", None)])
        self.assertEqual(control("release")["released"], 0)
        self.assertFalse(control("release", fault_id="1")["ok"])

    def test_a_released_hold_lets_its_later_requests_through(self):
        control = support.ControlClient(self.ready["control_port"])
        self.addCleanup(control.close)
        fault_id = control("fault", kind="hold", server="https", path="/sim/echo", times=2)["fault_id"]
        self.assertEqual(control("release", fault_id=fault_id)["released"], 0)
        for body in (b"a", b"b"):
            self.assertEqual(self.request("POST", "/sim/echo", body=body)[2], body)
        self.assertEqual([e["by"] for e in self.sim.runtime.events.list(where={"type": "released"})],
                         ["command", "command"])

    def test_a_hold_ends_at_its_time_and_on_reset(self):
        self.fault(kind="hold", server="https", path="/sim/echo", ms=100)
        start = time.monotonic()
        self.assertEqual(self.request("POST", "/sim/echo", body="late")[2], b"late")
        self.assertGreaterEqual(support.elapsed_since(start), 0.09)
        self.assertEqual(self.wait_event(type="released")["by"], "time")

        self.fault(kind="hold", server="https", path="/sim/echo")
        thread, answer = self.held_request("/sim/echo", "kept")
        self.wait_event(type="held", path="/sim/echo")
        self.sim.reset()
        thread.join(10)
        self.assertEqual(answer[0][2], b"kept")
        with self.assertRaises(FaultSpecError):
            self.fault(kind="hold", server="https", ms=MAX_MS + 1)

    def test_generic_delay_route(self):
        start = time.monotonic()
        status, _, body = self.request("GET", "/sim/delay?ms=100")
        self.assertGreaterEqual(support.elapsed_since(start), 0.09)
        self.assertEqual(json.loads(body), {"code": "00000", "delay_ms": 100})

    def test_certificates(self):
        self.assertEqual(self.request("POST", "/sim/echo", body="ok")[2], b"ok")
        conn = self.connection(host="localhost")
        conn.request("POST", "/sim/echo", body="by name")
        self.assertEqual(conn.getresponse().read(), b"by name")
        for kind in ("wrong_host_cert", "untrusted_cert"):
            with self.subTest(kind):
                self.fault(kind=kind, server="https", connections=1)
                with self.assertRaises(ssl.SSLCertVerificationError):
                    self.request("GET", "/files/a%20b.txt")
        self.fault(kind="close_on_accept", server="https", connections=1)
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError,
                                ssl.SSLError, OSError)):
            self.request("GET", "/files/a%20b.txt")
        self.assertEqual(self.request("GET", "/files/a%20b.txt")[0], 200)

    def test_revoked_certificate_is_refused_only_with_the_crl(self):
        self.fault(kind="revoked_cert", server="https", connections=1)
        self.assertEqual(self.request("POST", "/sim/echo", body="no crl")[2], b"no crl")
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        context.load_verify_locations(cafile=self.ready["crl_file"])
        context.verify_flags |= ssl.VERIFY_CRL_CHECK_CHAIN
        for kind, refused in (("revoked_cert", True), (None, False)):
            with self.subTest(kind):
                if kind:
                    self.fault(kind=kind, server="https", connections=1)
                conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"],
                                                   timeout=10, context=context)
                self.addCleanup(conn.close)
                if refused:
                    with self.assertRaises(ssl.SSLCertVerificationError):
                        conn.request("GET", "/files/a%20b.txt")
                else:
                    conn.request("GET", "/files/a%20b.txt")
                    self.assertEqual(conn.getresponse().status, 200)

    def test_redirect_to_the_plain_listener(self):
        self.fault(kind="redirect", server="https", path="/sim/echo")
        status, headers, _ = self.request("POST", "/sim/echo?a=1", body="secret")
        self.assertEqual(status, 307)
        location = "http://127.0.0.1:%d/sim/echo?a=1" % self.ready["http_port"]
        self.assertEqual(headers["Location"], location)
        conn = http.client.HTTPConnection("127.0.0.1", self.ready["http_port"], timeout=10)
        self.addCleanup(conn.close)
        conn.request("POST", "/sim/echo?a=1", body="in clear")
        self.assertEqual(conn.getresponse().read(), b"in clear")
        event = self.wait_event(type="http", server="http", path="/sim/echo")
        self.assertEqual(event["body"], "in clear")

        self.fault(kind="redirect", server="https", status=302, location="https://elsewhere/x")
        status, headers, _ = self.request("GET", "/files/a%20b.txt")
        self.assertEqual((status, headers["Location"]), (302, "https://elsewhere/x"))

    def test_gzip_bomb(self):
        self.fault(kind="gzip_bomb", server="https", path="/sim/echo", inflated=8 * 1024 * 1024)
        status, headers, body = self.request("POST", "/sim/echo", body="x")
        self.assertEqual((status, headers["Content-Encoding"]), (200, "gzip"))
        self.assertLess(len(body), 64 * 1024)
        self.assertEqual(gzip.decompress(body), bytes(8 * 1024 * 1024))


if __name__ == "__main__":
    unittest.main()
