"""The control channel: one JSON object per line in, one per line out.

Tests connect to the control port on 127.0.0.1 and send commands such as
    {"cmd":"fault","kind":"wrong_magic","server":"info","api":920}
and read one reply line: {"ok":true,...} or {"ok":false,"error":"..."}.
Commands are listed in sim/README.md.
"""

import json
import socket
import threading
from typing import Optional

from .events import MAX_WAIT_S
from .faults import FaultSpecError
from .https_server import HttpReply
from .listener import open_loopback_listener

MAX_LINE = 1024 * 1024
IDLE_TIMEOUT_S = 3600.0


class ControlError(ValueError):
    pass


class ControlServer:
    def __init__(self, sim):
        self.sim = sim
        self._listener: Optional[socket.socket] = None
        self._thread: Optional[threading.Thread] = None
        self._clients = set()
        self._lock = threading.Lock()

    @property
    def port(self) -> int:
        return self._listener.getsockname()[1]

    def start(self):
        listener = open_loopback_listener(16)
        self._listener = listener
        self._thread = threading.Thread(target=self._accept_loop, daemon=True, name="control")
        self._thread.start()

    def begin_stop(self):
        if self._listener is not None:
            self._listener.close()
        with self._lock:
            clients = list(self._clients)
        for client in clients:
            try:
                client.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def join(self, timeout_s=2.0):
        if self._thread is not None:
            self._thread.join(timeout=timeout_s)

    def _accept_loop(self):
        while not self.sim.runtime.stop.is_set():
            try:
                client, _address = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True,
                             name="control-client").start()

    def _serve(self, client: socket.socket):
        with self._lock:
            self._clients.add(client)
        client.settimeout(IDLE_TIMEOUT_S)
        reader = client.makefile("rb")
        try:
            while not self.sim.runtime.stop.is_set():
                line = reader.readline(MAX_LINE + 1)
                if not line:
                    return
                if len(line) > MAX_LINE:
                    self._send(client, {"ok": False, "error": "line too long"})
                    return
                if not line.strip():
                    continue
                self._send(client, self.execute_line(line))
        except OSError:
            return
        finally:
            with self._lock:
                self._clients.discard(client)
            reader.close()
            client.close()

    @staticmethod
    def _send(client, reply):
        data = json.dumps(reply, ensure_ascii=False, separators=(",", ":")) + "\n"
        client.sendall(data.encode("utf-8"))

    def execute_line(self, line: bytes) -> dict:
        try:
            command = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            return {"ok": False, "error": "not a JSON line"}
        if not isinstance(command, dict) or not isinstance(command.get("cmd"), str):
            return {"ok": False, "error": "a command is an object with a \"cmd\" text"}
        handler = getattr(self, "_cmd_" + command["cmd"], None) or self.sim.commands.get(command["cmd"])
        if handler is None:
            return {"ok": False, "error": "unknown command %r" % command["cmd"]}
        try:
            reply = handler(command)
        except (ControlError, FaultSpecError, KeyError, TypeError, ValueError) as error:
            return {"ok": False, "error": str(error)}
        result = {"ok": True}
        result.update(reply or {})
        return result

    # --- commands -------------------------------------------------------

    def _cmd_ping(self, _command):
        return {}

    def _cmd_info(self, _command):
        return self.sim.ready_info()

    def _cmd_fault(self, command):
        fault = self.sim.runtime.faults.add(command)
        return {"fault_id": fault.id}

    def _cmd_remove_fault(self, command):
        return {"removed": self.sim.runtime.faults.remove(int(command["fault_id"]))}

    def _cmd_release(self, command):
        fault_id = command.get("fault_id")
        if fault_id is not None and (isinstance(fault_id, bool) or not isinstance(fault_id, int)):
            raise ControlError("fault_id must be an integer")
        return {"released": self.sim.runtime.faults.holds.release(fault_id)}

    def _cmd_clear_faults(self, _command):
        self.sim.runtime.faults.clear()
        return {}

    def _cmd_faults(self, _command):
        return {"faults": self.sim.runtime.faults.describe()}

    def _cmd_telegram(self, command):
        registry = self.sim.registry(command.get("server"))
        if registry is None:
            raise ControlError("server must be \"info\" or \"member\"")
        api = command["api"]
        if isinstance(api, bool) or not isinstance(api, int):
            raise ControlError("api must be an integer")
        if "text" in command:
            reply = str(command["text"])
        elif "reply" in command:
            reply = command["reply"]
        else:
            raise ControlError("give \"reply\" (JSON) or \"text\"")
        registry.set_canned(api, reply)
        return {}

    def _cmd_route(self, command):
        path = command["path"]
        if not isinstance(path, str) or not path.startswith("/"):
            raise ControlError("path must start with /")
        status = int(command.get("status", 200))
        if "json" in command:
            body = json.dumps(command["json"], ensure_ascii=False,
                              separators=(",", ":")).encode("utf-8")
            content_type = "application/json; charset=utf-8"
        else:
            body = str(command.get("body", "")).encode("utf-8")
            content_type = "text/plain; charset=utf-8"
        content_type = command.get("content_type", content_type)
        headers = command.get("headers", {})
        if not isinstance(headers, dict):
            raise ControlError("headers must be an object")
        self.sim.routes.set_canned(path, HttpReply(status=status, body=body,
                                                   content_type=content_type,
                                                   headers={str(k): str(v) for k, v in headers.items()}))
        return {}

    def _cmd_mark(self, _command):
        return {"seq": self.sim.runtime.events.last_seq}

    def _cmd_events(self, command):
        where = command.get("where", {})
        if not isinstance(where, dict):
            raise ControlError("where must be an object")
        events = self.sim.runtime.events.list(since=int(command.get("since", 0)), where=where,
                                              limit=int(command.get("limit", 1000)))
        return {"events": events, "last_seq": self.sim.runtime.events.last_seq}

    def _cmd_wait(self, command):
        where = command.get("where", {})
        if not isinstance(where, dict):
            raise ControlError("where must be an object")
        timeout_s = min(int(command.get("timeout_ms", 10000)) / 1000.0, MAX_WAIT_S)
        event = self.sim.runtime.events.wait(where, since=int(command.get("since", 0)),
                                             timeout_s=timeout_s, stop=self.sim.runtime.stop)
        if event is None:
            raise ControlError("timeout")
        return {"event": event}

    def _cmd_clear_events(self, _command):
        self.sim.runtime.events.clear()
        return {}

    def _cmd_drop(self, command):
        return {"dropped": self.sim.drop_connections(command.get("server", "*"))}

    def _cmd_reset(self, _command):
        self.sim.reset()
        return {}

    def _cmd_stop(self, _command):
        self.sim.runtime.stop.set()
        return {}
