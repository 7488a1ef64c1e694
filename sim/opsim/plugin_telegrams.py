"""The information server's telegrams that the plug-ins send through the host:
168 stores a member's main force list ("list" of strings), 169 returns it, and
the 9xx functions (901, 906-908, 915-920) answer with the request they got.

168 and 169 need a JSON object with "mem" and "hid" strings; the list is kept
per member. Anything else answers code "90001". A 9xx request that is JSON
answers {"code":"00000","api":N,"request":<the request>}; other text answers
code "90001".
"""

import threading

API_SET_MAIN_FORCE = 168
API_GET_MAIN_FORCE = 169
PASS_THROUGH_APIS = (901, 906, 907, 908, 915, 916, 917, 918, 919, 920)
MAX_LIST_ITEMS = 1000


class MainForceStore:
    def __init__(self):
        self._lock = threading.Lock()
        self.lists = {}

    def reset(self):
        with self._lock:
            self.lists.clear()

    @staticmethod
    def _checked(request):
        if not isinstance(request, dict) or not isinstance(request.get("mem"), str) \
                or not isinstance(request.get("hid"), str):
            return None
        return request["mem"]

    def set(self, request):
        mem = self._checked(request)
        items = request.get("list") if isinstance(request, dict) else None
        if mem is None or not isinstance(items, list) or len(items) > MAX_LIST_ITEMS \
                or not all(isinstance(item, str) for item in items):
            return {"code": "90001", "message": "bad request"}
        with self._lock:
            self.lists[mem] = list(items)
        return {"code": "00000", "message": "OK"}

    def get(self, request):
        mem = self._checked(request)
        if mem is None:
            return {"code": "90001", "message": "bad request"}
        with self._lock:
            items = list(self.lists.get(mem, []))
        return {"code": "00000", "list": items}


def pass_through(api):
    def handler(request):
        if isinstance(request, str):
            return {"code": "90001", "message": "request is not JSON"}
        return {"code": "00000", "api": api, "request": request}
    return handler


def install(sim):
    store = MainForceStore()
    sim.main_force = store
    sim.info_handlers[API_SET_MAIN_FORCE] = store.set
    sim.info_handlers[API_GET_MAIN_FORCE] = store.get
    for api in PASS_THROUGH_APIS:
        sim.info_handlers[api] = pass_through(api)
    sim.reset_hooks.append(store.reset)
