"""The usage-time report over REST and as member telegram 127."""

import http.client
import json
import ssl
import unittest

import support

PERIOD = {"mem": "M001", "pid": "ZEP", "sdt": "2026-12-14 09:00:00", "edt": "2026-12-14 11:30:05"}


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
                 json.dumps(dict(PERIOD, edt="2026-12-14 08:00:00"))]
        for body in cases:
            with self.subTest(body=body):
                status, reply = self.post(body)
                self.assertEqual(status, 200)
                self.assertEqual(reply["code"], "90001")
        self.assertEqual(self.sim.usage_time.periods, [])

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
