"""The exception server of crash reports: "/exception" (a form post with the
machine description), "/upload" (a multipart upload of the dump with its
record fields) and "/feedback" (the user's description as a form post).

Forms are decoded as application/x-www-form-urlencoded. An upload is accepted
with {"code":"0000"} when it carries a file part and its "MD5" field names
that file's MD5 (letter case ignored); otherwise the answer is code "9001"
with a message. Each request is kept in `CrashReportStore` and also logged
as an event of type "crash_exception", "crash_upload" or "crash_feedback"
whose "fields" hold the decoded form (for an upload, the file's name, size
and MD5 take the place of its bytes).
"""

import email.parser
import email.policy
import hashlib
import threading
import urllib.parse

from .https_server import json_reply

EXCEPTION_PATH = "/exception"
UPLOAD_PATH = "/upload"
FEEDBACK_PATH = "/feedback"


def decode_form(body: bytes) -> dict:
    """Each field's last value; a value without "=" is an empty field."""
    text = body.decode("utf-8", errors="replace")
    return {k: v for k, v in urllib.parse.parse_qsl(text, keep_blank_values=True)}


def decode_multipart(content_type: str, body: bytes):
    """(fields, files): fields by name as text; files as name -> (file name, bytes)."""
    head = ("Content-Type: %s\r\nMIME-Version: 1.0\r\n\r\n" % content_type).encode("latin-1")
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    fields, files = {}, {}
    if not message.is_multipart():
        return fields, files
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        if name is None:
            continue
        data = part.get_payload(decode=True) or b""
        filename = part.get_filename()
        if filename is not None:
            files[name] = (filename, data)
        else:
            fields[name] = data.decode("utf-8", errors="replace")
    return fields, files


class CrashReportStore:
    def __init__(self, events):
        self._lock = threading.Lock()
        self._events = events
        self.exceptions = []
        self.uploads = []
        self.feedback = []

    def _keep(self, kind, into, fields):
        with self._lock:
            into.append(fields)
        self._events.add({"server": "https", "type": "crash_" + kind, "fields": fields})

    def exception(self, request):
        self._keep("exception", self.exceptions, decode_form(request.body))
        return json_reply({"code": "0000"})

    def feedback_post(self, request):
        self._keep("feedback", self.feedback, decode_form(request.body))
        return json_reply({"code": "0000"})

    def upload(self, request):
        fields, files = decode_multipart(request.headers.get("content-type", ""), request.body)
        record = dict(fields)
        accepted = False
        if files:
            _, (filename, data) = next(iter(files.items()))
            digest = hashlib.md5(data).hexdigest()
            record.update({"file_name": filename, "file_size": str(len(data)), "file_md5": digest})
            accepted = fields.get("MD5", "").lower() == digest
        self._keep("upload", self.uploads, record)
        if accepted:
            return json_reply({"code": "0000", "message": "OK"})
        return json_reply({"code": "9001", "message": "missing dump or MD5 mismatch"})


def install(sim):
    store = CrashReportStore(sim.runtime.events)
    sim.crash_reports = store
    sim.routes[EXCEPTION_PATH] = store.exception
    sim.routes[UPLOAD_PATH] = store.upload
    sim.routes[FEEDBACK_PATH] = store.feedback_post
