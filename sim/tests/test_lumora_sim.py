"""The command-line simulator: ready line, control channel and life time."""

import http.client
import json
import os
import select
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest

import support

SCRIPT = os.path.join(support.SIM_DIR, "lumora_sim.py")
START_TIMEOUT_S = 30


def start(*args):
    process = subprocess.Popen([sys.executable if sys.executable else "/usr/bin/python3",
                                SCRIPT, *args],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    ready, _, _ = select.select([process.stdout], [], [], START_TIMEOUT_S)
    if not ready:
        process.kill()
        raise AssertionError("no ready line")
    line = process.stdout.readline()
    return process, json.loads(line)


def wait_exit(process, timeout_s=15):
    try:
        return process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise


class CommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="lumora-sim-cli-")
        settings = os.path.join(cls.work.name, "SystemSetting.ini")
        with open(settings, "w") as handle:
            handle.write("[RZBTCP]\nMAGIC=01020304\n")
        files = os.path.join(cls.work.name, "files")
        os.mkdir(files)
        with open(os.path.join(files, "f.txt"), "w") as handle:
            handle.write("file")
        cls.process, cls.ready = start(
            "--settings", settings, "--files", files,
            "--fault", '{"kind":"close_on_accept","server":"member","connections":1}')
        cls.control = support.ControlClient(cls.ready["control_port"])
        member = support.FramedClient(cls.ready["member_port"])
        cls.member_closed_at_once = member.at_eof()
        member.close()

    @classmethod
    def tearDownClass(cls):
        cls.control.close()
        if cls.process.poll() is None:
            cls.process.stdin.close()
            wait_exit(cls.process)
        cls.process.stdout.close()
        cls.process.stderr.close()
        cls.work.cleanup()

    def setUp(self):
        self.assertTrue(self.control("reset")["ok"])

    def test_ready_line(self):
        ports = [self.ready[name] for name in ("info_port", "info_tls_port", "member_port",
                                               "member_tls_port", "https_port", "control_port",
                                               "closed_port")]
        self.assertEqual(len(set(ports)), len(ports))
        self.assertTrue(all(isinstance(port, int) and port > 0 for port in ports))
        self.assertEqual(self.ready["host"], "127.0.0.1")
        self.assertEqual(self.ready["rest_base"], "https://127.0.0.1:%d" % self.ready["https_port"])
        self.assertEqual(self.ready["frame_magic"], "01020304")
        with open(self.ready["ca_file"]) as handle:
            self.assertIn("BEGIN CERTIFICATE", handle.read())
        self.assertEqual(self.control("info")["info_port"], self.ready["info_port"])

    def client(self, server="info"):
        client = support.FramedClient(self.ready[server + "_port"], magic=b"\x01\x02\x03\x04")
        self.addCleanup(client.close)
        return client

    def test_magic_from_the_settings_file(self):
        header, text = self.client().handshake()
        self.assertEqual(header[:4], b"\x01\x02\x03\x04")
        self.assertEqual(json.loads(text)["code"], "00000")

    def test_fault_from_the_command_line_and_from_control(self):
        self.assertTrue(self.member_closed_at_once)
        reply = self.control("fault", kind="close_on_accept", server="info", connections=1)
        self.assertTrue(reply["ok"])
        self.assertEqual(self.control("faults")["faults"][0]["fault_id"], reply["fault_id"])
        self.assertTrue(self.client().at_eof())

    def test_events_mark_and_wait(self):
        mark = self.control("mark")["seq"]
        socket.create_connection(("127.0.0.1", self.ready["info_port"]), timeout=5).close()
        reply = self.control("wait", where={"type": "connect", "server": "info"}, since=mark,
                             timeout_ms=10000)
        self.assertTrue(reply["ok"], reply)
        conn = reply["event"]["conn"]
        reply = self.control("wait", where={"type": "close", "conn": conn}, since=mark,
                             timeout_ms=10000)
        self.assertEqual(reply["event"]["reason"], "peer closed")
        events = self.control("events", since=mark, where={"conn": conn})["events"]
        self.assertEqual([e["type"] for e in events], ["connect", "close"])
        reply = self.control("wait", where={"type": "never"}, since=mark, timeout_ms=100)
        self.assertEqual(reply, {"ok": False, "error": "timeout"})

    def test_canned_telegram_and_route(self):
        self.assertTrue(self.control("telegram", server="member", api=104,
                                     reply={"code": "00000", "x": 1})["ok"])
        client = self.client("member")
        client.handshake()
        self.assertEqual(json.loads(client.call(104, "{}")[1]), {"code": "00000", "x": 1})

        self.assertTrue(self.control("route", path="/v2/login", status=500,
                                     json={"code": "90085"})["ok"])
        context = ssl.create_default_context(cafile=self.ready["ca_file"])
        conn = http.client.HTTPSConnection("127.0.0.1", self.ready["https_port"], timeout=10,
                                           context=context)
        self.addCleanup(conn.close)
        conn.request("POST", "/v2/login", body="{}")
        response = conn.getresponse()
        self.assertEqual((response.status, json.loads(response.read())), (500, {"code": "90085"}))
        conn.request("GET", "/files/f.txt")
        self.assertEqual(conn.getresponse().read(), b"file")

    def test_bad_commands(self):
        for command, error in (({"cmd": "nope"}, "unknown command"),
                               ({"cmd": "fault", "kind": "bogus"}, "unknown fault kind"),
                               ({"cmd": "fault", "kind": "status", "server": "info"},
                                "unknown fault kind"),
                               ({"cmd": "fault", "kind": "delay", "ms": -1}, "ms must be"),
                               ({"cmd": "fault", "kind": "wrong_magic", "magic": "8802"},
                                "magic is 4 bytes"),
                               ({"cmd": "telegram", "server": "x", "api": 1, "reply": {}},
                                "server must be")):
            with self.subTest(command):
                reply = self.control(**command)
                self.assertFalse(reply["ok"])
                self.assertIn(error, reply["error"])
        self.control.sock.sendall(b"not json\n")
        self.assertEqual(json.loads(self.control.reader.readline())["ok"], False)

    def test_drop(self):
        mark = self.control("mark")["seq"]
        client = self.client()
        client.handshake()
        self.assertTrue(self.control("wait", where={"type": "handshake"}, since=mark)["ok"])
        self.assertGreaterEqual(self.control("drop", server="info")["dropped"], 1)
        self.assertTrue(client.at_eof())


class LifetimeTest(unittest.TestCase):
    def test_stops_when_stdin_closes_and_removes_its_certificates(self):
        process, ready = start()
        process.stdin.close()
        self.assertEqual(wait_exit(process), 0)
        self.assertFalse(os.path.exists(ready["cert_dir"]))
        process.stdout.close()
        process.stderr.close()

    def test_stops_on_sigterm(self):
        process, ready = start("--ignore-stdin")
        os.kill(process.pid, signal.SIGTERM)
        self.assertEqual(wait_exit(process), 0)
        process.stdin.close()
        process.stdout.close()
        process.stderr.close()


if __name__ == "__main__":
    unittest.main()
