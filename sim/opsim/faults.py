"""Fault injection: what a server does wrong, where and how often.

A fault is a JSON object:
    {"kind": "wrong_magic", "server": "info", "api": 920, "times": 1}

- kind: what goes wrong (see TCP_REPLY_KINDS, HTTP_KINDS, ACCEPT_KINDS).
- server: "info", "member", "https" or "*" (any server the kind fits).
- api: framed-TCP replies only: the function number whose reply goes wrong.
  Without it, any telegram except the handshake (1) and the heartbeat (2).
- path: HTTPS only: the request path it applies to; without it, any path.
- times: how often it fires before it is used up; 0 = no limit. Default 1,
  or 0 when "connections" is given.
- connections: when given, the fault belongs to the next N connections that
  the server accepts and fires only on them (and goes when they have all
  closed); without it, it applies to the whole run.
- further members are the kind's parameters (ms, bytes, flag, ...).
"""

import copy
import threading
import time
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Set

SERVERS = ("info", "member", "https")

# Decided when a TLS connection is accepted: which certificate the server
# shows and whether it asks for the client's.
TLS_KINDS = frozenset({
    "wrong_host_cert",      # a certificate for another host name
    "untrusted_cert",       # a certificate from an unknown CA
    "revoked_cert",         # a certificate of the run's CA that its CRL revokes
    "client_cert_request",  # ask for a client certificate
    "client_cert_require",  # insist on a client certificate
})

# Decided when a connection is accepted (before TLS).
ACCEPT_KINDS = frozenset({"close_on_accept"}) | TLS_KINDS

# Decided for each framed-TCP reply.
TCP_REPLY_KINDS = frozenset({
    "close",             # close instead of replying
    "close_mid_header",  # send `bytes` (5) bytes of the reply header, then close
    "close_mid_body",    # send the header and `bytes` (half) of the body, then close
    "wrong_magic",       # reply magic `magic` (hex, "00000000")
    "unknown_flag",      # reply flag `flag` (5) with the plain payload
    "wrong_key",         # payload encrypted under another key
    "delay",             # wait `ms` (1000) before the reply
    "no_reply",          # read the request and never answer it
    "split_header",      # header in two sends: `bytes` (5), pause `ms` (100), rest
    "oversize_length",   # length field `length` (0x7FFFFFF0), then the real payload
    "reply",             # reply as given: `flag`, `text`, `encrypt`, `magic`; `nest` (n)
                         # makes the text n nested JSON arrays, `fill` (n) a JSON
                         # string of n bytes in all
    "raw",               # send the bytes `hex` instead of the reply
})

# Decided for each HTTPS request.
HTTP_KINDS = frozenset({
    "status",    # answer with `status` (500) and `body` (`nest`: n nested JSON arrays)
    "delay",     # wait `ms` (1000), then answer normally
    "close",     # close the connection without an answer
    "no_reply",  # hold the connection without an answer for `ms` (60000) at most
    "redirect",  # answer `status` (307) with Location `location` (default: the same
                 # request target on the plain HTTP listener)
    "gzip_bomb", # a gzip-encoded body that inflates to `inflated` (64 MiB) zero bytes
    "hold",      # keep the request unanswered until the control command "release"
                 # lets it go, or `ms` (60000) at most, then answer normally
})

MAX_MS = 120000
DEFAULT_HOLD_MS = 60000
HOLD_POLL_S = 0.25
MAX_NEST = 1000000
MAX_FILL = 64 * 1024 * 1024


def nested_arrays(params) -> str:
    """The text of `nest` JSON arrays, one inside the other."""
    depth = max(0, min(int(params["nest"]), MAX_NEST))
    return "[" * depth + "]" * depth


def filled_string(params) -> str:
    """A JSON string of `fill` bytes in all, quotes included."""
    size = max(2, min(int(params["fill"]), MAX_FILL))
    return '"' + "x" * (size - 2) + '"'


class FaultSpecError(ValueError):
    pass


@dataclass
class Fault:
    id: int
    kind: str
    server: str
    api: Optional[int] = None
    path: Optional[str] = None
    times: int = 1
    connections: Optional[int] = None
    params: Dict[str, object] = field(default_factory=dict)
    bound: Set[int] = field(default_factory=set)
    fired: int = 0

    def describe(self):
        out = {"fault_id": self.id, "kind": self.kind, "server": self.server,
               "times_left": self.times, "fired": self.fired}
        if self.api is not None:
            out["api"] = self.api
        if self.path is not None:
            out["path"] = self.path
        if self.connections is not None:
            out["connections_left"] = self.connections
            out["bound_connections"] = sorted(self.bound)
        out.update(self.params)
        return out


def _kinds_for(server):
    if server == "https":
        return ACCEPT_KINDS | HTTP_KINDS
    if server in ("info", "member"):
        return ACCEPT_KINDS | TCP_REPLY_KINDS
    return ACCEPT_KINDS | TCP_REPLY_KINDS | HTTP_KINDS


def _int_member(entry, name, minimum):
    value = entry.get(name)
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, int) or value < minimum:
        raise FaultSpecError("%s must be an integer >= %d" % (name, minimum))
    return value


def parse_fault(entry: dict, fault_id: int) -> Fault:
    if not isinstance(entry, dict):
        raise FaultSpecError("a fault is a JSON object")
    kind = entry.get("kind")
    server = entry.get("server", "*")
    if server != "*" and server not in SERVERS:
        raise FaultSpecError("unknown server %r" % (server,))
    if kind not in _kinds_for(server):
        raise FaultSpecError("unknown fault kind %r for server %r" % (kind, server))
    times = _int_member(entry, "times", 0)
    connections = _int_member(entry, "connections", 1)
    api = _int_member(entry, "api", 0)
    path = entry.get("path")
    if path is not None and not isinstance(path, str):
        raise FaultSpecError("path must be a text")
    params = {key: copy.deepcopy(value) for key, value in entry.items()
              if key not in ("kind", "server", "api", "path", "times", "connections", "cmd")}
    if "ms" in params:
        ms = params["ms"]
        if isinstance(ms, bool) or not isinstance(ms, int) or not 0 <= ms <= MAX_MS:
            raise FaultSpecError("ms must be an integer from 0 to %d" % MAX_MS)
    for name in ("magic", "hex"):
        if name in params:
            try:
                data = bytes.fromhex(str(params[name]))
            except ValueError:
                raise FaultSpecError("%s must be hexadecimal bytes" % name) from None
            if name == "magic" and len(data) != 4:
                raise FaultSpecError("magic is 4 bytes")
    if times is None:
        times = 0 if connections is not None else 1
    return Fault(id=fault_id, kind=kind, server=server, api=api, path=path,
                 times=times, connections=connections,
                 params=params)


class HoldGates:
    """The requests that "hold" faults keep. A fault's gate opens on
    `release`: its held requests go on, and so do those it takes later; a
    release without a fault id lets go of every request held now."""

    def __init__(self):
        self._changed = threading.Condition()
        self._held: Dict[int, int] = {}  # fault id -> requests waiting
        self._open: Set[int] = set()     # fault ids released for good
        self._round = 0                  # rises with each release of everything

    def hold(self, fault_id: int, timeout_s: float, stop: threading.Event) -> str:
        """Waits for the fault's release; "command", "time" or "stop"."""
        with self._changed:
            start = self._round
            self._held[fault_id] = self._held.get(fault_id, 0) + 1
            try:
                deadline = time.monotonic() + timeout_s
                while fault_id not in self._open and self._round == start:
                    if stop.is_set():
                        return "stop"
                    left = deadline - time.monotonic()
                    if left <= 0:
                        return "time"
                    self._changed.wait(min(left, HOLD_POLL_S))
                return "command"
            finally:
                self._held[fault_id] -= 1
                if not self._held[fault_id]:
                    del self._held[fault_id]

    def release(self, fault_id: Optional[int] = None) -> int:
        """Opens the gate of one fault, or lets go of everything held; the
        number of requests that were waiting."""
        with self._changed:
            if fault_id is None:
                released = sum(self._held.values())
                self._round += 1
            else:
                released = self._held.get(fault_id, 0)
                self._open.add(fault_id)
            self._changed.notify_all()
            return released

    def clear(self):
        """Lets go of everything held and forgets the released faults."""
        self.release()
        with self._changed:
            self._open.clear()


class FaultBoard:
    """The faults in force; shared by every server thread."""

    def __init__(self):
        self._lock = threading.Lock()
        self._faults: List[Fault] = []
        self._next_id = 1
        self.holds = HoldGates()

    def add(self, entry: dict) -> Fault:
        with self._lock:
            fault = parse_fault(entry, self._next_id)
            self._next_id += 1
            self._faults.append(fault)
            return fault

    def remove(self, fault_id: int) -> bool:
        """Takes the fault away; the requests it holds go on."""
        with self._lock:
            before = len(self._faults)
            self._faults = [f for f in self._faults if f.id != fault_id]
            removed = len(self._faults) != before
        self.holds.release(fault_id)
        return removed

    def clear(self):
        """No faults; every held request goes on."""
        with self._lock:
            self._faults = []
        self.holds.clear()

    def describe(self):
        with self._lock:
            return [fault.describe() for fault in self._faults]

    def bind_connection(self, server: str, conn_id: int, tls: bool):
        """Hands connection-scoped faults of `server` to a newly accepted
        connection; certificate faults go to TLS connections only."""
        with self._lock:
            for fault in self._faults:
                if not tls and fault.kind in TLS_KINDS:
                    continue
                if (fault.connections and fault.server in ("*", server)
                        and self._fits_server(fault.kind, server)):
                    fault.bound.add(conn_id)
                    fault.connections -= 1

    def release_connection(self, conn_id: int):
        """Forgets a closed connection; a connection-scoped fault whose
        connections have all come and gone is dropped."""
        with self._lock:
            for fault in self._faults:
                fault.bound.discard(conn_id)
            self._faults = [f for f in self._faults
                            if f.connections is None or f.connections > 0 or f.bound]

    @staticmethod
    def _fits_server(kind, server):
        return kind in _kinds_for(server)

    def take(self, server: str, kinds: frozenset, conn_id: int,
             api: Optional[int] = None, path: Optional[str] = None) -> Optional[Fault]:
        """The first fault in force for this event, used once; None when the
        server behaves."""
        with self._lock:
            for fault in self._faults:
                if fault.kind not in kinds or fault.server not in ("*", server):
                    continue
                if fault.connections is not None and conn_id not in fault.bound:
                    continue
                if kinds is TCP_REPLY_KINDS:
                    if fault.api is None and api in (1, 2):
                        continue
                    if fault.api is not None and fault.api != api:
                        continue
                if fault.path is not None and fault.path != path:
                    continue
                fault.fired += 1
                if fault.times:
                    fault.times -= 1
                    if fault.times == 0:
                        self._faults.remove(fault)
                return copy.deepcopy(fault)
            return None
