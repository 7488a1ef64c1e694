"""The member centre's sign-in services: telegrams 102 (SMS code request),
104 (account sign-in), 138 (its key-challenge answer), 139 (password
sign-in), 140 (device sign-in), 141 (its key-challenge answer), 142 (SMS code
sign-in), 105/106 (portfolio read and write), and REST "/v2/login".

Members, passwords and mobile numbers live in `MemberStore`; the shipped ones
are in DEFAULT_MEMBERS. A password sign-in carries "upw": the Base64 (with
padding) of the SHA-512 of the password's bytes in CP950; the store computes
that digest itself from the clear password it keeps.

Key challenge (104 -> 138, 140 -> 141): with the switch "challenge" on, a
sign-in that would succeed answers {"code":"90085","kid","ktime"} instead,
and the follow-up must repeat the sign-in and carry "kid", "ktime" and
"ak". This simulator's rule for the answer:

    ak = lowercase hex MD5 of the UTF-8 text  kid + "|" + ktime + "|" + hid

where hid is the "hid" member of the follow-up request. A kid is good for
one answer only, and only for the telegram that follows its own sign-in.

SMS codes: 102 issues a random six-digit code for a mobile number of a known
member (`{"cmd":"member_otp","mobile":...}` tells the tests the code); 142
accepts it once.

Control (until `reset`):

    {"cmd":"member","challenge":true}              104/140 answer with a challenge
    {"cmd":"member","api":139,"code":"80001"}      that telegram answers only code+message
    {"cmd":"member","api":104,"omit":["token"]}    success replies lack those members
    {"cmd":"member","add":{"account":..,"password":..,"mobile":..,"mem":..}}
    {"cmd":"member","defaults":true}               everything as shipped
    {"cmd":"member_otp","mobile":"0912345678"}     -> {"code": the last code issued}
    {"cmd":"member","issued":true}                 -> {"tokens": every token issued so far}

Framed faults (close, no_reply, delay, ...) apply to these telegrams by
"api" as to any other.
"""

import base64
import copy
import hashlib
import secrets
import threading
import time

from .https_server import json_reply

LOGIN_PATH = "/v2/login"

SUCCESS = "00000"
CHALLENGE = "90085"

DEFAULT_MEMBERS = [
    {"account": "A123456789", "password": "Secret#Pw12", "mobile": "0912345678", "mem": "M0001",
     "uid": "U0001"},
    {"account": "B223344556", "password": "密碼測試99", "mobile": "0922333444", "mem": "M0002",
     "uid": "U0002"},
]

IDENTITY_MEMBERS = ("pid", "app_key", "app_ver", "platform", "device", "hid")
# The portfolio telegrams carry a shorter identity of their own.
PORTFOLIO_MEMBERS = ("pid", "platform", "device", "hid", "mem")


def password_digest(password):
    """Base64 of the SHA-512 of the password in CP950 ("upw")."""
    return base64.b64encode(hashlib.sha512(password.encode("cp950")).digest()).decode("ascii")


def challenge_answer(kid, ktime, hid):
    return hashlib.md5((kid + "|" + ktime + "|" + hid).encode("utf-8")).hexdigest()


class MemberStore:
    def __init__(self):
        self._lock = threading.Lock()
        self.defaults()

    def defaults(self):
        with self._lock:
            self.members = copy.deepcopy(DEFAULT_MEMBERS)
            self.challenge = False
            self.codes = {}      # api -> forced reply code
            self.omit = {}       # api -> members left out of a success reply
            self.challenges = {}  # kid -> (api of the follow-up, ktime)
            self.otps = {}        # mobile -> code
            self.portfolios = {}  # mem -> text
            self.tokens_issued = []

    # ---- control ------------------------------------------------------------

    def configure(self, command):
        if command.get("defaults"):
            self.defaults()
        with self._lock:
            if "challenge" in command:
                self.challenge = bool(command["challenge"])
            api = command.get("api")
            if "code" in command:
                if api is None:
                    raise ValueError("code needs api")
                if command["code"] is None:
                    self.codes.pop(int(api), None)
                else:
                    self.codes[int(api)] = str(command["code"])
            if "omit" in command:
                if api is None:
                    raise ValueError("omit needs api")
                self.omit[int(api)] = [str(name) for name in command["omit"]]
            if "add" in command:
                member = dict(command["add"])
                for name in ("account", "password", "mobile", "mem", "uid"):
                    member[name] = str(member.get(name, ""))
                self.members.append(member)
            if command.get("issued"):
                return {"tokens": list(self.tokens_issued)}
        return {}

    def last_otp(self, command):
        with self._lock:
            return {"code": self.otps.get(str(command.get("mobile", "")))}

    # ---- replies ------------------------------------------------------------

    def _find(self, name, value):
        for member in self.members:
            if value and member.get(name) == value:
                return member
        return None

    def _granted(self, api, member):
        token = secrets.token_hex(16)
        self.tokens_issued.append(token)
        reply = {
            "code": SUCCESS, "message": "OK", "mem": member["mem"], "token": token,
            "uid": member["uid"], "vornel_token": "V" + secrets.token_hex(8),
            "authority": [{"mid": "1", "push": "Y"}, {"mid": "5", "push": "N"}],
            "portfolio": {"code": SUCCESS, "list": [{"id": "2330"}, {"id": "2317"}]},
        }
        for name in self.omit.get(api, []):
            reply.pop(name, None)
        return reply

    def _challenge(self, follow_up):
        kid = secrets.token_hex(8)
        ktime = time.strftime("%Y%m%d%H%M%S")
        self.challenges[kid] = (follow_up, ktime)
        return {"code": CHALLENGE, "message": "key challenge", "kid": kid, "ktime": ktime}

    def _answered(self, api, request):
        kid, ktime, ak = (str(request.get(name, "")) for name in ("kid", "ktime", "ak"))
        pending = self.challenges.pop(kid, None)
        if pending is None or pending != (api, ktime):
            return False
        return secrets.compare_digest(ak, challenge_answer(kid, ktime, str(request.get("hid", ""))))

    def answer(self, api, request):
        required = PORTFOLIO_MEMBERS if api in (105, 106) else IDENTITY_MEMBERS
        if not isinstance(request, dict) or any(
                not isinstance(request.get(name), str) for name in required):
            return {"code": "90001", "message": "bad request"}
        with self._lock:
            forced = self.codes.get(api)
            if forced is not None:
                return {"code": forced, "message": "simulated code " + forced}
            return self._answer(api, request)

    def _answer(self, api, request):
        if api == 102:
            member = self._find("mobile", request.get("mobile"))
            if member is None:
                return {"code": "80004", "message": "門號未註冊"}
            self.otps[member["mobile"]] = "%06d" % secrets.randbelow(1000000)
            return {"code": SUCCESS, "message": "OK"}
        if api == 142:
            mobile, otp = request.get("uid"), request.get("otp")
            member = self._find("mobile", mobile)
            expected = self.otps.get(mobile or "")
            if member is None or expected is None or not secrets.compare_digest(str(otp), expected):
                return {"code": "80003", "message": "驗證碼錯誤"}
            del self.otps[mobile]
            return self._granted(api, member)
        if api == 139:
            member = self._find("account", request.get("acc"))
            if member is None or request.get("upw") != password_digest(member["password"]):
                return {"code": "80101", "message": "帳號或密碼錯誤"}
            return self._granted(api, member)
        if api in (104, 138):
            member = self._find("account", request.get("acc"))
            if member is None or request.get("uid") != request.get("acc"):
                return {"code": "80002", "message": "帳號不存在"}
            if api == 138:
                if not self._answered(138, request):
                    return {"code": "80005", "message": "金鑰驗證失敗"}
                return self._granted(api, member)
            if self.challenge:
                return self._challenge(138)
            return self._granted(api, member)
        if api in (140, 141):
            device = {"mem": "D" + str(request.get("uid", ""))[:12], "uid": str(request.get("uid", ""))}
            if not device["uid"]:
                return {"code": "80006", "message": "裝置不明"}
            if api == 141:
                if not self._answered(141, request):
                    return {"code": "80005", "message": "金鑰驗證失敗"}
                return self._granted(api, device)
            if self.challenge:
                return self._challenge(141)
            return self._granted(api, device)
        if api == 105:
            return {"code": SUCCESS, "data": self.portfolios.get(request.get("mem", ""), "")}
        if api == 106:
            self.portfolios[str(request.get("mem", ""))] = str(request.get("data", ""))
            return {"code": SUCCESS}
        return {"code": "99999", "message": "no handler"}

    def rest_login(self, request):
        """REST sign-in with the stored account: 104's rules without a challenge."""
        if not isinstance(request, dict):
            return {"code": "90001", "message": "bad request"}
        with self._lock:
            forced = self.codes.get(104)
            if forced is not None:
                return {"code": forced, "message": "simulated code " + forced}
            member = self._find("account", request.get("acc"))
            if member is None:
                return {"code": "80002", "message": "帳號不存在"}
            return self._granted(104, member)


MEMBER_APIS = (102, 104, 105, 106, 138, 139, 140, 141, 142)


def install(sim):
    store = MemberStore()
    sim.member_centre = store
    for api in MEMBER_APIS:
        sim.member_handlers[api] = lambda request, api=api: store.answer(api, request)

    def login_route(request):
        if request.method != "POST":
            return json_reply({"code": "90001", "message": "bad request"}, status=405)
        return json_reply(store.rest_login(request.json()))

    sim.routes[LOGIN_PATH] = login_route
    sim.commands["member"] = store.configure
    sim.commands["member_otp"] = store.last_otp
    sim.reset_hooks.append(store.defaults)
