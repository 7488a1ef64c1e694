"""Server information over telegram 101 and REST /v3/getInfo."""

import http.client
import json
import ssl
import unittest

import support

TELEGRAM_BODY = {"pid": "ZEP", "app_key": "com.vornel.qxzep", "app_ver": "6", "platform": "WINDOWS",
                 "device": "PC", "hid": "001A2B3C4D5E", "platform_os": "Windows 10",
                 "conn_type": "WIFI", "t": "20261214101500123"}
REST_BODY = {k: v for k, v in TELEGRAM_BODY.items() if k != "t"}


class ServerInfoTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()
        cls.control = support.ControlClient(cls.ready["control_port"])

    @classmethod
    def tearDownClass(cls):
        cls.control.close()
        super().tearDownClass()

    def telegram(self, body, tls=False):
        port = self.ready["info_tls_port"] if tls else self.ready["info_port"]
        with support.FramedClient(port, tls=tls, ca_file=self.ready["ca_file"]) as client:
            client.handshake()
            _, text = client.call(101, json.dumps(body), ver=5)
        return json.loads(text)

    def rest(self, body):
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"], timeout=10,
                                           context=context)
        self.addCleanup(conn.close)
        conn.request("POST", "/v3/getInfo", body=json.dumps(body),
                     headers={"Content-Type": "application/json"})
        response = conn.getresponse()
        return response.status, json.loads(response.read())

    def test_telegram_lists_the_listeners_of_its_own_kind(self):
        for tls, info, member in ((False, "info_port", "member_port"),
                                  (True, "info_tls_port", "member_tls_port")):
            with self.subTest(tls=tls):
                reply = self.telegram(TELEGRAM_BODY, tls=tls)
                self.assertEqual(reply["code"], "00000")
                self.assertEqual(reply["wnz"], [{"ip": "127.0.0.1:%d" % self.ready[info], "sl": "3"}])
                self.assertEqual(reply["kelto"], ["127.0.0.1:%d" % self.ready[member]])
                self.assertEqual(reply["tf"][0]["ip"], self.ready["rest_base"])
                self.assertIsInstance(reply["trade"][0]["ip"], str)  # the telegram's shape
                self.assertIn("news", reply)
                self.assertNotIn("disclaimer", reply)

    def test_rest_reply_has_its_own_shape_and_tls_listeners(self):
        status, reply = self.rest(REST_BODY)
        self.assertEqual(status, 200)
        self.assertEqual(reply["wnz"][0]["ip"], "127.0.0.1:%d" % self.ready["info_tls_port"])
        self.assertIsInstance(reply["trade"][0]["ip"], list)
        self.assertIn("%", reply["disclaimer"]["content"])  # URL-encoded
        self.assertTrue(all(entry["ip"].startswith("https://") for entry in reply["tf"]))

    def test_exception_server_named_in_both_replies_serves_the_crash_paths(self):
        _, rest = self.rest(REST_BODY)
        bases = {rest["ex"][0], self.telegram(TELEGRAM_BODY, tls=True)["ex"][0]}
        self.assertEqual(len(bases), 1)
        base = bases.pop()
        self.assertTrue(base.startswith("https://127.0.0.1:%d" % self.ready["https_port"]))
        prefix = base[len("https://127.0.0.1:%d" % self.ready["https_port"]):]
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        for path in ("/exception", "/feedback", "/upload"):
            with self.subTest(path):
                conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"],
                                                   timeout=10, context=context)
                self.addCleanup(conn.close)
                conn.request("POST", prefix + path, body=b"id=ZEP",
                             headers={"Content-Type": "application/x-www-form-urlencoded"})
                response = conn.getresponse()
                self.assertEqual(response.status, 200)
                self.assertIn(json.loads(response.read())["code"], ("0000", "9001"))

    def test_switches_and_reset(self):
        self.assertTrue(self.control("server_info", code="80001", enforce="Y")["ok"])
        self.assertEqual(self.telegram(TELEGRAM_BODY)["code"], "80001")
        self.assertTrue(self.control("server_info", code="00000", omit=["wnz"], listeners="plain")["ok"])
        _, reply = self.rest(REST_BODY)
        self.assertNotIn("wnz", reply)
        self.assertEqual(reply["app"]["enforce"], "Y")
        self.assertEqual(reply["kelto"], ["127.0.0.1:%d" % self.ready["member_port"]])
        self.assertFalse(self.control("server_info", listeners="udp")["ok"])
        self.assertTrue(self.control("reset")["ok"])
        self.assertIn("wnz", self.telegram(TELEGRAM_BODY))

    def test_incomplete_requests_are_refused(self):
        body = dict(TELEGRAM_BODY)
        del body["hid"]
        self.assertEqual(self.telegram(body)["code"], "90001")
        status, reply = self.rest({"pid": "ZEP"})
        self.assertEqual(status, 400)
        self.assertEqual(reply["code"], "90001")


if __name__ == "__main__":
    unittest.main()
