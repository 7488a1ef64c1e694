"""The data services of the start-up stages and the download files."""

import http.client
import json
import ssl
import unittest

import support


class StageDataTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()
        cls.control = support.ControlClient(cls.ready["control_port"])

    @classmethod
    def tearDownClass(cls):
        cls.control.close()
        super().tearDownClass()

    def setUp(self):
        self.assertTrue(self.control("reset")["ok"])

    def telegram(self, api, body, ver=1):
        with support.FramedClient(self.ready["info_port"]) as client:
            client.handshake()
            _, text = client.call(api, json.dumps(body), ver=ver)
        return json.loads(text)

    def request(self, method, path, body=None):
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"], timeout=10,
                                           context=context)
        self.addCleanup(conn.close)
        conn.request(method, path, body=None if body is None else json.dumps(body),
                     headers={"Content-Type": "application/json"})
        response = conn.getresponse()
        return response, response.read()

    def test_versioned_services_answer_unchanged_for_the_held_version(self):
        for api, path, member in ((203, "/v1/getFileList", "file_ver"), (207, "/v1/getTree", "tree_ver"),
                                  (206, "/v1/getAlert", "ver")):
            with self.subTest(api=api):
                first = self.telegram(api, {"pid": "ZEP", member: "0"})
                self.assertEqual(first["code"], "00000")
                self.assertEqual(self.telegram(api, {"pid": "ZEP", member: first["ver"]})["code"], "80009")
                response, body = self.request("POST", path, {"pid": "ZEP", member: "0"})
                self.assertEqual(response.status, 200)
                self.assertEqual(json.loads(body)["ver"], first["ver"])

    def test_jump_points_differ_by_kind(self):
        _, body = self.request("POST", "/v2/getJumpPoint", {"pid": "ZEP", "type": "F", "ver": "0"})
        futures = json.loads(body)
        self.assertEqual(futures["data"][0]["rule"][0]["u"], "1")
        self.assertTrue(self.control("stage", service="jump_point", kind="O", code="80001")["ok"])
        self.assertEqual(self.telegram(208, {"pid": "ZEP", "type": "O", "ver": "0"})["code"], "80001")
        self.assertEqual(self.telegram(208, {"pid": "ZEP", "ver": "0"})["code"], "00000")

    def test_switches_replace_replies_until_reset(self):
        self.assertTrue(self.control("stage", service="tree", set={"list": [{"fileName": "../x.tree"}]})["ok"])
        self.assertEqual(self.telegram(207, {"tree_ver": "0"})["list"], [{"fileName": "../x.tree"}])
        self.assertTrue(self.control("stage", service="announcement_list", reply={"code": "00000", "list": []})["ok"])
        self.assertEqual(self.telegram(228, {})["list"], [])
        self.assertFalse(self.control("stage", service="nothing")["ok"])
        self.assertTrue(self.control("reset")["ok"])
        self.assertEqual(len(self.telegram(207, {"tree_ver": "0"})["list"]), 2)

    def test_files_carry_their_own_time_status_and_cut(self):
        self.assertTrue(self.control("put_file", path="patch/x.bin", hex="00ff10", mtime=1600000000)["ok"])
        response, body = self.request("GET", "/files/patch/x.bin")
        self.assertEqual((response.status, body), (200, b"\x00\xff\x10"))
        self.assertEqual(response.getheader("Last-Modified"), "Sun, 13 Sep 2020 12:26:40 GMT")
        self.assertTrue(self.control("put_file", path="patch/x.bin", text="later", status=503)["ok"])
        self.assertEqual(self.request("GET", "/files/patch/x.bin")[0].status, 503)
        self.assertTrue(self.control("put_file", path="patch/x.bin", text="abcdef", cut_after=2)["ok"])
        with self.assertRaises(http.client.IncompleteRead) as cut:
            self.request("GET", "/files/patch/x.bin")
        self.assertEqual((cut.exception.partial, cut.exception.expected), (b"ab", 4))
        self.assertFalse(self.control("put_file", path="../x", text="")["ok"])
        self.assertTrue(self.control("remove_file", path="patch/x.bin")["removed"])
        self.assertEqual(self.request("GET", "/files/patch/x.bin")[0].status, 404)


if __name__ == "__main__":
    unittest.main()
