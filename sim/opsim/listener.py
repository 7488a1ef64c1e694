"""Loopback listening sockets shared by the simulator's servers."""

import socket

# How often an accept loop wakes to see whether it should stop.
ACCEPT_POLL_S = 0.2


def open_loopback_listener(backlog: int) -> socket.socket:
    """A TCP socket listening on a free port of 127.0.0.1, polling accepts."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(backlog)
    listener.settimeout(ACCEPT_POLL_S)
    return listener
