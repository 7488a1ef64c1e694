"""Frame headers and channel keys against the protocol's own examples."""

import struct
import unittest

import support  # noqa: F401  (puts the simulator on the path)
from opsim import channel_cipher, wire


class RequestHeaderTest(unittest.TestCase):
    EXAMPLE = bytes.fromhex("88025252" "00000007" "00" "03" "00000398" "0001" "00000020")

    def test_example_request_packs_byte_for_byte(self):
        header = wire.RequestHeader(id=7, flag=3, api=920, ver=1, length=32)
        self.assertEqual(header.pack(), self.EXAMPLE)

    def test_example_request_parses(self):
        header = wire.RequestHeader.parse(self.EXAMPLE)
        self.assertEqual((header.id, header.reserved, header.flag, header.api, header.ver,
                          header.length), (7, 0, 3, 920, 1, 32))

    def test_handshake_header(self):
        header = wire.RequestHeader(id=0, flag=0, api=1, ver=2, length=5)
        self.assertEqual(header.pack().hex(), "88025252" "00000000" "00" "00" "00000001"
                                              "0002" "00000005")

    def test_rejects_wrong_magic_and_size(self):
        with self.assertRaises(wire.FrameError):
            wire.RequestHeader.parse(b"\x00" * 4 + self.EXAMPLE[4:])
        with self.assertRaises(wire.FrameError):
            wire.RequestHeader.parse(self.EXAMPLE[:19])

    def test_configured_magic(self):
        other = b"\x01\x02\x03\x04"
        data = wire.RequestHeader(id=1, flag=0, api=1, ver=2, length=0, magic=other).pack()
        self.assertEqual(wire.RequestHeader.parse(data, magic=other).api, 1)
        with self.assertRaises(wire.FrameError):
            wire.RequestHeader.parse(data)


class ReplyHeaderTest(unittest.TestCase):
    def test_reply_layout(self):
        data = wire.ReplyHeader(id=7, flag=3, length=0x1234).pack()
        self.assertEqual(len(data), 14)
        self.assertEqual(data[:4], bytes.fromhex("88025252"))
        self.assertEqual(data[9], 3)
        self.assertEqual(struct.unpack(">I", data[10:14])[0], 0x1234)
        self.assertEqual(wire.ReplyHeader.parse(data).id, 7)


class SessionKeyTest(unittest.TestCase):
    IDENTITY = ("ZEP", "6", "Windows 10")
    APP = "com.vornel.qxzep"

    def key(self, times):
        pid, ver, os_text = self.IDENTITY
        return channel_cipher.make_session_key(pid, ver, os_text, times, self.APP)

    def test_time_ending_in_zero_gives_plain_md5(self):
        # md5("ZEP@6@Windows 10@20240102030400@com.vornel.qxzep")
        self.assertEqual(self.key("20240102030400"), "ed590d06c7defd3950b2395ca9eef27d")

    def test_time_ending_in_nine_swaps_nine_characters(self):
        # md5 220493a6a21f1a24787971ccf2a7d5c9, first and last nine swapped
        self.assertEqual(self.key("20240102030409"), "cf2a7d5c921f1a24787971c220493a6a")

    def test_bad_inputs(self):
        for times in ("2024010203040", "202401020304000", "2024010203040a"):
            with self.subTest(times=times), self.assertRaises(channel_cipher.KeyInputError):
                self.key(times)
        with self.assertRaises(channel_cipher.KeyInputError):
            channel_cipher.make_session_key("ZEP", "6", "", "20240102030400", self.APP)

    def test_behavior_key(self):
        key = channel_cipher.make_behavior_key("MEM1", "ZEP", self.APP, "6", "001A2B3C4D5E",
                                               "20240102030402")
        self.assertEqual(key.hex(),
                         "cf02cac7cbf932b3274d3fcd424c6823ff9bea786d3a2ddccd773f44aabab96f")
        with self.assertRaises(channel_cipher.KeyInputError):
            channel_cipher.make_behavior_key("MEM1", "ZEP", self.APP, "6", "", "20240102030402")


class CipherTest(unittest.TestCase):
    def test_ecb_known_answer_and_padding(self):
        # FIPS-197 AES-256 example block, then one whole padding block.
        key = bytes(range(32))
        out = channel_cipher.aes_ecb_encrypt(key, bytes.fromhex("00112233445566778899aabbccddeeff"))
        self.assertEqual(len(out), 32)
        self.assertEqual(out[:16].hex(), "8ea2b7ca516745bfeafc49904b496089")

    def test_ecb_round_trip_and_refusals(self):
        key = "0123456789abcdef0123456789abcdef"
        text = '{"code":"00000","名稱":"測試"}'.encode("utf-8")
        self.assertEqual(channel_cipher.aes_ecb_decrypt(key, channel_cipher.aes_ecb_encrypt(key, text)),
                         text)
        with self.assertRaises(channel_cipher.CipherError):
            channel_cipher.aes_ecb_encrypt(key, b"")
        with self.assertRaises(channel_cipher.CipherError):
            channel_cipher.aes_ecb_decrypt(key, b"x" * 15)

    def test_gcm_layout_and_tamper(self):
        key = bytes(range(32))
        one = channel_cipher.aes_gcm_encrypt(key, b"hello")
        two = channel_cipher.aes_gcm_encrypt(key, b"hello")
        self.assertEqual(len(one), 5 + 28)
        self.assertNotEqual(one, two)
        self.assertEqual(channel_cipher.aes_gcm_decrypt(key, one), b"hello")
        tampered = one[:-1] + bytes([one[-1] ^ 1])
        with self.assertRaisesRegex(channel_cipher.CipherError, "Final decryption step failed"):
            channel_cipher.aes_gcm_decrypt(key, tampered)
        with self.assertRaisesRegex(channel_cipher.CipherError, "Ciphertext too short"):
            channel_cipher.aes_gcm_decrypt(key, b"x" * 27)


if __name__ == "__main__":
    unittest.main()
