"""The usage-time report over REST and as member telegram 127."""

import http.client
import json
import ssl
import unittest

import support

PERIOD = {"mem": "M001", "vornel_token": "V00", "pid": "ZEP", "app_key": "com.vornel.qxzep",
          "app_ver": "6", "platform": "WINDOWS", "device": "PC", "hid": "001A2B3C4D5E",
          "mac": "001A2B3C4D5E", "device_mode": "desk-7", "app_ver_name": "1.0.0.20261214000001",
          "ua": "", "conn_type": "WIFI", "platform_os": "Linux", "ip": "10.0.0.7",
          "sdt": "2026-12-14 09:00:00", "edt": "2026-12-14 11:30:05"}


class UsageTimeTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def setUp(self):
        super().setUp()
        self.sim.usage_time.periods.clear()

    def post(self, body):
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"], timeout=10,
                                           context=context)
        self.addCleanup(conn.close)
        conn.request("POST", "/v1/useTimeLog", body=body,
                     headers={"Content-Type": "application/json"})
        response = conn.getresponse()
        return response.status, json.loads(response.read())

    def test_rest_report_is_kept(self):
        status, reply = self.post(json.dumps(PERIOD))
        self.assertEqual(status, 200)
        self.assertEqual(reply["code"], "00000")
        self.assertEqual(self.sim.usage_time.periods,
                         [{"mem": "M001", "sdt": PERIOD["sdt"], "edt": PERIOD["edt"]}])

    def test_bad_reports_are_refused(self):
        cases = ["not json", "[]", json.dumps(dict(PERIOD, sdt="")),
                 json.dumps(dict(PERIOD, edt="2026-12-14-11:30:05")),
                 json.dumps(dict(PERIOD, edt="2026-12-14 08:00:00")),
                 json.dumps({k: v for k, v in PERIOD.items() if k != "device_mode"}),
                 json.dumps(dict(PERIOD, hid="")),
                 json.dumps(dict(PERIOD, vornel_token="")),
                 json.dumps(dict(PERIOD, pid="XYZ")),
                 json.dumps(dict(PERIOD, ip="host")),
                 json.dumps(dict(PERIOD, ua=None))]
        for body in cases:
            with self.subTest(body=body):
                status, reply = self.post(body)
                self.assertEqual(status, 200)
                self.assertEqual(reply["code"], "90001")
        self.assertEqual(self.sim.usage_time.periods, [])

    def test_report_without_a_member_needs_no_token(self):
        status, reply = self.post(json.dumps(dict(PERIOD, mem="", vornel_token="")))
        self.assertEqual((status, reply["code"]), (200, "00000"))

    def test_status_fault_fails_the_report(self):
        self.fault(kind="status", server="https", path="/v1/useTimeLog", status=500)
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"], timeout=10,
                                           context=context)
        self.addCleanup(conn.close)
        conn.request("POST", "/v1/useTimeLog", body=json.dumps(PERIOD))
        self.assertEqual(conn.getresponse().status, 500)
        self.assertEqual(self.sim.usage_time.periods, [])

    def test_member_telegram_127(self):
        with support.FramedClient(self.ready["member_port"]) as client:
            client.handshake()
            _, text = client.call(127, json.dumps(PERIOD))
        self.assertEqual(json.loads(text)["code"], "00000")
        self.assertEqual(len(self.sim.usage_time.periods), 1)


if __name__ == "__main__":
    unittest.main()
