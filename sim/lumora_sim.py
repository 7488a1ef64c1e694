#!/usr/bin/python3
"""Runs the operator simulator until stdin closes or SIGTERM.

Prints one JSON line on stdout when every server listens (ports, CA file,
...); see sim/README.md for its members and for the control channel.
"""

import argparse
import json
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from opsim.settings import SETTINGS, SimSettings  # noqa: E402
from opsim.simulator import DEFAULT_IDLE_TIMEOUT_S, Simulator  # noqa: E402

DEFAULT_MAX_LIFETIME_S = 4 * 3600


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Lumora operator simulator")
    parser.add_argument("--settings", metavar="SystemSetting.ini",
                        help="the shell's SYS\\SET\\SystemSetting.ini (defaults apply when absent)")
    parser.add_argument("--files", metavar="DIR", help="folder served under /files/")
    parser.add_argument("--cert-dir", metavar="DIR",
                        help="where to write the run's certificates (default: a temporary "
                             "folder removed at exit)")
    parser.add_argument("--fault", action="append", default=[], metavar="JSON",
                        help="a fault in force from the start (repeatable)")
    parser.add_argument("--idle-timeout", type=float, default=DEFAULT_IDLE_TIMEOUT_S,
                        metavar="S", help="close a connection silent for this long")
    parser.add_argument("--max-lifetime", type=float, default=DEFAULT_MAX_LIFETIME_S,
                        metavar="S", help="stop after this long whatever happens")
    parser.add_argument("--ignore-stdin", action="store_true",
                        help="do not stop when stdin closes (stop with SIGTERM)")
    for setting in SETTINGS:
        parser.add_argument(setting.option, dest="setting_" + setting.name, metavar="VALUE",
                            help="%s (ini [%s] %s, default %s)"
                                 % (setting.help, setting.section, setting.key, setting.default))
    return parser.parse_args(argv)


def stop_with_parent():
    """Asks the kernel for SIGTERM when the parent process dies."""
    try:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        pr_set_pdeathsig = 1
        libc.prctl(pr_set_pdeathsig, signal.SIGTERM, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def watch_stdin(stop):
    def run():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except (OSError, ValueError):
            pass
        stop.set()
    threading.Thread(target=run, daemon=True, name="stdin-watch").start()


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    overrides = {s.name: getattr(args, "setting_" + s.name) for s in SETTINGS}
    try:
        settings = SimSettings(args.settings, overrides)
        faults = [json.loads(text) for text in args.fault]
        sim = Simulator(settings=settings, files_dir=args.files, cert_dir=args.cert_dir,
                        faults=faults, idle_timeout_s=args.idle_timeout)
    except ValueError as error:
        print("lumora_sim: %s" % error, file=sys.stderr)
        return 2
    stop = sim.runtime.stop
    # Nothing but the ready line goes to stdout, and nothing to stderr while
    # serving: a parent that does not drain the pipe must never block us.
    threading.excepthook = lambda hook: sim.runtime.events.add(
        {"server": "sim", "type": "internal_error", "thread": getattr(hook.thread, "name", ""),
         "error": repr(hook.exc_value)})
    parent = os.getppid()
    stop_with_parent()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    ready = sim.start()
    sys.stdout.write(json.dumps(ready, separators=(",", ":")) + "\n")
    sys.stdout.flush()
    if not args.ignore_stdin:
        watch_stdin(stop)
    waited = 0.0
    while not stop.wait(0.5):
        waited += 0.5
        if waited >= args.max_lifetime or os.getppid() != parent:
            break
    sim.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
