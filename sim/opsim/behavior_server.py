"""The behaviour-analysis server: one request and one reply per connection,
each behind the 43-byte header (magic, kind, reserved, flag, api, version,
identifier A (7 bytes), identifier B (16 bytes), body length; big-endian).

- api 1101 (kind 1, plain body): the sign-in. The body's "mem", "pid", "app",
  "vc", "hid" and "times" give the channel key (channel_cipher); "valid" is
  Base64 of the AES-256-GCM encryption of PROOF_TEXT under that key. The
  reply (plain) carries fresh identifiers in its header and
  {"code":"00000","message":"OK","detail":{"sessionKey","maker","deadline"}}.
- api 1201 (kind 2, flag 1): a session message encrypted under the channel key
  of the session named by the header's identifiers. The reply is plain
  {"code":"00000","message":"OK"}.

Refusals answer code "90001" (bad request) or "90002" (unknown session,
bad proof). Every accepted message is an event of type "ba_message" with
"session_type", "session_key" and "body" (the decrypted JSON text); every
sign-in an event "ba_auth" with "code".

Control command {"cmd":"ba", ...}: "reject_auth": n (the next n sign-ins
answer "90003"), "drop": n (the next n requests are read and the connection
closed without a reply), "deadline_s": s (the deadline given at sign-in is
server time + s; default 3600), "server_time": t (fixed server clock given as
deadline base; default the real clock).
"""

import base64
import json
import os
import socket
import threading
import time

from . import channel_cipher

MAGIC = bytes.fromhex("1024331A")
HEADER_SIZE = 43
MAX_BODY = 1024 * 1024
API_AUTH = 1101
API_SESSION = 1201
PROOF_TEXT = b"BA"
IO_TIMEOUT_S = 10.0


class BehaviorState:
    def __init__(self):
        self._lock = threading.Lock()
        self.defaults()

    def defaults(self):
        with getattr(self, "_lock", threading.Lock()):
            self.sessions = {}
            self.reject_auth = 0
            self.drop = 0
            self.deadline_s = 3600
            self.server_time = None

    def configure(self, command):
        with self._lock:
            for key in ("reject_auth", "drop", "deadline_s", "server_time"):
                if key in command:
                    value = command[key]
                    if value is not None and (isinstance(value, bool) or not isinstance(value, int)):
                        raise ValueError("%s must be an integer" % key)
                    setattr(self, key, value)
        return {}

    def take(self, counter):
        with self._lock:
            left = getattr(self, counter)
            if left > 0:
                setattr(self, counter, left - 1)
                return True
            return False

    def now(self):
        with self._lock:
            return self.server_time if self.server_time is not None else int(time.time())


def make_header(kind, flag, api, id_a, id_b, length):
    return (MAGIC + kind.to_bytes(4, "big") + b"\0" + bytes([flag]) + api.to_bytes(4, "big")
            + (1).to_bytes(2, "big") + id_a + id_b + length.to_bytes(4, "big"))


class BehaviorConnection:
    def __init__(self, server, sock, conn_id):
        self.server = server
        self.runtime = server.runtime
        self.state = server.behavior_state
        self.sock = sock
        self.conn_id = conn_id

    def _event(self, event_type, **members):
        event = {"server": "ba", "type": event_type, "conn": self.conn_id, "tls": self.server.tls}
        event.update(members)
        return self.runtime.events.add(event)

    def _read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise ConnectionError("peer closed")
            data += chunk
        return data

    def _reply(self, id_a, id_b, kind, api, reply):
        body = json.dumps(reply, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        self.sock.sendall(make_header(kind, 0, api, id_a, id_b, len(body)) + body)

    def run(self):
        self.sock.settimeout(IO_TIMEOUT_S)
        header = self._read(HEADER_SIZE)
        if header[:4] != MAGIC:
            self._event("bad_frame", error="wrong magic")
            return "bad frame"
        kind = int.from_bytes(header[4:8], "big")
        flag = header[9]
        api = int.from_bytes(header[10:14], "big")
        id_a, id_b = header[16:23], header[23:39]
        length = int.from_bytes(header[39:43], "big")
        if length > MAX_BODY:
            self._event("bad_frame", error="body too large", length=length)
            return "bad frame"
        body = self._read(length)
        self._event("ba_frame", api=api, kind=kind, flag=flag, id_a=id_a.hex(), id_b=id_b.hex())
        if self.state.take("drop"):
            return "fault drop"
        if api == API_AUTH:
            reply, id_a, id_b = self._sign_in(flag, body)
            self._reply(id_a, id_b, 1, API_AUTH, reply)
        elif api == API_SESSION:
            self._reply(id_a, id_b, 2, API_SESSION, self._session(flag, id_a, id_b, body))
        else:
            self._reply(id_a, id_b, kind, api, {"code": "90001", "message": "unknown api"})
        return "closed"

    def _sign_in(self, flag, body):
        zeros = (bytes(7), bytes(16))
        try:
            request = json.loads(body.decode("utf-8")) if flag == 0 else None
        except (UnicodeDecodeError, ValueError):
            request = None
        names = ("mem", "pid", "app", "vc", "hid", "times", "valid")
        if not isinstance(request, dict) or not all(isinstance(request.get(n), str) for n in names):
            self._event("ba_auth", code="90001")
            return ({"code": "90001", "message": "bad sign-in"},) + zeros
        try:
            key = channel_cipher.make_behavior_key(*(request[n] for n in names[:6]))
            proof = channel_cipher.aes_gcm_decrypt(key, base64.b64decode(request["valid"], validate=True))
        except (channel_cipher.CipherError, channel_cipher.KeyInputError, ValueError):
            proof = None
        if proof != PROOF_TEXT:
            self._event("ba_auth", code="90002")
            return ({"code": "90002", "message": "bad proof"},) + zeros
        if self.state.take("reject_auth"):
            self._event("ba_auth", code="90003")
            return ({"code": "90003", "message": "sign-in refused"},) + zeros
        id_a, id_b = os.urandom(7), os.urandom(16)
        session_key = os.urandom(8).hex()
        deadline = self.state.now() + self.state.deadline_s
        with self.state._lock:
            self.state.sessions[(id_a, id_b)] = (key, session_key)
        self._event("ba_auth", code="00000", session_key=session_key, deadline=deadline,
                    hid=request["hid"], mem=request["mem"])
        return ({"code": "00000", "message": "OK",
                 "detail": {"sessionKey": session_key, "maker": "sim", "deadline": deadline}},
                id_a, id_b)

    def _session(self, flag, id_a, id_b, body):
        with self.state._lock:
            session = self.state.sessions.get((id_a, id_b))
        if session is None or flag != 1:
            self._event("ba_refused", reason="unknown session" if session is None else "not encrypted")
            return {"code": "90002", "message": "unknown session"}
        key, session_key = session
        try:
            text = channel_cipher.aes_gcm_decrypt(key, body).decode("utf-8")
            message = json.loads(text)
        except (channel_cipher.CipherError, UnicodeDecodeError, ValueError):
            self._event("ba_refused", reason="bad body")
            return {"code": "90001", "message": "bad body"}
        if not isinstance(message, dict) or message.get("session_key") != session_key:
            self._event("ba_refused", reason="wrong session key")
            return {"code": "90002", "message": "wrong session key"}
        self._event("ba_message", session_type=message.get("session_type"), session_key=session_key,
                    body=text)
        return {"code": "00000", "message": "OK"}


def install(sim):
    state = BehaviorState()
    sim.behavior_state = state
    sim.commands["ba"] = state.configure
    sim.reset_hooks.append(state.defaults)
