"""What the servers saw and did, for tests to read back.

Every event is a JSON object with a rising "seq", the "server" and an event
"type" (connect, tls_failed, handshake, frame, reply, bad_frame, close, http).
The log keeps the newest MAX_EVENTS events.
"""

import threading
import time
from collections import deque

MAX_EVENTS = 20000
MAX_WAIT_S = 120.0


def matches(event: dict, where: dict) -> bool:
    """True when every member of `where` equals the event's member."""
    return all(event.get(key) == value for key, value in where.items())


class EventLog:
    def __init__(self):
        self._events = deque(maxlen=MAX_EVENTS)
        self._seq = 0
        self._changed = threading.Condition()

    def add(self, event: dict) -> dict:
        with self._changed:
            self._seq += 1
            event = dict(event, seq=self._seq, time=round(time.time(), 3))
            self._events.append(event)
            self._changed.notify_all()
            return event

    @property
    def last_seq(self) -> int:
        with self._changed:
            return self._seq

    def list(self, since: int = 0, where: dict = None, limit: int = 1000):
        where = where or {}
        with self._changed:
            found = [e for e in self._events if e["seq"] > since and matches(e, where)]
        return found[:limit]

    def clear(self):
        with self._changed:
            self._events.clear()

    def wait(self, where: dict, since: int = 0, timeout_s: float = 10.0, stop=None):
        """The first event after `since` that matches, waiting up to
        `timeout_s` (bounded); None on time-out or stop."""
        deadline = time.monotonic() + min(max(timeout_s, 0.0), MAX_WAIT_S)
        with self._changed:
            while True:
                for event in self._events:
                    if event["seq"] > since and matches(event, where):
                        return event
                left = deadline - time.monotonic()
                if left <= 0 or (stop is not None and stop.is_set()):
                    return None
                self._changed.wait(min(left, 0.25))
