"""The operator simulator: every server on 127.0.0.1, free ports only.

    sim = Simulator(files_dir="...")
    info = sim.start()          # the ready JSON object (ports, CA file, ...)
    sim.info_handlers[101] = lambda request_json: {...}
    ...
    sim.stop()

Later work adds its telegram handlers and REST routes with an installer,
a callable taking the Simulator, appended to INSTALLERS.
"""

import itertools
import os
import shutil
import socket
import tempfile
import threading
from dataclasses import dataclass, field
from typing import Optional

from .certs import TlsContexts, make_test_pki
from .control import ControlServer
from .events import EventLog
from .faults import FaultBoard
from .framed_server import FramedTcpServer
from .https_server import FILES_PREFIX, HttpsServer, RouteTable, install_generic_routes
from . import server_info, stage_data
from .settings import SimSettings
from .telegrams import TelegramRegistry, install_generic_handlers
from . import behavior_server, crash_reports, member_centre, plugin_telegrams, probe_targets, usage_time
from . import ocsp_stapling

DEFAULT_IDLE_TIMEOUT_S = 120.0


def _install_generic(sim):
    install_generic_handlers(sim.info_handlers)
    install_generic_handlers(sim.member_handlers)
    install_generic_routes(sim.routes, sim.runtime.stop)


# Each installer registers the handlers and routes of one service.
INSTALLERS = [_install_generic, server_info.install, usage_time.install, stage_data.install,
              member_centre.install, crash_reports.install, plugin_telegrams.install,
              behavior_server.install]


@dataclass
class Runtime:
    """What every server thread shares."""
    settings: SimSettings
    tls: Optional[TlsContexts] = None
    faults: FaultBoard = field(default_factory=FaultBoard)
    events: EventLog = field(default_factory=EventLog)
    stop: threading.Event = field(default_factory=threading.Event)
    idle_timeout_s: float = DEFAULT_IDLE_TIMEOUT_S
    http_port: int = 0  # the plain HTTP listener, the target of "redirect" faults
    _ids: itertools.count = field(default_factory=lambda: itertools.count(1))
    _ids_lock: threading.Lock = field(default_factory=threading.Lock)

    def next_connection_id(self) -> int:
        with self._ids_lock:
            return next(self._ids)


class Simulator:
    def __init__(self, settings: Optional[SimSettings] = None, files_dir: Optional[str] = None,
                 cert_dir: Optional[str] = None, faults=(),
                 idle_timeout_s: float = DEFAULT_IDLE_TIMEOUT_S):
        self.runtime = Runtime(settings=settings or SimSettings(), idle_timeout_s=idle_timeout_s)
        self.files_dir = files_dir
        self._cert_dir = cert_dir
        self._own_cert_dir = None
        self.pki = None
        self.info_handlers = TelegramRegistry("info")
        self.member_handlers = TelegramRegistry("member")
        self.routes = RouteTable()
        # Control commands and reset steps that service modules add.
        self.commands = {}
        self.reset_hooks = []
        for entry in faults:
            self.runtime.faults.add(entry)
        self._tcp_servers = []
        self._https: Optional[HttpsServer] = None
        self._http: Optional[HttpsServer] = None
        self._control: Optional[ControlServer] = None
        self._closed_port_socket: Optional[socket.socket] = None
        self._ready = None
        for install in INSTALLERS:
            install(self)

    def registry(self, server: Optional[str]) -> Optional[TelegramRegistry]:
        return {"info": self.info_handlers, "member": self.member_handlers}.get(server)

    def start(self) -> dict:
        if self._cert_dir is None:
            self._own_cert_dir = tempfile.mkdtemp(prefix="lumora-sim-")
            self._cert_dir = self._own_cert_dir
        self.pki = make_test_pki(self._cert_dir)
        self.runtime.tls = TlsContexts(self.pki)
        for name, registry in (("info", self.info_handlers), ("member", self.member_handlers)):
            for tls in (False, True):
                server = FramedTcpServer(name, tls, registry, self.runtime)
                server.start()
                self._tcp_servers.append(server)
        for tls in (False, True):
            server = FramedTcpServer("ba", tls, None, self.runtime)
            server.connection_class = behavior_server.BehaviorConnection
            server.behavior_state = self.behavior_state
            server.start()
            self._tcp_servers.append(server)
        for mode in probe_targets.MODES:
            server = FramedTcpServer(mode, False, None, self.runtime)
            server.connection_class = probe_targets.EchoConnection
            server.start()
            self._tcp_servers.append(server)
        for mode in ocsp_stapling.MODES:
            server = FramedTcpServer(mode, False, None, self.runtime)
            server.connection_class = ocsp_stapling.StaplingConnection
            server.stapling_context = ocsp_stapling.make_context(self.pki, mode, self.runtime.events)
            server.start()
            self._tcp_servers.append(server)
        self._https = HttpsServer(self.runtime, self.routes, self.files_dir)
        self._https.start()
        self._http = HttpsServer(self.runtime, self.routes, self.files_dir, tls=False)
        self._http.start()
        self.runtime.http_port = self._http.port
        self._control = ControlServer(self)
        self._control.start()
        self._closed_port_socket = self._reserve_closed_port()
        self._ready = self._make_ready_info()
        return dict(self._ready)

    @staticmethod
    def _reserve_closed_port() -> socket.socket:
        """A port that is bound but never listens: connecting to it is
        refused, and no other program can take it while we hold it."""
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind(("127.0.0.1", 0))
        return sock

    def _tcp_port(self, name, tls):
        for server in self._tcp_servers:
            if server.name == name and server.tls == tls:
                return server.port
        raise KeyError(name)

    def _make_ready_info(self) -> dict:
        https_port = self._https.port
        return {
            "event": "ready",
            "pid": os.getpid(),
            "host": "127.0.0.1",
            "info_port": self._tcp_port("info", False),
            "info_tls_port": self._tcp_port("info", True),
            "member_port": self._tcp_port("member", False),
            "member_tls_port": self._tcp_port("member", True),
            "ba_port": self._tcp_port("ba", False),
            "ba_tls_port": self._tcp_port("ba", True),
            "echo_port": self._tcp_port("echo", False),
            "echo_wrong_port": self._tcp_port("echo_wrong", False),
            "echo_close_port": self._tcp_port("echo_close", False),
            "ocsp_good_port": self._tcp_port("ocsp_good", False),
            "ocsp_revoked_port": self._tcp_port("ocsp_revoked", False),
            "https_port": https_port,
            "http_port": self._http.port,
            "control_port": self._control.port,
            "closed_port": self._closed_port_socket.getsockname()[1],
            "ca_file": self.pki.ca_file,
            "crl_file": self.pki.crl_file,
            "cert_dir": self.pki.directory,
            "rest_base": "https://127.0.0.1:%d" % https_port,
            "files_base": "https://127.0.0.1:%d%s" % (https_port, FILES_PREFIX),
            "files_dir": os.path.realpath(self.files_dir) if self.files_dir else None,
            "frame_magic": self.runtime.settings.frame_magic.hex(),
        }

    def ready_info(self) -> dict:
        return dict(self._ready or {})

    def drop_connections(self, server: str = "*") -> int:
        dropped = 0
        for tcp in self._tcp_servers:
            if server in ("*", tcp.name):
                dropped += tcp.drop_connections()
        if self._https is not None and server in ("*", "https"):
            dropped += self._https.drop_connections()
        if self._http is not None and server in ("*", "http"):
            dropped += self._http.drop_connections()
        return dropped

    def reset(self):
        """Back to the state after start: no faults, no canned replies, an
        empty event log."""
        self.runtime.faults.clear()
        self.info_handlers.clear_canned()
        self.member_handlers.clear_canned()
        self.routes.clear_canned()
        for hook in self.reset_hooks:
            hook()
        self.runtime.events.clear()

    def stop(self):
        self.runtime.stop.set()
        servers = [s for s in [self._control, self._https, self._http, *self._tcp_servers]
                   if s is not None]
        for server in servers:
            server.begin_stop()
        for server in servers:
            server.join()
        if self._closed_port_socket is not None:
            self._closed_port_socket.close()
        if self._own_cert_dir is not None:
            shutil.rmtree(self._own_cert_dir, ignore_errors=True)
            self._own_cert_dir = None
