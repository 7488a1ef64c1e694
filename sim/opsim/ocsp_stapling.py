"""TLS listeners that staple an OCSP response for the run's server certificate.

Python's ssl module cannot staple, so these listeners speak TLS through
pyOpenSSL (Debian's python3-openssl). Each shows the usual server
certificate (127.0.0.1 and localhost, signed by the run's CA) and, when the
client asks for the certificate status, staples a response signed by the
run's CA:
- "ocsp_good": the certificate is good;
- "ocsp_revoked": the certificate is revoked.
After the handshake a request that starts like HTTP gets "200 ok"; anything
else is read and the connection closed. Events: {"type":"stapled",
"server":<mode>} when a response was stapled, {"type":"tls_done",...} with
"ok" after the handshake.
"""

import socket
import struct

from OpenSSL import SSL

MODES = ("ocsp_good", "ocsp_revoked")
READ_TIMEOUT_S = 10
HTTP_OK = (b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
           b"Connection: close\r\n\r\nok")


def make_context(pki, mode, events):
    with open(pki.ocsp_good if mode == "ocsp_good" else pki.ocsp_revoked, "rb") as handle:
        response = handle.read()
    context = SSL.Context(SSL.TLS_SERVER_METHOD)
    context.set_min_proto_version(SSL.TLS1_2_VERSION)
    context.use_certificate_file(pki.server_cert)
    context.use_privatekey_file(pki.server_key)

    def staple(_connection, _data):
        events.add({"server": mode, "type": "stapled"})
        return response

    context.set_ocsp_server_callback(staple)
    return context


class StaplingConnection:
    def __init__(self, server, sock, conn_id):
        self.server = server
        self.sock = sock
        self.conn_id = conn_id

    def run(self):
        events = self.server.runtime.events
        # pyOpenSSL works on the descriptor itself: a blocking one with an OS time-out.
        self.sock.setblocking(True)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, struct.pack("ll", READ_TIMEOUT_S, 0))
        connection = SSL.Connection(self.server.stapling_context, self.sock)
        connection.set_accept_state()
        try:
            connection.do_handshake()
        except (SSL.Error, OSError) as error:
            events.add({"server": self.server.name, "type": "tls_done", "conn": self.conn_id,
                        "ok": False, "error": str(error)})
            return "tls failed"
        events.add({"server": self.server.name, "type": "tls_done", "conn": self.conn_id, "ok": True})
        try:
            data = connection.recv(65536)
            if data.split(b" ", 1)[0] in (b"GET", b"POST", b"HEAD"):
                connection.sendall(HTTP_OK)
            connection.shutdown()
        except (SSL.Error, OSError):
            pass
        return "closed"
