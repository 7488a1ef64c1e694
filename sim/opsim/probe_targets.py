"""The targets of the client's start-up reachability probes: echo servers.

Each reads one chunk (up to 1024 bytes) and then, by its mode:
- "echo": sends the chunk back unchanged;
- "echo_wrong": sends other text;
- "echo_close": closes without answering.
Every chunk read is an event {"type":"probe","server":<mode>,"text":...}.
The quote probe needs only a port that accepts (any listener does) and one
that refuses ("closed_port").
"""

import socket

MODES = ("echo", "echo_wrong", "echo_close")
READ_TIMEOUT_S = 10.0


class EchoConnection:
    def __init__(self, server, sock, conn_id):
        self.server = server
        self.sock = sock
        self.conn_id = conn_id

    def run(self):
        self.sock.settimeout(READ_TIMEOUT_S)
        try:
            data = self.sock.recv(1024)
        except OSError:
            return "read failed"
        self.server.runtime.events.add({"server": self.server.name, "type": "probe", "conn": self.conn_id,
                                        "text": data.decode("latin-1")})
        if self.server.name == "echo":
            self.sock.sendall(data)
        elif self.server.name == "echo_wrong":
            self.sock.sendall(b"vornelRD3")
        return "closed"
