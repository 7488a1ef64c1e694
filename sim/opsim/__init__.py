"""Lumora's operator simulator: framed-TCP information and member-centre
servers, REST over HTTPS, downloads, test certificates and fault injection."""

from .simulator import INSTALLERS, Simulator  # noqa: F401
