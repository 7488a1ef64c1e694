"""REST over HTTPS and the download folder.

The same routes are also served over plain HTTP on a listener of their own
(server name "http"), which exists only as the target of the "redirect"
fault: a client that follows a redirect there sends its request in clear,
and the event log shows it. Faults never apply to the plain listener.

Routes are keyed by request path ("/v3/getInfo"); a route is a callable that
takes an HttpRequest and returns an HttpReply (or, through json_route, one
that takes the request's JSON and returns the reply's JSON). Paths under
/files/ are served from the download folder given on the command line. Every
request is recorded in the event log before it is answered.
"""

import email.utils
import json
import zlib
import os
import posixpath
import socket
import socketserver
import threading
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from typing import Callable, Dict, Optional

from .certs import TlsContexts
from .faults import DEFAULT_HOLD_MS, HTTP_KINDS, TLS_KINDS, nested_arrays

FILES_PREFIX = "/files/"
MAX_BODY = 64 * 1024 * 1024
MAX_RECORDED_BODY = 256 * 1024
TLS_HANDSHAKE_TIMEOUT_S = 10.0
MAX_HOLD_MS = 120000
CLOSE_ON_ACCEPT = frozenset({"close_on_accept"})
DEFAULT_BOMB_BYTES = 64 * 1024 * 1024
MAX_BOMB_BYTES = 4 * 1024 * 1024 * 1024

_bombs: Dict[int, bytes] = {}
_bombs_lock = threading.Lock()


def gzip_of_zeros(inflated: int) -> bytes:
    """A gzip stream that inflates to `inflated` zero bytes (about 1/1000 of
    that on the wire); made once per size."""
    with _bombs_lock:
        if inflated not in _bombs:
            packer = zlib.compressobj(9, zlib.DEFLATED, 31)
            chunk = bytes(1024 * 1024)
            parts = []
            left = inflated
            while left > 0:
                parts.append(packer.compress(chunk[:min(left, len(chunk))]))
                left -= min(left, len(chunk))
            parts.append(packer.flush())
            _bombs[inflated] = b"".join(parts)
        return _bombs[inflated]


@dataclass
class HttpRequest:
    method: str
    path: str            # decoded, duplicate slashes collapsed, no query
    raw_path: str        # the request target as sent
    query: Dict[str, list]
    headers: Dict[str, str]
    body: bytes
    conn_id: int

    def json(self):
        """The body as JSON, or None when it is not JSON."""
        try:
            return json.loads(self.body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            return None


@dataclass
class HttpReply:
    status: int = 200
    body: bytes = b""
    content_type: str = "application/json; charset=utf-8"
    headers: Dict[str, str] = field(default_factory=dict)
    # Send only this many bytes of the body (Content-Length still names the
    # whole), then close: a transfer that breaks off mid-way.
    cut_after: Optional[int] = None


def json_reply(value, status: int = 200) -> HttpReply:
    text = json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    return HttpReply(status=status, body=text.encode("utf-8"))


def json_route(handler: Callable) -> Callable:
    """Wraps handler(request_json) -> reply_json as a route."""
    def route(request: HttpRequest) -> HttpReply:
        return json_reply(handler(request.json()))
    return route


class RouteTable:
    """Routes by path; canned replies set at run time take precedence until
    reset."""

    def __init__(self):
        self.routes: Dict[str, Callable] = {}
        self._canned: Dict[str, HttpReply] = {}
        self._lock = threading.Lock()

    def __setitem__(self, path: str, route: Callable):
        self.routes[path] = route

    def __getitem__(self, path: str) -> Callable:
        return self.routes[path]

    def __contains__(self, path: str) -> bool:
        return path in self.routes

    def set_canned(self, path: str, reply: HttpReply):
        with self._lock:
            self._canned[path] = reply

    def clear_canned(self):
        with self._lock:
            self._canned.clear()

    def lookup(self, path: str) -> Optional[Callable]:
        with self._lock:
            if path in self._canned:
                reply = self._canned[path]
                return lambda _request: reply
        return self.routes.get(path)


def normalize_path(raw_target: str) -> str:
    path = urllib.parse.urlsplit(raw_target).path
    path = urllib.parse.unquote(path)
    while "//" in path:
        path = path.replace("//", "/")
    return path or "/"


def install_generic_routes(routes: RouteTable, stop: threading.Event):
    def echo(request):
        return HttpReply(body=request.body,
                         content_type=request.headers.get("content-type",
                                                          "application/octet-stream"))

    def delay(request):
        try:
            ms = int(request.query.get("ms", ["1000"])[0])
        except ValueError:
            ms = 1000
        if stop.wait(min(max(ms, 0), MAX_HOLD_MS) / 1000.0):
            return None
        return json_reply({"code": "00000", "delay_ms": ms})

    def never(_request):
        return None

    routes["/sim/echo"] = echo
    routes["/sim/delay"] = delay
    routes["/sim/never"] = never


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumoraSim/1"
    sys_version = ""

    def setup(self):
        self.timeout = self.server.owner.runtime.idle_timeout_s
        super().setup()

    def log_message(self, format, *args):  # quiet; the event log records requests
        pass

    def do_GET(self):
        self._handle()

    def do_POST(self):
        self._handle()

    def do_PUT(self):
        self._handle()

    def do_DELETE(self):
        self._handle()

    def do_HEAD(self):
        self._handle()

    def _read_body(self) -> Optional[bytes]:
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            return self._read_chunked()
        length_text = self.headers.get("Content-Length")
        if not length_text:
            return b""
        try:
            length = int(length_text)
        except ValueError:
            return None
        if length < 0 or length > MAX_BODY:
            return None
        return self.rfile.read(length)

    def _read_chunked(self) -> Optional[bytes]:
        body = bytearray()
        while True:
            size_line = self.rfile.readline(1024)
            try:
                size = int(size_line.split(b";")[0].strip(), 16)
            except ValueError:
                return None
            if size == 0:
                while self.rfile.readline(1024) not in (b"\r\n", b"\n", b""):
                    pass
                return bytes(body)
            if len(body) + size > MAX_BODY:
                return None
            body += self.rfile.read(size)
            self.rfile.readline(1024)

    def _handle(self):
        owner = self.server.owner
        runtime = owner.runtime
        conn_id = owner.conn_id_of(self.connection)
        body = self._read_body()
        if body is None:
            self._send(HttpReply(status=413, body=b"bad or oversize body",
                                 content_type="text/plain"))
            self.close_connection = True
            return
        split = urllib.parse.urlsplit(self.path)
        request = HttpRequest(method=self.command, path=normalize_path(self.path),
                              raw_path=self.path, query=urllib.parse.parse_qs(split.query),
                              headers={k.lower(): v for k, v in self.headers.items()},
                              body=body, conn_id=conn_id)
        self._record(request)
        fault = None
        if owner.tls:
            fault = runtime.faults.take("https", HTTP_KINDS, conn_id, path=request.path)
        if fault is not None:
            if self._apply_fault(fault, request):
                return
        reply = owner.answer(request)
        if reply is None:
            self._hold(MAX_HOLD_MS, request)
            return
        self._send(reply)

    def _record(self, request):
        body = request.body[:MAX_RECORDED_BODY]
        event = {"server": self.server.owner.name, "type": "http", "conn": request.conn_id,
                 "method": request.method, "path": request.path, "raw_path": request.raw_path,
                 "headers": request.headers, "body_length": len(request.body)}
        try:
            event["body"] = body.decode("utf-8")
        except UnicodeDecodeError:
            event["body_hex"] = body.hex()
        self.server.owner.runtime.events.add(event)

    def _apply_fault(self, fault, request) -> bool:
        """True when the fault answered (or dropped) the request itself."""
        params = fault.params
        if fault.kind == "delay":
            return self.server.owner.runtime.stop.wait(
                min(int(params.get("ms", 1000)), MAX_HOLD_MS) / 1000.0)
        if fault.kind == "hold":
            return self._hold_until_released(fault, request)
        if fault.kind == "close":
            self.close_connection = True
            return True
        if fault.kind == "no_reply":
            self._hold(int(params.get("ms", MAX_HOLD_MS)), request)
            return True
        if fault.kind == "redirect":
            runtime = self.server.owner.runtime
            location = params.get("location") or (
                "http://127.0.0.1:%d%s" % (runtime.http_port, request.raw_path))
            self._send(HttpReply(status=int(params.get("status", 307)), body=b"",
                                 content_type="text/plain", headers={"Location": str(location)}))
            return True
        if fault.kind == "gzip_bomb":
            inflated = int(params.get("inflated", DEFAULT_BOMB_BYTES))
            inflated = min(max(inflated, 1), MAX_BOMB_BYTES)
            self._send(HttpReply(body=gzip_of_zeros(inflated),
                                 content_type=params.get("content_type", "application/json"),
                                 headers={"Content-Encoding": "gzip"}))
            return True
        status = int(params.get("status", 500))
        body = params.get("body", "simulated error %d" % status)
        if "nest" in params:
            body = nested_arrays(params)
        self._send(HttpReply(status=status, body=str(body).encode("utf-8"),
                             content_type=params.get("content_type", "text/plain; charset=utf-8")))
        return True

    def _hold_until_released(self, fault, request) -> bool:
        """Keeps the request unanswered until its fault is released or the
        time is up; recorded as "held", then "released" with what ended it
        ("command", "time" or "stop"). True when the simulator stops."""
        runtime = self.server.owner.runtime
        event = {"server": "https", "conn": request.conn_id, "path": request.path,
                 "fault_id": fault.id}
        runtime.events.add(dict(event, type="held"))
        ms = min(max(int(fault.params.get("ms", DEFAULT_HOLD_MS)), 0), MAX_HOLD_MS)
        by = runtime.faults.holds.hold(fault.id, ms / 1000.0, runtime.stop)
        runtime.events.add(dict(event, type="released", by=by))
        return by == "stop"

    def _hold(self, ms, request=None):
        """Keeps the connection without an answer until the client goes, the
        time is up or the simulator stops. A client that goes is recorded as
        an event of type "http_gone" with the request's path."""
        self.close_connection = True
        stop = self.server.owner.runtime.stop
        deadline_ms = min(max(ms, 0), MAX_HOLD_MS)
        waited = 0
        self.connection.settimeout(0.2)
        while waited < deadline_ms and not stop.is_set():
            try:
                if not self.connection.recv(4096):
                    break
            except socket.timeout:
                waited += 200
                continue
            except OSError:
                break
        else:
            return
        if request is not None:
            self.server.owner.runtime.events.add(
                {"server": "https", "type": "http_gone", "conn": request.conn_id, "path": request.path})

    def _send(self, reply: HttpReply):
        self.send_response(reply.status)
        self.send_header("Content-Type", reply.content_type)
        self.send_header("Content-Length", str(len(reply.body)))
        for name, value in reply.headers.items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD" and reply.body:
            if reply.cut_after is not None:
                self.wfile.write(reply.body[:max(reply.cut_after, 0)])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(reply.body)


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True

    def server_bind(self):
        # Skip the reverse name look-up of HTTPServer.server_bind.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def finish_request(self, request, client_address):
        tls_sock = self.owner.accept_connection(request)
        if tls_sock is None:
            return
        try:
            self.RequestHandlerClass(tls_sock, client_address, self)
        except OSError:
            pass
        finally:
            self.owner.connection_done(tls_sock)

    def handle_error(self, request, client_address):
        pass


class HttpsServer:
    def __init__(self, runtime, routes: RouteTable, files_dir: Optional[str], tls: bool = True):
        self.runtime = runtime
        self.tls = tls
        self.name = "https" if tls else "http"
        self.routes = routes
        self.files_dir = os.path.realpath(files_dir) if files_dir else None
        self._server: Optional[_Server] = None
        self._thread: Optional[threading.Thread] = None
        self._open = {}
        self._plain_ids = {}  # plain sockets take no attributes: their ids by object
        self._open_lock = threading.Lock()

    @property
    def port(self) -> int:
        return self._server.server_address[1]

    def start(self):
        server = _Server(("127.0.0.1", 0), _Handler)
        server.owner = self
        self._server = server
        self._thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2},
                                        daemon=True, name="https")
        self._thread.start()

    def begin_stop(self):
        self.drop_connections()

    def join(self, timeout_s=2.0):
        if self._server is not None:
            self._server.shutdown()
            self._server.server_close()
        self.drop_connections()
        if self._thread is not None:
            self._thread.join(timeout=timeout_s)

    def drop_connections(self) -> int:
        with self._open_lock:
            sockets = list(self._open.values())
        for sock in sockets:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        return len(sockets)

    # Runs on the connection's thread.
    def accept_connection(self, sock):
        runtime = self.runtime
        conn_id = runtime.next_connection_id()
        if not self.tls:
            runtime.events.add({"server": self.name, "type": "connect", "conn": conn_id,
                                "tls": False})
            with self._open_lock:
                self._open[conn_id] = sock
                self._plain_ids[id(sock)] = conn_id
            return sock
        runtime.faults.bind_connection("https", conn_id, True)
        runtime.events.add({"server": "https", "type": "connect", "conn": conn_id, "tls": True})
        if runtime.faults.take("https", CLOSE_ON_ACCEPT, conn_id):
            self._closed(conn_id, "fault close_on_accept")
            return None
        fault = runtime.faults.take("https", TLS_KINDS, conn_id)
        kind = fault.kind if fault else TlsContexts.NORMAL
        sock.settimeout(TLS_HANDSHAKE_TIMEOUT_S)
        with self._open_lock:
            self._open[conn_id] = sock
        tls_sock = None
        try:
            tls_sock = runtime.tls.get(kind).wrap_socket(sock, server_side=True,
                                                         do_handshake_on_connect=False)
            tls_sock.do_handshake()
        except (OSError, ValueError) as error:
            if tls_sock is not None:
                tls_sock.close()
            runtime.events.add({"server": "https", "type": "tls_failed", "conn": conn_id,
                                "certificate": kind, "error": str(error)})
            with self._open_lock:
                self._open.pop(conn_id, None)
            self._closed(conn_id, "tls failed")
            return None
        tls_sock.sim_conn_id = conn_id
        with self._open_lock:
            self._open[conn_id] = tls_sock
        return tls_sock

    def conn_id_of(self, sock) -> int:
        conn_id = getattr(sock, "sim_conn_id", None)
        if conn_id is None:
            with self._open_lock:
                conn_id = self._plain_ids.get(id(sock), 0)
        return conn_id

    def connection_done(self, tls_sock):
        conn_id = self.conn_id_of(tls_sock)
        with self._open_lock:
            self._open.pop(conn_id, None)
            self._plain_ids.pop(id(tls_sock), None)
        try:
            tls_sock.close()
        except OSError:
            pass
        self._closed(conn_id, "closed")

    def _closed(self, conn_id, reason):
        self.runtime.faults.release_connection(conn_id)
        self.runtime.events.add({"server": self.name, "type": "close", "conn": conn_id,
                                 "tls": self.tls, "reason": reason})

    def answer(self, request: HttpRequest) -> Optional[HttpReply]:
        route = self.routes.lookup(request.path)
        if route is not None:
            try:
                return route(request)
            except Exception as error:  # a broken route answers 500, the server stays up
                self.runtime.events.add({"server": "https", "type": "handler_error",
                                         "path": request.path, "error": repr(error)})
                return json_reply({"code": "99999", "message": "handler failed"}, status=500)
        if request.path.startswith(FILES_PREFIX) and request.method in ("GET", "HEAD"):
            return self._serve_file(request.path[len(FILES_PREFIX):])
        return json_reply({"code": "99999", "message": "no route"}, status=404)

    def _serve_file(self, relative: str) -> HttpReply:
        not_found = HttpReply(status=404, body=b"not found", content_type="text/plain")
        if self.files_dir is None:
            return not_found
        relative = posixpath.normpath("/" + relative).lstrip("/")
        full = os.path.realpath(os.path.join(self.files_dir, relative))
        if os.path.commonpath([full, self.files_dir]) != self.files_dir or not os.path.isfile(full):
            return not_found
        try:
            with open(full, "rb") as handle:
                data = handle.read(MAX_BODY + 1)
            mtime = os.path.getmtime(full)
        except OSError:
            return not_found
        if len(data) > MAX_BODY:
            return HttpReply(status=500, body=b"file too large", content_type="text/plain")
        return HttpReply(body=data, content_type="application/octet-stream",
                         headers={"Last-Modified": email.utils.formatdate(mtime, usegmt=True)})
