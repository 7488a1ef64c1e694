"""Settings the simulator shares with the shell.

Constants that the shell keeps in SYS\\SET\\SystemSetting.ini are read from the
same file, so the simulator and the shell agree on them. Each setting has the
shipped default, an ini section and key, and a command-line option that wins
over the file. Later work adds its rows to SETTINGS.
"""

import codecs
from dataclasses import dataclass
from typing import Callable, Dict, Optional


@dataclass(frozen=True)
class Setting:
    name: str           # attribute name in SimSettings.values
    section: str
    key: str
    default: str
    option: str         # command-line option, e.g. "--frame-magic"
    parse: Callable[[str], object]
    help: str


def _parse_magic(text):
    data = bytes.fromhex(text.replace(" ", ""))
    if len(data) != 4:
        raise ValueError("a frame magic is 4 bytes (8 hexadecimal digits)")
    return data


SETTINGS = (
    Setting("frame_magic", "RZBTCP", "MAGIC", "88025252", "--frame-magic", _parse_magic,
            "first 4 bytes of every framed-TCP request and reply header (hex)"),
)


def read_ini_text(path: str) -> Optional[str]:
    """The text of an ini file as the shell reads it: UTF-16LE with a byte-order
    mark, UTF-8 (with or without a mark), else the ANSI code page (CP950)."""
    try:
        with open(path, "rb") as handle:
            raw = handle.read(4 * 1024 * 1024)
    except OSError:
        return None
    if raw.startswith(codecs.BOM_UTF16_LE):
        return raw[2:].decode("utf-16-le", errors="replace")
    if raw.startswith(codecs.BOM_UTF8):
        return raw[3:].decode("utf-8", errors="replace")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp950", errors="replace")


def parse_ini(text: str) -> Dict[str, Dict[str, str]]:
    """Sections and keys, both compared without regard to case, as Windows
    profile calls do. The first occurrence of a key wins."""
    sections: Dict[str, Dict[str, str]] = {}
    current = None
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped or stripped.startswith(";"):
            continue
        if stripped.startswith("[") and "]" in stripped:
            name = stripped[1:stripped.index("]")].strip().lower()
            current = sections.setdefault(name, {})
            continue
        if current is None or "=" not in stripped:
            continue
        key, value = stripped.split("=", 1)
        key = key.strip().lower()
        value = value.strip()
        if len(value) >= 2 and value[0] == value[-1] == '"':
            value = value[1:-1]
        current.setdefault(key, value)
    return sections


class SimSettings:
    """Resolved setting values: command line, then the ini file, then the
    shipped default."""

    def __init__(self, ini_path: Optional[str] = None, overrides: Optional[Dict[str, str]] = None):
        self.ini_path = ini_path
        self.sources: Dict[str, str] = {}
        self.values: Dict[str, object] = {}
        text = read_ini_text(ini_path) if ini_path else None
        sections = parse_ini(text) if text is not None else {}
        overrides = overrides or {}
        for setting in SETTINGS:
            raw, source = setting.default, "default"
            from_file = sections.get(setting.section.lower(), {}).get(setting.key.lower())
            if from_file:
                raw, source = from_file, "ini"
            if overrides.get(setting.name) is not None:
                raw, source = overrides[setting.name], "option"
            self.values[setting.name] = setting.parse(raw)
            self.sources[setting.name] = source

    def __getattr__(self, name):
        values = self.__dict__.get("values", {})
        if name in values:
            return values[name]
        raise AttributeError(name)
