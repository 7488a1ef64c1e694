"""Server information: telegram 101 of the information server and the REST
call /v3/getInfo.

Both answer with the operator's server lists, pointing at this simulator's
own listeners: "wnz" at the information server, "kelto" at the member
centre, "tf" at the HTTPS server, "cdn" at its download folder. A telegram
lists the ports of the kind it came in on (TLS or plain); the REST reply
lists the TLS ports. The control command `server_info` switches the reply:

    {"cmd":"server_info","code":"80001"}          reply code
    {"cmd":"server_info","omit":["wnz","kelto"]}  members left out
    {"cmd":"server_info","listeners":"plain"}     "tls", "plain" or "same"
    {"cmd":"server_info","enforce":"Y"}           the update flag
    {"cmd":"server_info","set":{"ver":"7.0.0"}}   members replaced as given
    {"cmd":"server_info","app":{"ver":"7.0.0"}}   members of "app" replaced

Switches add up until `reset` (or {"cmd":"server_info","defaults":true}).
"""

import threading
import urllib.parse

from .https_server import json_reply
from .telegrams import with_context

SERVER_INFO_API = 101
GET_INFO_PATH = "/v3/getInfo"

TELEGRAM_MEMBERS = ("pid", "app_key", "app_ver", "platform", "device", "hid",
                    "platform_os", "conn_type", "t")
REST_MEMBERS = ("pid", "app_key", "app_ver", "platform", "device", "hid",
                "platform_os", "conn_type")

DISCLAIMER_TEXT = "投資一定有風險，請詳閱公開說明書。Invest at your own risk & read the prospectus."


class ServerInfoSwitches:
    def __init__(self):
        self._lock = threading.Lock()
        self.defaults()

    def defaults(self):
        with self._lock:
            self.code = "00000"
            self.omit = set()
            self.listeners = "same"
            self.enforce = "N"
            self.server_location = "3"
            self.replaced = {}
            self.app = {}

    def configure(self, command):
        if command.get("defaults"):
            self.defaults()
        with self._lock:
            if "code" in command:
                self.code = str(command["code"])
            if "omit" in command:
                omit = command["omit"]
                if not isinstance(omit, list):
                    raise ValueError("omit must be a list of member names")
                self.omit = set(str(name) for name in omit)
            if "listeners" in command:
                if command["listeners"] not in ("tls", "plain", "same"):
                    raise ValueError("listeners must be \"tls\", \"plain\" or \"same\"")
                self.listeners = command["listeners"]
            if "enforce" in command:
                self.enforce = str(command["enforce"])
            if "server_location" in command:
                self.server_location = str(command["server_location"])
            if "set" in command:
                if not isinstance(command["set"], dict):
                    raise ValueError("set must be an object")
                self.replaced.update(command["set"])
            if "app" in command:
                if not isinstance(command["app"], dict):
                    raise ValueError("app must be an object")
                self.app.update(command["app"])

    def snapshot(self):
        with self._lock:
            return dict(code=self.code, omit=set(self.omit), listeners=self.listeners,
                        enforce=self.enforce, server_location=self.server_location,
                        replaced=dict(self.replaced), app=dict(self.app))


def _missing_member(request, names):
    if not isinstance(request, dict):
        return "body"
    for name in names:
        if not isinstance(request.get(name), str):
            return name
    return None


def _address(port):
    return "127.0.0.1:%d" % port


def build_reply(ready, switches, tls, rest):
    """The reply for a request that came over TLS (or not), as REST or as
    the telegram; the two differ in the shapes the operator gives them."""
    if switches["code"] != "00000":
        return {"code": switches["code"], "message": "service refused the request"}
    use_tls = tls if switches["listeners"] == "same" else switches["listeners"] == "tls"
    info_port = ready["info_tls_port"] if use_tls else ready["info_port"]
    member_port = ready["member_tls_port"] if use_tls else ready["member_port"]
    location = switches["server_location"]
    files = ready["files_base"]
    app = {"ver": "6.2.0.1", "vn": "6.2.0", "url": files + "Lumora_Setup.exe",
           "enforce": switches["enforce"], "desc": "修正報價顯示問題"}
    app.update(switches["app"])
    reply = {"code": "00000", "message": "OK"}
    if rest:
        reply.update({
            "app": app,
            "disclaimer": {"id": "D20261201", "title": "風險預告書",
                           "content": urllib.parse.quote_plus(DISCLAIMER_TEXT)},
            "ann": [{"type": "1", "occasion": "L", "title": "系統維護公告",
                     "url": ready["rest_base"] + "/ann/1", "sd": "20261201", "ed": "20261231"}],
            "trade": [{"name": "主機一", "ip": [_address(ready["info_port"])]}],
            "quote": [{"name": "PIKE", "ip": [_address(ready["info_port"])]},
                      {"name": "FAST", "ip": [_address(ready["closed_port"])]}],
            "server_location": location,
            "tf": [{"ip": ready["rest_base"], "sl": location},
                   {"ip": "https://localhost:%d" % ready["https_port"], "sl": "1"}],
            "wnz": [{"ip": _address(info_port), "sl": location}],
            "cdn": [files],
            "ai": [_address(ready["info_port"])],
            "dlv": [_address(ready["info_port"])],
            "kelto": [_address(member_port)],
            "muro": ["muro-3"],
            "ex": [ready["rest_base"]],
        })
    else:
        reply.update({
            "server_location": location,
            "app": app,
            "tf": [{"ip": ready["rest_base"], "sl": location}],
            "wnz": [{"ip": _address(info_port), "sl": location}],
            "kelto": [_address(member_port)],
            "quote": [{"name": "PIKE", "ip": [_address(ready["info_port"])]},
                      {"name": "FAST", "ip": [_address(ready["closed_port"])]}],
            "cdn": [files],
            "trade": [{"name": "主機一", "ip": _address(ready["info_port"]), "ct": 2},
                      {"name": "主機一", "ip": _address(ready["member_port"]), "ct": 1}],
            "ai": [_address(ready["info_port"])],
            "dlv": [_address(ready["info_port"])],
            "muro": ["muro-3"],
            "ex": [ready["rest_base"]],
            "news": [{"ip": "127.0.0.1", "sl": location}],
        })
    for name in switches["omit"]:
        reply.pop(name, None)
    reply.update(switches["replaced"])
    return reply


def install(sim):
    switches = ServerInfoSwitches()
    sim.server_info = switches

    @with_context
    def telegram(request, context):
        missing = _missing_member(request, TELEGRAM_MEMBERS)
        if missing is not None:
            return {"code": "90001", "message": "missing member %s" % missing}
        return build_reply(sim.ready_info(), switches.snapshot(), context.tls, rest=False)

    def route(request):
        body = request.json()
        missing = _missing_member(body, REST_MEMBERS)
        if request.method != "POST" or missing is not None:
            return json_reply({"code": "90001", "message": "missing member %s" % missing}, status=400)
        return json_reply(build_reply(sim.ready_info(), switches.snapshot(), True, rest=True))

    sim.info_handlers[SERVER_INFO_API] = telegram
    sim.routes[GET_INFO_PATH] = route
    sim.commands["server_info"] = lambda command: switches.configure(command) or {}
    sim.reset_hooks.append(switches.defaults)
