"""Framed-TCP servers: the information server and the member-centre server.

Each server listens on 127.0.0.1 (plain or TLS, one listener each), serves
every connection on its own thread, answers the handshake (api 1) by deriving
the session key from the identity texts, then decrypts each request, runs the
handler of its function number and sends the reply encrypted under the same
key. Faults from the FaultBoard change what goes on the wire.
"""

import json
import socket
import threading
from typing import Optional

from . import channel_cipher, wire
from .certs import TlsContexts
from .faults import TCP_REPLY_KINDS, TLS_KINDS, filled_string, nested_arrays
from .listener import open_loopback_listener
from .telegrams import NO_REPLY, TelegramContext, TelegramRegistry, call_handler

MAX_REQUEST_PAYLOAD = 16 * 1024 * 1024
TLS_HANDSHAKE_TIMEOUT_S = 10.0
ERROR_CODE = "99999"
HANDSHAKE_MEMBERS = ("pid", "app", "ver", "platform", "device", "hid", "os", "times")
CLOSE_ON_ACCEPT = frozenset({"close_on_accept"})


def _json_text(value) -> str:
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def _reply_bytes(reply) -> bytes:
    if isinstance(reply, bytes):
        return reply
    if isinstance(reply, str):
        return reply.encode("utf-8")
    return _json_text(reply).encode("utf-8")


class _ConnectionClosed(Exception):
    pass


class FramedTcpServer:
    """One listener of a framed-TCP server; `name` is "info" or "member"."""

    def __init__(self, name: str, tls: bool, registry: TelegramRegistry, runtime):
        self.name = name
        self.tls = tls
        self.registry = registry
        self.runtime = runtime
        self._listener: Optional[socket.socket] = None
        self._thread: Optional[threading.Thread] = None
        self._open = {}
        self._open_lock = threading.Lock()
        # What serves one accepted connection: `cls(server, sock, conn_id).run()`
        # returns the reason it ended.
        self.connection_class = FramedConnection

    @property
    def port(self) -> int:
        return self._listener.getsockname()[1]

    def start(self):
        listener = open_loopback_listener(64)
        self._listener = listener
        self._thread = threading.Thread(target=self._accept_loop, daemon=True,
                                        name="%s-%s-accept" % (self.name, "tls" if self.tls else "tcp"))
        self._thread.start()

    def begin_stop(self):
        if self._listener is not None:
            self._listener.close()
        self.drop_connections()

    def join(self, timeout_s=2.0):
        if self._thread is not None:
            self._thread.join(timeout=timeout_s)

    def drop_connections(self) -> int:
        """Shuts every open connection down; returns how many there were."""
        with self._open_lock:
            sockets = list(self._open.values())
        for sock in sockets:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        return len(sockets)

    def _accept_loop(self):
        stop = self.runtime.stop
        while not stop.is_set():
            try:
                sock, _address = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            conn_id = self.runtime.next_connection_id()
            thread = threading.Thread(target=self._serve, args=(sock, conn_id), daemon=True,
                                      name="%s-conn-%d" % (self.name, conn_id))
            thread.start()

    def _track(self, conn_id, sock):
        with self._open_lock:
            if sock is None:
                self._open.pop(conn_id, None)
            else:
                self._open[conn_id] = sock

    def _serve(self, sock: socket.socket, conn_id: int):
        runtime = self.runtime
        runtime.faults.bind_connection(self.name, conn_id, self.tls)
        runtime.events.add({"server": self.name, "type": "connect", "conn": conn_id,
                            "tls": self.tls})
        reason = "closed"
        try:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self._track(conn_id, sock)
            if runtime.faults.take(self.name, CLOSE_ON_ACCEPT, conn_id):
                reason = "fault close_on_accept"
                return
            if self.tls:
                tls_sock = self._start_tls(sock, conn_id)
                if tls_sock is None:
                    reason = "tls failed"
                    return
                sock = tls_sock
                self._track(conn_id, sock)
            reason = self.connection_class(self, sock, conn_id).run()
        except Exception as error:  # a broken peer must not take the server down
            reason = "error: %s" % (error,)
        finally:
            self._track(conn_id, None)
            try:
                sock.close()
            except OSError:
                pass
            runtime.faults.release_connection(conn_id)
            runtime.events.add({"server": self.name, "type": "close", "conn": conn_id,
                                "tls": self.tls, "reason": reason})

    def _start_tls(self, sock, conn_id):
        fault = self.runtime.faults.take(self.name, TLS_KINDS, conn_id)
        kind = fault.kind if fault else TlsContexts.NORMAL
        context = self.runtime.tls.get(kind)
        sock.settimeout(TLS_HANDSHAKE_TIMEOUT_S)
        tls_sock = None
        try:
            tls_sock = context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
            tls_sock.do_handshake()
            return tls_sock
        except (OSError, ValueError) as error:
            if tls_sock is not None:
                tls_sock.close()
            self.runtime.events.add({"server": self.name, "type": "tls_failed", "conn": conn_id,
                                     "certificate": kind, "error": str(error)})
            return None


class FramedConnection:
    """One accepted connection: handshake, then request after request."""

    def __init__(self, server: FramedTcpServer, sock, conn_id: int):
        self.server = server
        self.runtime = server.runtime
        self.sock = sock
        self.conn_id = conn_id
        self.session_key: Optional[str] = None
        self.identity = {}
        self.magic = self.runtime.settings.frame_magic

    def _event(self, event_type, **members):
        event = {"server": self.server.name, "type": event_type, "conn": self.conn_id,
                 "tls": self.server.tls}
        event.update(members)
        return self.runtime.events.add(event)

    def run(self) -> str:
        self.sock.settimeout(self.runtime.idle_timeout_s)
        stop = self.runtime.stop
        try:
            while not stop.is_set():
                outcome = self._serve_one()
                if outcome is not None:
                    return outcome
            return "simulator stopping"
        except _ConnectionClosed as closed:
            return str(closed)
        except socket.timeout:
            return "idle time-out"
        except OSError as error:
            return "socket error: %s" % (error,)

    def _recv_exact(self, count: int) -> bytes:
        data = bytearray()
        while len(data) < count:
            chunk = self.sock.recv(min(count - len(data), 65536))
            if not chunk:
                raise _ConnectionClosed("peer closed" if not data else "peer closed mid-frame")
            data += chunk
        return bytes(data)

    def _serve_one(self) -> Optional[str]:
        """Reads and answers one request; a text ends the connection."""
        raw_header = self._recv_exact(wire.REQUEST_HEADER_SIZE)
        try:
            header = wire.RequestHeader.parse(raw_header, self.magic)
        except wire.FrameError as error:
            self._event("bad_frame", error=str(error), header_hex=raw_header.hex())
            return "bad frame"
        if header.length > MAX_REQUEST_PAYLOAD:
            self._event("bad_frame", error="payload too large", length=header.length)
            return "bad frame"
        body = self._recv_exact(header.length) if header.length else b""
        plain = self._decode_payload(header, body)
        if plain is None:
            return "bad frame"
        text = plain.decode("utf-8", errors="replace")
        self._event("frame", id=header.id, api=header.api, ver=header.ver, flag=header.flag,
                    reserved=header.reserved, length=header.length, text=text,
                    header_hex=raw_header.hex())
        if header.api == wire.API_HANDSHAKE:
            reply, keep = self._handshake(text)
            if reply is not None:
                keep = self._send_reply(header, reply) and keep
            return None if keep else "handshake refused"
        if self.session_key is None:
            self._event("bad_frame", error="request before the handshake", api=header.api)
            return "no handshake"
        reply = self._dispatch(header, text)
        if reply is NO_REPLY:
            return None
        return None if self._send_reply(header, reply) else "closed by fault"

    def _decode_payload(self, header, body) -> Optional[bytes]:
        if header.flag == wire.FLAG_PLAIN:
            return body
        if header.flag != wire.FLAG_AES_ECB:
            self._event("bad_frame", error="unknown flag %d" % header.flag, api=header.api)
            return None
        if self.session_key is None:
            self._event("bad_frame", error="encrypted request before the handshake",
                        api=header.api)
            return None
        try:
            return channel_cipher.aes_ecb_decrypt(self.session_key, body)
        except channel_cipher.CipherError as error:
            self._event("bad_frame", error="decryption failed: %s" % error, api=header.api,
                        length=header.length)
            return None

    def _handshake(self, text):
        """Derives the session key from the identity; returns (reply, keep)."""
        try:
            identity = json.loads(text)
        except ValueError:
            identity = None
        missing = [m for m in HANDSHAKE_MEMBERS
                   if not isinstance(identity, dict) or not isinstance(identity.get(m), str)]
        if missing:
            self._event("handshake", ok=False, error="missing " + ",".join(missing))
            self.session_key = None
            return {"code": ERROR_CODE, "message": "bad handshake"}, False
        try:
            key = channel_cipher.make_session_key(identity["pid"], identity["ver"],
                                                  identity["os"], identity["times"],
                                                  identity["app"])
        except channel_cipher.KeyInputError as error:
            self._event("handshake", ok=False, error=str(error), identity=identity)
            self.session_key = None
            return {"code": ERROR_CODE, "message": "bad key inputs"}, False
        self.session_key = key
        self.identity = identity
        self._event("handshake", ok=True, identity=identity)
        return {"code": "00000", "message": "OK"}, True

    def _dispatch(self, header, text):
        handler = self.server.registry.lookup(header.api)
        if handler is None:
            self._event("unhandled", api=header.api, id=header.id)
            return {"code": ERROR_CODE, "message": "no handler for api %d" % header.api}
        try:
            request_json = json.loads(text)
        except ValueError:
            request_json = text
        context = TelegramContext(server=self.server.name, conn_id=self.conn_id,
                                  tls=self.server.tls, api=header.api, ver=header.ver,
                                  request_id=header.id, text=text, identity=self.identity,
                                  stop=self.runtime.stop)
        try:
            return call_handler(handler, request_json, context)
        except Exception as error:  # report a broken handler to the client and the log
            self._event("handler_error", api=header.api, error=repr(error))
            return {"code": ERROR_CODE, "message": "handler failed"}

    def _encrypt(self, key, plain: bytes) -> bytes:
        return channel_cipher.aes_ecb_encrypt(key, plain) if plain else b""

    def _wrong_key_payload(self, key, plain: bytes) -> bytes:
        """The reply under another key than the session's. About one cipher
        text in 256 under a wrong key still decrypts to valid padding under
        the right one; such a key is passed over, so that the client always
        sees the fault."""
        for candidate in [key] + [str(digit) * 32 for digit in range(1, 10)]:
            if candidate == self.session_key:
                continue
            payload = self._encrypt(candidate, plain)
            if not payload or not self.session_key:
                return payload
            try:
                channel_cipher.aes_ecb_decrypt(self.session_key, payload)
            except channel_cipher.CipherError:
                return payload
        return payload

    def _send_reply(self, header, reply) -> bool:
        """Sends the reply, bent by a fault when one is in force; False when
        the connection is to be closed."""
        plain = _reply_bytes(reply)
        fault = self.runtime.faults.take(self.server.name, TCP_REPLY_KINDS, self.conn_id,
                                         api=header.api)
        kind = fault.kind if fault else None
        params = fault.params if fault else {}
        magic = self.magic
        flag = wire.FLAG_AES_ECB if self.session_key and plain else wire.FLAG_PLAIN
        if kind == "close":
            self._event("reply", id=header.id, api=header.api, fault=kind, sent=0)
            return False
        if kind == "no_reply":
            self._event("reply", id=header.id, api=header.api, fault=kind, sent=0)
            return True
        if kind == "delay" and not self._pause(params.get("ms", 1000)):
            return False
        if kind == "reply":
            flag = int(params.get("flag", flag))
            if "text" in params:
                plain = _reply_bytes(params["text"])
            if "nest" in params:
                plain = _reply_bytes(nested_arrays(params))
            if "fill" in params:
                plain = _reply_bytes(filled_string(params))
            encrypt = bool(params.get("encrypt", flag == wire.FLAG_AES_ECB))
            payload = self._encrypt(self.session_key, plain) if encrypt and self.session_key else plain
            magic = bytes.fromhex(params.get("magic", magic.hex()))
        elif kind == "unknown_flag":
            flag = int(params.get("flag", 5))
            payload = plain
        elif kind == "wrong_key":
            payload = self._wrong_key_payload(params.get("key") or "0" * 32, plain)
            flag = wire.FLAG_AES_ECB
        elif flag == wire.FLAG_AES_ECB:
            payload = self._encrypt(self.session_key, plain)
        else:
            payload = plain
        if kind == "wrong_magic":
            magic = bytes.fromhex(params.get("magic", "00000000"))
        length = len(payload)
        if kind == "oversize_length":
            length = int(params.get("length", 0x7FFFFFF0))
        frame = wire.ReplyHeader(id=header.id, flag=flag, length=length, magic=magic).pack() + payload
        return self._put_on_wire(header, frame, payload, flag, plain, kind, params)

    def _put_on_wire(self, header, frame, payload, flag, plain, kind, params) -> bool:
        keep = True
        if kind == "raw":
            frame = bytes.fromhex(params.get("hex", ""))
        if kind == "close_mid_header":
            frame = frame[:min(int(params.get("bytes", 5)), wire.REPLY_HEADER_SIZE - 1)]
            keep = False
        elif kind == "close_mid_body":
            body_bytes = int(params.get("bytes", len(payload) // 2))
            frame = frame[:wire.REPLY_HEADER_SIZE + min(body_bytes, max(len(payload) - 1, 0))]
            keep = False
        self._event("reply", id=header.id, api=header.api, flag=flag, length=len(payload),
                    text=plain.decode("utf-8", errors="replace"), fault=kind, sent=len(frame))
        if kind == "split_header":
            first = min(max(int(params.get("bytes", 5)), 1), wire.REPLY_HEADER_SIZE - 1)
            self.sock.sendall(frame[:first])
            if not self._pause(params.get("ms", 100)):
                return False
            frame = frame[first:]
        if frame:
            self.sock.sendall(frame)
        return keep

    def _pause(self, ms) -> bool:
        return not self.runtime.stop.wait(min(max(int(ms), 0), 120000) / 1000.0)
