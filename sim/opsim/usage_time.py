"""The member centre's usage-time report: REST "/v1/useTimeLog" and member
telegram 127.

A report is one JSON object of strings with the period in "sdt" and "edt"
("YYYY-MM-DD HH:MM:SS"). An accepted report answers {"code":"00000"}; a
report that is not a JSON object, or whose period is missing or malformed,
answers code "90001" with a message. Accepted periods are kept in order in
`UsageTimeStore.periods` (the member id, start and end); the event log holds
every request as sent.
"""

import re
import threading

from .https_server import json_route

API_USE_TIME = 127
USE_TIME_PATH = "/v1/useTimeLog"

_TIME = re.compile(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$")


class UsageTimeStore:
    def __init__(self):
        self._lock = threading.Lock()
        self.periods = []

    def report(self, request):
        if not isinstance(request, dict):
            return {"code": "90001", "message": "report is not a JSON object"}
        start, end = request.get("sdt"), request.get("edt")
        if not isinstance(start, str) or not isinstance(end, str) \
                or not _TIME.match(start) or not _TIME.match(end):
            return {"code": "90001", "message": "bad usage period"}
        if end < start:
            return {"code": "90001", "message": "period ends before it starts"}
        with self._lock:
            self.periods.append({"mem": request.get("mem", ""), "sdt": start, "edt": end})
        return {"code": "00000", "message": "OK"}


def install(sim):
    store = UsageTimeStore()
    sim.usage_time = store
    sim.routes[USE_TIME_PATH] = json_route(store.report)
    sim.member_handlers[API_USE_TIME] = store.report
