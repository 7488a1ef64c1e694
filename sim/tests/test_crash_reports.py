"""The exception server: form posts and the multipart dump upload."""

import hashlib
import http.client
import json
import ssl
import unittest

import support

DUMP = b"MDMP" + bytes(range(256)) * 4


def multipart(fields, file_name=None, data=b""):
    boundary = "----lumoraTestBoundary"
    parts = []
    for name, value in fields.items():
        parts.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n"
                      % (boundary, name, value)).encode("utf-8"))
    if file_name is not None:
        parts.append(("--%s\r\nContent-Disposition: form-data; name=\"uploadfile\"; "
                      "filename=\"%s\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                      % (boundary, file_name)).encode("utf-8") + data + b"\r\n")
    parts.append(("--%s--\r\n" % boundary).encode("utf-8"))
    return b"".join(parts), "multipart/form-data; boundary=" + boundary


class CrashReportsTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def post(self, path, body, content_type):
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"], timeout=10,
                                           context=context)
        self.addCleanup(conn.close)
        conn.request("POST", path, body=body, headers={"Content-Type": content_type})
        response = conn.getresponse()
        return response.status, json.loads(response.read())

    def test_upload_with_matching_md5_is_accepted(self):
        md5 = hashlib.md5(DUMP).hexdigest()
        body, kind = multipart({"MD5": md5.upper(), "id": "ZEP", "st": "LoginID: a\n\nErrorCode: 0xb"},
                               "20261214_101530.dmp", DUMP)
        status, reply = self.post("/upload", body, kind)
        self.assertEqual((status, reply["code"]), (200, "0000"))
        kept = self.sim.crash_reports.uploads[-1]
        self.assertEqual(kept["file_md5"], md5)
        self.assertEqual(kept["file_size"], str(len(DUMP)))
        self.assertEqual(kept["st"], "LoginID: a\n\nErrorCode: 0xb")

    def test_upload_without_file_or_with_other_md5_is_refused(self):
        for body, kind in [multipart({"MD5": "0" * 32}, "x.dmp", DUMP), multipart({"MD5": "0" * 32})]:
            with self.subTest():
                status, reply = self.post("/upload", body, kind)
                self.assertEqual((status, reply["code"]), (200, "9001"))

    def test_forms_are_decoded(self):
        form = "id=ZEP&st=LoginID%3A%20a%0A%0AErrorCode&os=Linux%20%26%20more"
        status, reply = self.post("/exception", form.encode(), "application/x-www-form-urlencoded")
        self.assertEqual((status, reply["code"]), (200, "0000"))
        self.assertEqual(self.sim.crash_reports.exceptions[-1],
                         {"id": "ZEP", "st": "LoginID: a\n\nErrorCode", "os": "Linux & more"})
        self.post("/feedback", b"MD5=abc&feedback=it%20froze", "application/x-www-form-urlencoded")
        self.assertEqual(self.sim.crash_reports.feedback[-1], {"MD5": "abc", "feedback": "it froze"})


if __name__ == "__main__":
    unittest.main()
