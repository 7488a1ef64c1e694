#!/usr/bin/env python3
"""Finds the public member functions of controls that change what a control
draws without asking its repaint.

The rule: a public member function of a control class (a class that derives
from CControlBase, under src/ui, src/mainwnd and plugins) that writes a
member its class's drawing reads must mark the control, itself or through a
member function it calls. Its drawing is DrawControl, every Draw*, OnDraw*
and Paint* function of the class and its bases, and every member function
they call; a function the drawing calls is part of it and needs no mark.
A mark is UpdateControl, MarkAfterLoad, MarkPlace, InvalidateRect, SetRect,
ReportChildArea, OnControlUpdate (on any receiver) or SetUpdate(FALSE) with
a request, or any member function that calls one of them.

A write is an assignment (=, op=, ++, --) to a member or a part of it, a
mutating call on a member value (m_list.push_back(...), m_text.Empty(), ...),
its address taken (&m_x) or a member passed to a member function's
non-const reference parameter.

The sources are read as text, not compiled: comments and literals are
blanked, then classes, their access sections and the bodies of member
functions are found by matching braces. What the rule cannot see (a value
that a caller shows, a setter only called before the control is laid out)
is listed in tools/look_setters_allowed.txt, each name with its reason; a
name there that the rule no longer finds is noted, to be taken off.

With --mix FILE..., the test sources of the differential paint test, it
also checks that every public setter that changes what a control draws is
called there by its own name, or is listed with its reason in
tools/look_setters_not_in_mix.txt.

Run from anywhere: check_look_setters.py [--root DIR] [--allow FILE]
[--mix FILE...] [--list] [--look-setters]. Exits 1 and names each function
when one is found.
"""
import argparse
import re
import sys
from pathlib import Path

SOURCE_DIRS = ("src/ui", "src/mainwnd", "plugins")
BASE_CONTROL = "CControlBase"
# The toolkit's own bookkeeping: its drawing machinery is not a control's
# look, so the drawing closure does not descend into it.
INFRASTRUCTURE = {"CControlBase", "CDuiObject"}
# The members of the toolkit base that make a control's look.
SHOWN_BASE_MEMBERS = {"m_bIsVisible", "m_bIsDisable"}
MARKS = {
    "UpdateControl",
    "MarkAfterLoad",
    "MarkPlace",
    "InvalidateRect",
    "SetRect",
    "ReportChildArea",
    "OnControlUpdate",
    "SetControlVisible",
    "SetControlDisable",
    "RedrawWindow",
    "Invalidate",
}
# Calls on a member value that change it.
MUTATORS = re.compile(
    r"^(push_back|emplace_back|emplace|insert|erase|clear|resize|assign|pop_back|pop_front|push_front|"
    r"swap|reset|Empty|Format|AppendFormat|Append|SetString|Truncate|Delete|Insert|Replace|Remove|"
    r"MakeUpper|MakeLower|Trim|TrimLeft|TrimRight|Set\w*|Load\w*|Add\w*|Clear\w*|Attach|Detach|"
    r"CreateCompatibleBitmap|DeleteObject|release|Release)$"
)
DRAWING = re.compile(r"^(DrawControl|Draw\w*|OnDraw\w*|Paint\w*|OnPaint\w*)$")
KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "catch", "static_cast", "dynamic_cast",
    "reinterpret_cast", "const_cast", "new", "delete", "throw", "decltype", "alignof", "noexcept",
    "static_assert", "defined", "operator",
}


def blank(text):
    """Comments, string and character literals replaced by spaces (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and re.match(r'R"([^(\s]*)\(', text[i:i + 20]) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def match_close(text, start, open_char="{", close_char="}"):
    """Index just past the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == open_char:
            depth += 1
        elif text[i] == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def split_top(text, sep=","):
    parts, depth, cur = [], 0, []
    for ch in text:
        if ch in "(<[{":
            depth += 1
        elif ch in ")>]}":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    if "".join(cur).strip():
        parts.append("".join(cur))
    return parts


class Function:
    def __init__(self, cls, name, where):
        self.cls, self.name, self.where = cls, name, where
        self.bodies = []
        self.ref_params = set()  # positions of non-const reference parameters
        self.public = False


class Model:
    def __init__(self):
        self.bases = {}  # class -> [base names]
        self.members = {}  # (class, name) -> Function
        self.public = {}  # class -> set of public function names
        self.member_types = {}  # (class, member) -> the type's name
        self.member_of = {}  # member -> the classes that declare it

    def function(self, cls, name, where):
        key = (cls, name)
        if key not in self.members:
            self.members[key] = Function(cls, name, where)
        return self.members[key]


def note_params(fn, params):
    for index, param in enumerate(split_top(params)):
        p = param.split("=")[0]
        if "&" in p and "&&" not in p and not re.search(r"\bconst\b", p):
            fn.ref_params.add(index)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(:[^{;()]*)?\{")
FUNC_HEAD = re.compile(r"(~?\w+|operator\s*\S+?)\s*\(")


def parse_class_body(model, cls, kind, body, offset, text, path):
    access = "public" if kind == "struct" else "private"
    i, n = 0, len(body)
    start = 0
    while i < n:
        ch = body[i]
        m = re.match(r"\s*(public|protected|private)\s*:(?!:)", body[start:i + 1]) if ch == ":" else None
        if m and body[start:i + 1].strip() in ("public:", "protected:", "private:"):
            access = m.group(1)
            i += 1
            start = i
            continue
        if ch == ";":
            declare(model, cls, access, body[start:i], None, offset + start, text, path)
            i += 1
            start = i
            continue
        if ch == "{":
            head = body[start:i]
            end = match_close(body, i)
            if re.match(r"\s*(template\s*<[^>]*>\s*)?(class|struct|enum|union)\b", head) or "(" not in head:
                # a nested type or a member's braced initialiser: skip it
                j = end
                while j < n and body[j] in " \t\n":
                    j += 1
                if j < n and body[j] == ";":
                    end = j + 1
                if "(" not in head:
                    declare(model, cls, access, head, None, offset + start, text, path)
                if re.match(r"\s*(template\s*<[^>]*>\s*)?(class|struct|enum|union)\b", head) or end > j:
                    i = end
                    start = i
                    continue
                i = end
                continue
            if "=" in head.split("(")[0]:
                i = end
                continue
            declare(model, cls, access, head, body[i:end], offset + start, text, path)
            i = end
            start = i
            continue
        i += 1


def declare(model, cls, access, head, body, pos, text, path):
    head = re.sub(r"\btemplate\s*<[^>]*>", " ", head)
    first = head.find("(")
    before = head[:first] if first >= 0 else head
    if first < 0 or "=" in before:
        v = re.search(r"([A-Za-z_][\w:]*)\s*(<[^=]*>)?\s*[*&]*\s*\b(m_\w+)\b", before.split("=")[0])
        if v:
            model.member_types[(cls, v.group(3))] = v.group(1).split("::")[-1]
            model.member_of.setdefault(v.group(3), set()).add(cls)
        return
    m = re.search(r"(~?\w+)\s*$", before)
    if not m or m.group(1) in KEYWORDS:
        return
    name = m.group(1)
    fn = model.function(cls, name, f"{path}:{line_of(text, pos + len(head) - len(head.lstrip()))}")
    close = match_close(head, first, "(", ")")
    note_params(fn, head[first + 1:close - 1])
    if access == "public":
        model.public.setdefault(cls, set()).add(name)
    if body is not None:
        fn.bodies.append(body)


def parse_file(model, path, rel):
    text = blank(path.read_text(encoding="utf-8", errors="replace"))
    # Classes.
    for m in CLASS_HEAD.finditer(text):
        cls = m.group(2)
        bases = []
        if m.group(3):
            for base in split_top(m.group(3)[1:]):
                base = re.sub(r"\b(public|protected|private|virtual)\b", " ", base)
                base = re.sub(r"<.*>", "", base).strip()
                if base:
                    bases.append(base.split("::")[-1].strip())
        model.bases.setdefault(cls, [])
        model.bases[cls] = list(dict.fromkeys(model.bases[cls] + bases))
        open_at = m.end() - 1
        end = match_close(text, open_at)
        parse_class_body(model, cls, m.group(1), text[open_at + 1:end - 1], open_at + 1, text, rel)
    # Out-of-class definitions: Class::Name(params) qualifiers { body }.
    for m in re.finditer(r"\b(\w+)\s*::\s*(~?\w+)\s*\(", text):
        cls, name = m.group(1), m.group(2)
        open_at = m.end() - 1
        close = match_close(text, open_at, "(", ")")
        rest = text[close:close + 400]
        q = re.match(r"\s*((const|override|noexcept|final|&)\s*)*(->\s*[\w:<>,\s*&]+?)?\s*(\{|:[^:])", rest)
        if not q:
            continue
        brace = text.find("{", close) if q.group(4) == "{" else find_body_after_init(text, close + q.end() - 1)
        if brace < 0:
            continue
        # A definition stands at namespace level: the text before it ends a
        # statement or a block, or is its return type.
        end = match_close(text, brace)
        fn = model.function(cls, name, f"{rel}:{line_of(text, m.start())}")
        note_params(fn, text[open_at + 1:close - 1])
        fn.bodies.append(text[brace:end])


def find_body_after_init(text, at):
    """The brace that opens a constructor's body after its initialiser list."""
    i = at
    while i < len(text):
        if text[i] in "({":
            j = match_close(text, i, text[i], ")" if text[i] == "(" else "}")
            k = j
            while k < len(text) and text[k] in " \t\n":
                k += 1
            if text[i] == "{" and (k >= len(text) or text[k] != ","):
                # a braced member initialiser is followed by "," or "{"
                if k < len(text) and text[k] == "{":
                    i = k
                    continue
                return i
            i = j
            continue
        if text[i] == ";":
            return -1
        i += 1
    return -1


class Facts:
    """What one function's bodies do, by name."""

    def __init__(self, model, fn, helper):
        self.reads, self.writes, self.calls, self.marks = set(), set(), set(), False
        self.helper = helper
        self.ref_args = []  # (callee, position, member)
        for body in fn.bodies:
            self.scan(body)

    def scan(self, body):
        self.reads |= set(re.findall(r"\bm_\w+", body))
        member = r"(?<![\w.>])(?:this->)?(m_\w+)"
        for m in re.finditer(member + r"((?:\s*\[[^\]]*\]|\s*(?:\.|->)\s*\w+)*)\s*(\+\+|--|[-+*/%&|^]?=(?!=)|<<=|>>=)", body):
            chain = m.group(2)
            # m_p->field = ... writes what m_p points at; m_x.field = ... the member
            self.writes.add(m.group(1))
        for m in re.finditer(r"(\+\+|--)\s*(?:this->)?(m_\w+)", body):
            self.writes.add(m.group(2))
        for m in re.finditer(member + r"\s*\.\s*(\w+)\s*\(", body):
            if MUTATORS.match(m.group(2)):
                self.writes.add(m.group(1))
        for m in re.finditer(r"(?<!&)&\s*(?:this->)?(m_\w+)\b(?!\s*(\.|->|\[))", body):
            self.writes.add(m.group(1))
        for m in re.finditer(r"\bstd::(swap|exchange)\s*\(\s*(m_\w+)", body):
            self.writes.add(m.group(2))
        for m in re.finditer(r"(?<![\w.>])(?:this->)?(m_\w+)\s*(?:\.|->)\s*(\w+)\s*\(", body):
            self.calls.add(("." + m.group(1), m.group(2)))
        if self.helper and re.search(r"(\.|->)\s*(" + "|".join(MARKS) + r")\s*\(", body):
            self.marks = True  # a helper object marks the control it serves
        for m in re.finditer(r"(?<![\w.>:])(?:this->)?(?:(\w+)\s*::\s*)?(~?\w+)\s*\(", body):
            qualifier, name = m.group(1), m.group(2)
            if name in KEYWORDS:
                continue
            self.calls.add((qualifier, name))
            if name in MARKS:
                self.marks = True
            close = match_close(body, m.end() - 1, "(", ")")
            for index, arg in enumerate(split_top(body[m.end():close - 1])):
                a = re.fullmatch(r"\s*(?:this->)?(m_\w+)\s*", arg)
                if a:
                    self.ref_args.append(((qualifier, name), index, a.group(1)))
        # Marks asked of another object: the parent, the window.
        if re.search(r"(->|\.)\s*OnControlUpdate\s*\(|::\s*InvalidateRect\s*\(|(->|\.)\s*InvalidateRect\s*\(", body):
            self.marks = True


class Checker:
    def __init__(self, model):
        self.model = model
        self.controls = {c for c in model.bases if self.derives(c, BASE_CONTROL)}
        self.facts = {key: Facts(model, fn, key[0] not in self.controls) for key, fn in model.members.items()}
        self.look_setters = {}  # every public function that changes the look, and the classes

    def derives(self, cls, base, seen=None):
        if cls == base:
            return True
        seen = seen or set()
        if cls in seen:
            return False
        seen.add(cls)
        return any(self.derives(b, base, seen) for b in self.model.bases.get(cls, []))

    def lineage(self, cls):
        """The class and its bases, nearest first."""
        order, queue = [], [cls]
        while queue:
            c = queue.pop(0)
            if c not in order:
                order.append(c)
                queue.extend(self.model.bases.get(c, []))
        return order

    def resolve(self, cls, call):
        qualifier, name = call
        if qualifier and qualifier.startswith("."):
            # a call on a member value: its own class's function
            for c in self.lineage(cls):
                kind = self.model.member_types.get((c, qualifier[1:]))
                if kind:
                    if kind in self.controls or kind not in self.model.bases:
                        return None  # another control marks itself, not this one
                    return self.resolve(kind, (None, name))
            return None
        start = qualifier if qualifier in self.model.bases else cls
        if qualifier and qualifier not in self.model.bases:
            return None
        for c in self.lineage(start):
            if (c, name) in self.model.members and self.model.members[(c, name)].bodies:
                return (c, name)
        return None

    def context(self, cls, key):
        """The class a call in the body of key resolves from."""
        return cls if key[0] in self.lineage(cls) else key[0]

    def closure(self, cls, roots):
        seen, todo = set(), list(roots)
        while todo:
            key = todo.pop()
            if key in seen:
                continue
            seen.add(key)
            for call in self.facts[key].calls:
                target = self.resolve(self.context(cls, key), call)
                if target:
                    todo.append(target)
        return seen

    def drawing(self, cls):
        """The functions of the class's drawing, and the members they read
        that make its look (not the toolkit's own picture bookkeeping)."""
        roots = set()
        for c in self.lineage(cls):
            for (owner, name), fn in self.model.members.items():
                if owner == c and DRAWING.match(name) and fn.bodies:
                    target = self.resolve(cls, (None, name))
                    if target:
                        roots.add(target)
        funcs = self.closure(cls, roots)
        reads, kept = set(), set()
        for key in funcs:
            if key[0] in self.lineage(cls) and key[0] not in INFRASTRUCTURE:
                reads |= self.facts[key].reads
                kept |= self.facts[key].writes
        # What the drawing writes itself it derives again when it draws (a
        # kept layout, a lookup table): a change of it is no change of look.
        reads -= kept
        machinery = {m for m, owners in self.model.member_of.items() if owners & INFRASTRUCTURE}
        return funcs, reads - (machinery - SHOWN_BASE_MEMBERS)

    def writes_and_marks(self, cls, key):
        funcs = self.closure(cls, [key])
        writes, marks = set(), False
        for k in funcs:
            f = self.facts[k]
            marks = marks or f.marks
            if k[0] not in self.lineage(cls):
                continue  # a helper's own members are not the control's
            writes |= f.writes
            for call, index, member in f.ref_args:
                target = self.resolve(cls, call)
                if target and index in self.model.members[target].ref_params:
                    writes.add(member)
        return writes, marks

    def findings(self):
        found = {}
        for cls in sorted(self.controls):
            funcs, reads = self.drawing(cls)
            for c in self.lineage(cls):
                for name in sorted(self.model.public.get(c, ())):
                    key = self.resolve(cls, (None, name))
                    if key is None or key in funcs or name in (c, "~" + c) or name.startswith("~"):
                        continue
                    if name in MARKS or name == "SetUpdate":
                        continue
                    writes, marks = self.writes_and_marks(cls, key)
                    shown = sorted(writes & reads)
                    if shown:
                        self.look_setters.setdefault("::".join(key), set()).add(cls)
                    if shown and not marks:
                        entry = found.setdefault("::".join(key), {"where": self.model.members[key].where,
                                                                  "members": set(), "drawn_by": set()})
                        entry["members"] |= set(shown)
                        entry["drawn_by"].add(cls)
        return found


def load(root):
    model = Model()
    for d in SOURCE_DIRS:
        for path in sorted((root / d).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                parse_file(model, path, path.relative_to(root).as_posix())
    return model


def read_allowed(path):
    allowed = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, _, reason = line.partition(" ")
        if not reason.strip():
            raise SystemExit(f"{path}:{number}: {name} has no reason")
        allowed[name] = reason.strip()
    return allowed


# The names of what a program calls to change a control; the handlers of
# input and the toolkit's own steps are reached by the mix's other calls.
SETTER_NAME = re.compile(r"^(Set|Insert|Delete|Add|Sort|Resize|Fit|Ensure|Select|Scroll|Move|Load)\w*$")


def check_mix(checker, allowed, args):
    """Every public setter that changes what a control draws is called by
    its own name in the differential test's mix, or stated not to be."""
    called = set()
    for path in args.mix:
        text = path.read_text(encoding="utf-8")
        called |= set(re.findall(r"\b(\w+)\s*\(", text)) | set(re.findall(r'L"(\w+)"', text))
    kept_out = read_allowed(args.not_in_mix) if args.not_in_mix.exists() else {}
    failed = False
    for key in sorted(checker.look_setters):
        name = key.split("::")[1]
        if not SETTER_NAME.match(name) or key in allowed or name in called or key in kept_out or name in kept_out:
            continue
        print(f"{key} changes what {', '.join(sorted(checker.look_setters[key]))} draws and no call of the "
              f"differential mix names it")
        failed = True
    return failed


def main(argv=None):
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", type=Path, default=here.parent)
    parser.add_argument("--allow", type=Path, default=here / "look_setters_allowed.txt")
    parser.add_argument("--list", action="store_true", help="name every finding, the allowed ones too")
    parser.add_argument("--mix", type=Path, nargs="*", default=[],
                        help="test sources whose calls must name every public setter that changes the look "
                             "(those of --not-in-mix aside)")
    parser.add_argument("--not-in-mix", type=Path, default=here / "look_setters_not_in_mix.txt")
    parser.add_argument("--look-setters", action="store_true",
                        help="name every public function that changes what a control draws, marking or not")
    args = parser.parse_args(argv)
    checker = Checker(load(args.root))
    found = checker.findings()
    if args.look_setters:
        for name in sorted(checker.look_setters):
            print(name, " ".join(sorted(checker.look_setters[name])))
        return 0
    allowed = read_allowed(args.allow) if args.allow.exists() else {}
    failed = False
    for name in sorted(found):
        entry = found[name]
        if name in allowed and not args.list:
            continue
        failed = failed or name not in allowed
        tag = "allowed: " if name in allowed else ""
        print(f"{entry['where']}: {tag}{name} writes {', '.join(sorted(entry['members']))}, which the drawing "
              f"of {', '.join(sorted(entry['drawn_by']))} reads, and asks no repaint")
    for name in sorted(set(allowed) - set(found)):
        # Not a failure: a change elsewhere that makes it mark should not
        # stop the build; the note says what to tidy.
        print(f"{args.allow.name}: note: {name} is allowed but no longer found: take it off the list")
    if args.mix:
        failed = check_mix(checker, allowed, args) or failed
    print(f"{len(found)} found, {len(allowed)} allowed", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
