"""The data services of the start-up stages: the patch file list (telegram
203, /v1/getFileList), the product tree (207, /v1/getTree), jump points (208,
/v2/getJumpPoint), alert conditions (206, /v1/getAlert), the announcements
(214, 228, 229) and the TV channel list (235), and the download files that
the lists name, each served with its own modification time.

Versioned services (file_list, tree, jump_point, alert) answer
{"code":"80009"} when the request names the version they hold. Control
commands switch the replies until `reset`:

    {"cmd":"stage","service":"file_list","code":"80001"}       reply code only
    {"cmd":"stage","service":"tree","reply":{...}}             whole reply as given
    {"cmd":"stage","service":"tree","set":{"ver":"2"}}         members replaced
    {"cmd":"stage","service":"alert","version_check":false}    never "80009"
    {"cmd":"stage","service":"jump_point","kind":"F","set":{...}}   one kind only
    {"cmd":"stage","defaults":true}                            every service as shipped
    {"cmd":"put_file","path":"patch/SYS/a.ui","text":"...","mtime":1700000000}
    {"cmd":"put_file","path":"...","hex":"00ff","cut_after":3}  breaks off after 3 bytes
    {"cmd":"put_file","path":"...","text":"...","status":503}   answers with that status
    {"cmd":"remove_file","path":"patch/SYS/a.ui"}

Files live under /files/ of the HTTPS server, next to (and before) the
download folder of the command line.
"""

import copy
import email.utils
import threading

from .https_server import FILES_PREFIX, HttpReply, json_reply

# Service name -> (telegram, REST path, the request member naming the held version).
SERVICES = {
    "file_list": (203, "/v1/getFileList", "file_ver"),
    "tree": (207, "/v1/getTree", "tree_ver"),
    "jump_point": (208, "/v2/getJumpPoint", "ver"),
    "alert": (206, "/v1/getAlert", "ver"),
    "announcement": (214, None, None),
    "announcement_list": (228, None, None),
    "announcement_detail": (229, None, None),
    "tv_channels": (235, None, None),
}
VERSIONED = ("file_list", "tree", "jump_point", "alert")
JUMP_KINDS = ("S", "F", "O")
DEFAULT_MTIME = 1700000000  # 2023-11-14 22:13:20 UTC

DEFAULT_FILES = {
    "patch/SYS/SET/a.ui": ("<Window name=\"a\"/>\n", DEFAULT_MTIME),
    "patch/DAT/quote/b.dat": ("b-data-1", DEFAULT_MTIME + 3600),
    "tree/a.tree": ("tree a v1", DEFAULT_MTIME + 7200),
    "tree/b.tree": ("tree b v1", DEFAULT_MTIME + 7300),
}


def _jump_point(kind):
    tick = {"S": ("0.01", "0.05", "0.1"), "F": ("1", "5", "10"), "O": ("0.1", "0.5", "1")}[kind]
    return {
        "code": "00000", "ver": "2026121400000" + str(JUMP_KINDS.index(kind) + 1),
        "data": [
            {"market": "01", "type": "ETF", "id": "", "rule": [
                {"u": tick[0], "v": "10", "s": "未滿10元", "c": "less"},
                {"u": tick[1], "v": "50", "s": "10元至50元", "c": "less"},
                {"u": tick[2], "v": "100", "s": "50元以上", "c": "more"}]},
            {"market": "03", "type": "ETF", "id": "", "rule": [
                {"u": "0.01", "v": "50", "s": "全部", "c": "equal"}]},
            {"market": "05", "type": "W", "id": "2330" + kind, "rule": [
                {"u": "0.05", "v": "999", "s": "權證", "c": "less"}]},
        ],
    }


def default_replies():
    return {
        "file_list": {
            "code": "00000", "ver": "20261214000001", "path": "patch/",
            "list": [{"name": "SYS/SET/a.ui", "ver": "1"},
                     {"name": "DAT/quote/b.dat", "ver": "1"}],
        },
        "tree": {
            "code": "00000", "ver": "20261214000002", "path": "tree/",
            "list": [{"treeID": "1", "func": "Q", "type": "S", "ver": "1", "fileName": "a.tree"},
                     {"treeID": "2", "func": "Q", "type": "F", "ver": "1", "fileName": "b.tree"}],
        },
        "jump_point": {kind: _jump_point(kind) for kind in JUMP_KINDS},
        "alert": {
            "code": "00000", "ver": "20261214000003",
            "condition": [
                {"id": "C1", "code": "PRICE_UP", "name": "價格上漲", "desc": "成交價高於", "unit": "元", "it": "N"},
                {"id": "C2", "code": "TIME", "name": "時間", "desc": "到達時間", "unit": "HH:MM", "it": "T"},
                {"id": "C3", "code": "NOTE", "name": "備註", "desc": "", "unit": "", "it": ""},
            ],
            "markets": [
                {"mid": "TW", "mt": "1-3", "group": [
                    {"code": "G1", "name": "價格", "items": ["C1", "C9", "C2"]}]},
                {"mid": "TW", "mt": "7", "group": [{"code": "G2", "name": "其他", "items": ["C3"]}]},
                {"mid": "US", "mt": ""},
            ],
            "notify": [
                {"display": "視窗", "desc": "跳出視窗", "value": "1", "def": "Y"},
                {"display": "聲音", "desc": "播放聲音", "value": "2", "def": "N"},
            ],
        },
        "announcement": {"code": "00000", "pub": {"t": "系統公告", "d": "今晚系統維護"}},
        "announcement_list": {
            "code": "00000",
            "list": [
                {"id": "101", "t": "A", "p": "2", "k": "1", "c": "1", "sdt": "2026-12-10 08:00:00"},
                {"id": "102", "t": "B", "p": "2", "k": "9", "c": "1", "sdt": "2026-12-01 08:00:00"},
                {"id": "103", "t": "C", "p": "3", "k": "1", "c": "2", "sdt": "2026-12-12 08:00:00"},
            ],
        },
        "announcement_detail": {"code": "00000", "t": "公告", "d": "內容", "k": "1",
                                "sdt": "2026-12-10 08:00:00", "url": "https://example.invalid/a"},
        "tv_channels": {
            "code": "00000",
            "list": [{"n": "財經台", "t": "live", "url": "https://example.invalid/tv1", "s": "1", "seq": 2},
                     "not an object",
                     {"n": "新聞台", "t": "live", "url": "https://example.invalid/tv2", "s": "1", "seq": "x"}],
        },
    }


class StageSwitches:
    def __init__(self):
        self._lock = threading.Lock()
        self.defaults()

    def defaults(self):
        with self._lock:
            self.replies = default_replies()
            self.codes = {}
            self.version_check = {name: True for name in VERSIONED}

    def configure(self, command):
        if command.get("defaults"):
            self.defaults()
        service = command.get("service")
        if service is None:
            return
        if service not in SERVICES:
            raise ValueError("unknown service %r" % service)
        with self._lock:
            kind = command.get("kind")
            if service == "jump_point" and kind is not None and kind not in JUMP_KINDS:
                raise ValueError("kind must be one of S, F, O")
            key = (service, kind) if service == "jump_point" and kind else service
            if "code" in command:
                code = command["code"]
                if code is None:
                    self.codes.pop(key, None)
                else:
                    self.codes[key] = str(code)
            if "version_check" in command and service in VERSIONED:
                self.version_check[service] = bool(command["version_check"])
            targets = ([self.replies[service][kind]] if service == "jump_point" and kind
                       else list(self.replies[service].values()) if service == "jump_point"
                       else [self.replies[service]])
            if "reply" in command:
                if service == "jump_point":
                    for name in ([kind] if kind else JUMP_KINDS):
                        self.replies[service][name] = copy.deepcopy(command["reply"])
                    targets = [self.replies[service][name] for name in ([kind] if kind else JUMP_KINDS)]
                else:
                    self.replies[service] = copy.deepcopy(command["reply"])
                    targets = [self.replies[service]]
            if "set" in command:
                if not isinstance(command["set"], dict):
                    raise ValueError("set must be an object")
                for target in targets:
                    if isinstance(target, dict):
                        target.update(copy.deepcopy(command["set"]))

    def answer(self, service, request):
        """The reply to a request (a dict, or anything when it was not JSON)."""
        with self._lock:
            request = request if isinstance(request, dict) else {}
            kind = str(request.get("type", "S")) if service == "jump_point" else None
            if service == "jump_point" and kind not in JUMP_KINDS:
                kind = "S"
            code = self.codes.get((service, kind)) or self.codes.get(service)
            if code is not None:
                return {"code": code, "message": "service refused the request"}
            reply = copy.deepcopy(self.replies[service][kind] if kind else self.replies[service])
            version_member = SERVICES[service][2]
            if (version_member and self.version_check.get(service) and isinstance(reply, dict)
                    and reply.get("code") == "00000" and request.get(version_member) == reply.get("ver")):
                return {"code": "80009", "message": "unchanged"}
            return reply


class DownloadFiles:
    """Files served under /files/ from memory, each with its own time."""

    def __init__(self, routes):
        self._routes = routes
        self._lock = threading.Lock()
        self._paths = set()

    def put(self, command):
        path = str(command.get("path", "")).lstrip("/")
        if not path or ".." in path.split("/"):
            raise ValueError("path must be a relative path without ..")
        if "hex" in command:
            data = bytes.fromhex(str(command["hex"]))
        else:
            data = str(command.get("text", "")).encode("utf-8")
        mtime = int(command.get("mtime", DEFAULT_MTIME))
        status = int(command.get("status", 200))
        cut_after = command.get("cut_after")
        cut_after = None if cut_after is None else int(cut_after)

        def route(request):
            if request.method not in ("GET", "HEAD"):
                return HttpReply(status=405, body=b"method not allowed", content_type="text/plain")
            if status != 200:
                return HttpReply(status=status, body=b"simulated status %d" % status,
                                 content_type="text/plain")
            return HttpReply(body=data, content_type="application/octet-stream", cut_after=cut_after,
                             headers={"Last-Modified": email.utils.formatdate(mtime, usegmt=True)})

        with self._lock:
            self._routes[FILES_PREFIX + path] = route
            self._paths.add(path)
        return {"path": path, "length": len(data), "url_path": FILES_PREFIX + path}

    def remove(self, path):
        path = str(path).lstrip("/")
        with self._lock:
            removed = path in self._paths
            self._paths.discard(path)
            self._routes.routes.pop(FILES_PREFIX + path, None)
        return removed

    def defaults(self):
        with self._lock:
            for path in self._paths:
                self._routes.routes.pop(FILES_PREFIX + path, None)
            self._paths.clear()
        for path, (text, mtime) in DEFAULT_FILES.items():
            self.put({"path": path, "text": text, "mtime": mtime})


def install(sim):
    switches = StageSwitches()
    files = DownloadFiles(sim.routes)
    files.defaults()
    sim.stage_data = switches
    sim.download_files = files

    for service, (api, path, _) in SERVICES.items():
        def telegram(request, service=service):
            return switches.answer(service, request)
        sim.info_handlers[api] = telegram
        if path is not None:
            def route(request, service=service):
                body = request.json()
                if request.method != "POST" or not isinstance(body, dict) or not isinstance(
                        body.get("pid"), str):
                    return json_reply({"code": "90001", "message": "bad request"}, status=400)
                return json_reply(switches.answer(service, body))
            sim.routes[path] = route

    def put_file(command):
        return files.put(command)

    def remove_file(command):
        return {"removed": files.remove(command.get("path", ""))}

    sim.commands["stage"] = lambda command: switches.configure(command) or {}
    sim.commands["put_file"] = put_file
    sim.commands["remove_file"] = remove_file
    sim.reset_hooks.append(switches.defaults)
    sim.reset_hooks.append(files.defaults)
