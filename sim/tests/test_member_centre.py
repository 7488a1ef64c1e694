"""The member centre's sign-in services, spoken to by hand."""

import base64
import hashlib
import json
import unittest

import support

IDENT = {"pid": "ZEP", "app_key": "com.vornel.qxzep", "app_ver": "6", "platform": "WINDOWS",
         "device": "PC", "hid": "001A2B3C4D5E4C4C4544"}


def upw(password):
    return base64.b64encode(hashlib.sha512(password.encode("cp950")).digest()).decode()


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


class MemberCentreTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def call(self, api, **members):
        with support.FramedClient(self.ready["member_port"]) as client:
            client.handshake()
            _, text = client.call(api, json.dumps(dict(IDENT, **members)))
        return json.loads(text)

    def control(self, **members):
        return self.sim.commands[members.pop("cmd")](members)

    def test_password_sign_in(self):
        cases = [("A123456789", "Secret#Pw12", "00000"), ("A123456789", "secret#pw12", "80101"),
                 ("Z000000000", "Secret#Pw12", "80101"), ("B223344556", "密碼測試99", "00000")]
        for account, password, code in cases:
            with self.subTest(account=account, password=password):
                reply = self.call(139, acc=account, upw=upw(password))
                self.assertEqual(reply["code"], code)
                if code == "00000":
                    self.assertEqual(len(reply["token"]), 32)
                    self.assertIn("mem", reply)

    def test_key_challenge_for_account_and_device(self):
        self.control(cmd="member", challenge=True)
        for first, follow_up, members in ((104, 138, {"uid": "A123456789", "acc": "A123456789"}),
                                          (140, 141, {"uid": "001A2B3C4D5E4C4C4544"})):
            with self.subTest(api=first):
                challenge = self.call(first, **members)
                self.assertEqual(challenge["code"], "90085")
                kid, ktime = challenge["kid"], challenge["ktime"]
                wrong = self.call(follow_up, kid=kid, ktime=ktime, ak="0" * 32, **members)
                self.assertEqual(wrong["code"], "80005")
                # A kid answers once: after the wrong answer it is gone.
                again = self.call(follow_up, kid=kid, ktime=ktime,
                                  ak=md5(kid + "|" + ktime + "|" + IDENT["hid"]), **members)
                self.assertEqual(again["code"], "80005")
                challenge = self.call(first, **members)
                kid, ktime = challenge["kid"], challenge["ktime"]
                right = self.call(follow_up, kid=kid, ktime=ktime,
                                  ak=md5(kid + "|" + ktime + "|" + IDENT["hid"]), **members)
                self.assertEqual(right["code"], "00000")

    def test_sms_code_is_good_once(self):
        self.assertEqual(self.call(102, mobile="0999999999")["code"], "80004")
        self.assertEqual(self.call(102, mobile="0912345678")["code"], "00000")
        code = self.control(cmd="member_otp", mobile="0912345678")["code"]
        self.assertEqual(len(code), 6)
        wrong = "000000" if code != "000000" else "111111"
        self.assertEqual(self.call(142, uid="0912345678", otp=wrong)["code"], "80003")
        self.assertEqual(self.call(142, uid="0912345678", otp=code)["code"], "00000")
        self.assertEqual(self.call(142, uid="0912345678", otp=code)["code"], "80003")

    def test_switches_and_reset(self):
        self.control(cmd="member", api=139, code="80009")
        self.control(cmd="member", api=104, omit=["token"])
        self.assertEqual(self.call(139, acc="A123456789", upw=upw("Secret#Pw12"))["code"], "80009")
        reply = self.call(104, uid="A123456789", acc="A123456789")
        self.assertEqual(reply["code"], "00000")
        self.assertNotIn("token", reply)
        self.sim.reset()
        self.assertEqual(self.call(139, acc="A123456789", upw=upw("Secret#Pw12"))["code"], "00000")

    def test_missing_identity_is_refused(self):
        with support.FramedClient(self.ready["member_port"]) as client:
            client.handshake()
            _, text = client.call(139, json.dumps({"acc": "A123456789"}))
        self.assertEqual(json.loads(text)["code"], "90001")


if __name__ == "__main__":
    unittest.main()
