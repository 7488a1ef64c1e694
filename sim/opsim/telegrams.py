"""The table of telegram handlers of a framed-TCP server.

    registry = TelegramRegistry("info")
    registry[101] = lambda request_json: {"code": "00000", ...}

A handler receives the request's JSON (a dict, list, ... or the raw text when
the payload is not JSON) and returns the reply: a JSON value (written
compactly), a str or bytes sent as they are, or NO_REPLY to leave the request
unanswered. A handler decorated with @with_context also receives a
TelegramContext (connection, identity from the handshake, raw text, a
stop-aware sleep). Handlers run on the connection's thread, one request at a
time, as the client sends them.
"""

import threading
from dataclasses import dataclass, field
from typing import Callable, Dict, Optional

NO_REPLY = object()

# Function numbers of the generic test handlers; no telegram of the shell
# uses this range.
ECHO_API = 9001
DELAY_API = 9002
NEVER_API = 9003

MAX_HANDLER_DELAY_MS = 120000


@dataclass
class TelegramContext:
    server: str
    conn_id: int
    tls: bool
    api: int
    ver: int
    request_id: int
    text: str
    identity: Dict[str, object] = field(default_factory=dict)
    stop: Optional[threading.Event] = None

    def sleep(self, ms: int) -> bool:
        """Waits up to `ms` (bounded); False when the simulator is stopping."""
        seconds = min(max(int(ms), 0), MAX_HANDLER_DELAY_MS) / 1000.0
        if self.stop is None:
            threading.Event().wait(seconds)
            return True
        return not self.stop.wait(seconds)


def with_context(handler: Callable) -> Callable:
    handler.wants_context = True
    return handler


class TelegramRegistry:
    """Handlers by function number. Canned replies set at run time by the
    control channel take precedence until reset."""

    def __init__(self, server: str):
        self.server = server
        self.handlers: Dict[int, Callable] = {}
        self._canned: Dict[int, object] = {}
        self._lock = threading.Lock()

    def __setitem__(self, api: int, handler: Callable):
        self.handlers[int(api)] = handler

    def __getitem__(self, api: int) -> Callable:
        return self.handlers[int(api)]

    def __contains__(self, api: int) -> bool:
        return int(api) in self.handlers

    def register(self, api: int, handler: Callable):
        self[api] = handler

    def set_canned(self, api: int, reply):
        with self._lock:
            self._canned[int(api)] = reply

    def clear_canned(self):
        with self._lock:
            self._canned.clear()

    def lookup(self, api: int) -> Optional[Callable]:
        with self._lock:
            if api in self._canned:
                reply = self._canned[api]
                return lambda _request: reply
        return self.handlers.get(api)


def call_handler(handler: Callable, request_json, context: TelegramContext):
    if getattr(handler, "wants_context", False):
        return handler(request_json, context)
    return handler(request_json)


@with_context
def echo_handler(_request_json, context):
    """Replies with the request text exactly as it arrived."""
    return context.text


@with_context
def delay_handler(request_json, context):
    """{"delay_ms": n, "reply": {...}}: waits n ms, then replies with "reply"
    (default {"code":"00000","delay_ms":n})."""
    request = request_json if isinstance(request_json, dict) else {}
    delay = request.get("delay_ms", 1000)
    if isinstance(delay, bool) or not isinstance(delay, int):
        delay = 1000
    if not context.sleep(delay):
        return NO_REPLY
    return request.get("reply", {"code": "00000", "delay_ms": delay})


def never_handler(_request_json):
    return NO_REPLY


def heartbeat_handler(_request_json):
    return {"code": "00000", "message": "OK"}


def install_generic_handlers(registry: TelegramRegistry):
    registry[2] = heartbeat_handler
    registry[ECHO_API] = echo_handler
    registry[DELAY_API] = delay_handler
    registry[NEVER_API] = never_handler
