"""Settings shared with the shell: ini file, then command line, else default."""

import codecs
import os
import tempfile
import unittest

import support  # noqa: F401
from opsim.settings import SimSettings, parse_ini


class SettingsTest(unittest.TestCase):
    def write(self, data: bytes):
        handle = tempfile.NamedTemporaryFile(suffix=".ini", delete=False)
        handle.write(data)
        handle.close()
        self.addCleanup(os.remove, handle.name)
        return handle.name

    def test_defaults_when_the_file_is_absent(self):
        settings = SimSettings("/nonexistent/SystemSetting.ini")
        self.assertEqual(settings.frame_magic, bytes.fromhex("88025252"))
        self.assertEqual(settings.sources["frame_magic"], "default")

    def test_utf16_file_with_any_case_then_option_wins(self):
        text = "; comment\r\n[sys]\r\nGET_FILE_TIMEOUT=20000\r\n[rzbtcp]\r\nmagic = 01020304\r\n"
        path = self.write(codecs.BOM_UTF16_LE + text.encode("utf-16-le"))
        settings = SimSettings(path)
        self.assertEqual(settings.frame_magic, bytes.fromhex("01020304"))
        self.assertEqual(settings.sources["frame_magic"], "ini")
        settings = SimSettings(path, {"frame_magic": "0a0b0c0d"})
        self.assertEqual(settings.frame_magic, bytes.fromhex("0a0b0c0d"))

    def test_bad_value_is_refused(self):
        path = self.write(b"[RZBTCP]\nMAGIC=8802\n")
        with self.assertRaises(ValueError):
            SimSettings(path)

    def test_parse_ini_first_key_wins_and_quotes_go(self):
        sections = parse_ini('[A]\nk="v 1"\nK=v2\n[B]\nx\n')
        self.assertEqual(sections, {"a": {"k": "v 1"}, "b": {}})


if __name__ == "__main__":
    unittest.main()
