"""The plug-ins' telegrams on the information server: 168 stores a member's
main force list, 169 reads it back, the 9xx functions echo the request."""

import json
import unittest

import support

IDENTITY = {"device": "PC", "hid": "001A2B3C4D5E", "mem": "M001", "pid": "ZEP", "platform": "WINDOWS"}


class PluginTelegramsTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def call(self, api, body):
        with support.FramedClient(self.ready["info_port"]) as client:
            client.handshake()
            _, text = client.call(api, body if isinstance(body, str) else json.dumps(body))
        return json.loads(text)

    def test_list_is_kept_per_member(self):
        stored = self.call(168, dict(IDENTITY, list=["2330", "台積電"], times="20261214093000123"))
        self.assertEqual(stored["code"], "00000")
        self.assertEqual(self.call(169, dict(IDENTITY, times="00000000000000"))["list"], ["2330", "台積電"])
        self.assertEqual(self.call(169, dict(IDENTITY, mem="M002"))["list"], [])

    def test_bad_requests_are_refused(self):
        cases = [(168, dict(IDENTITY, list="2330")), (168, dict(IDENTITY, list=[1])), (168, IDENTITY),
                 (169, {"mem": "M001"}), (169, "not json"), (920, "not json")]
        for api, body in cases:
            with self.subTest(api=api, body=body):
                self.assertEqual(self.call(api, body)["code"], "90001")
        self.assertEqual(self.sim.main_force.lists, {})

    def test_pass_through_functions_echo_the_request(self):
        for api in (901, 906, 907, 908, 915, 916, 917, 918, 919, 920):
            with self.subTest(api=api):
                self.assertEqual(self.call(api, {"a": 1}), {"code": "00000", "api": api, "request": {"a": 1}})


if __name__ == "__main__":
    unittest.main()
