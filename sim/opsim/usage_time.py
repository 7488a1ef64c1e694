"""The member centre's usage-time report: REST "/v1/useTimeLog" and member
telegram 127.

A report is one JSON object of strings with the period in "sdt" and "edt"
("YYYY-MM-DD HH:MM:SS") and the member and device identity (REPORT_MEMBERS).
An accepted report answers {"code":"00000"}; a report that is not a JSON
object, lacks a member or has one that is not a string, names another
product, carries no hardware id, address or computer name, names a member
without the member's token, or whose period is missing or malformed, answers
code "90001" with a message naming what is wrong. Accepted periods are kept in order in
`UsageTimeStore.periods` (the member id, start and end); the event log holds
every request as sent.
"""

import re
import threading

from .https_server import json_route

API_USE_TIME = 127
USE_TIME_PATH = "/v1/useTimeLog"

_TIME = re.compile(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$")
_IPV4 = re.compile(r"^\d{1,3}(\.\d{1,3}){3}$")

REPORT_MEMBERS = ("mem", "vornel_token", "pid", "app_key", "app_ver", "platform", "device", "hid",
                  "mac", "device_mode", "app_ver_name", "ua", "conn_type", "platform_os", "ip",
                  "sdt", "edt")
FIXED_MEMBERS = {"pid": "ZEP", "app_key": "com.vornel.qxzep", "platform": "WINDOWS",
                 "device": "PC", "conn_type": "WIFI"}


def _identity_problem(request):
    """What is wrong with the report's identity members, or None."""
    for name in REPORT_MEMBERS:
        if not isinstance(request.get(name), str):
            return "member %s missing or not a string" % name
    for name, value in FIXED_MEMBERS.items():
        if request[name] != value:
            return "%s must be %s" % (name, value)
    for name in ("hid", "mac", "device_mode", "app_ver"):
        if not request[name]:
            return "%s is empty" % name
    if not _IPV4.match(request["ip"]):
        return "ip is not an IPv4 address"
    if request["mem"] and not request["vornel_token"]:
        return "member without its token"
    return None


class UsageTimeStore:
    def __init__(self):
        self._lock = threading.Lock()
        self.periods = []

    def report(self, request):
        if not isinstance(request, dict):
            return {"code": "90001", "message": "report is not a JSON object"}
        problem = _identity_problem(request)
        if problem is not None:
            return {"code": "90001", "message": problem}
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
