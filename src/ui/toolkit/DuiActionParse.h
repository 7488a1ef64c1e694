#pragma once
// The grammar of a control's "action" text: which prefix a queued action
// carries, and how a "run:" value names a program, its arguments and its
// options. Pure text work; nothing here starts or opens anything.

#include <functional>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// What a queued action does.
enum class DuiActionKind {
    None,         // an empty action, an unknown prefix, or an event its prefix does not run for
    Dialog,       // "dlg:": the dialog, modal
    Window,       // "win:": the dialog, modeless
    Link,         // "link:": open a URL
    Run,          // "run:": start a program
    CloseWindow,  // "close-window:": close the registered dialog of that name
    ShowWindow,   // "show-window:": bring the registered dialog of that name forward
};

struct DuiActionMatch {
    DuiActionKind kind = DuiActionKind::None;
    CString value;          // the text after the prefix
    bool noParent = false;  // "win:" with " -nop": opened without a parent
};

// The first prefix of "dlg:", "win:", "link:", "run:", "close-window:",
// "show-window:" that the action begins with (case-sensitive), for a queued
// event: it runs only for a click (message 2). A "win:" action that contains
// " -nop" anywhere has no parent and loses the last five characters of its
// value. The caller delivers the event to a handler when the action is empty.
DuiActionMatch MatchActionPrefix(const CString& action, UINT message);

// A "run:" value taken apart.
struct DuiRunCommand {
    CString program;
    CString arguments;  // the text after the first "|"
    BOOL elevated = FALSE;
    BOOL wait = FALSE;
};

// Looks up a string resource by name; empty when there is none.
using DuiStringLookup = std::function<CString(const CString&)>;

// Reads a "run:" value, in this order: the whole value is lower-cased; a
// leading "admin@" asks for elevation and is removed; a trailing "&" that is
// the first "&" of the value asks to wait and is removed; a value without
// ".exe" is replaced by the string resource of that name; a leading
// "{platpath}" becomes the program folder (`exePath`, ending with "\"); the
// first "|" separates the program from its argument text. The program is then
// canonicalised, or kept as it is when that fails.
DuiRunCommand ParseRunAction(const CString& value, const DuiStringLookup& getString, const CString& exePath);
// The same with the toolkit's strings and program folder.
DuiRunCommand ParseRunAction(const CString& value);

// Folds "." and ".." components lexically ("\" and "/" both separate; a
// drive or a leading separator is never folded away), as the Windows path
// canonicaliser does. FALSE, with the text unchanged, when the path or the
// result does not fit a buffer of MAX_PATH characters.
BOOL CanonicalizePath(CString& path);

// Splits argument text at blanks (spaces and tabs); a double quote groups
// blanks into one argument and is itself removed ("" gives an empty
// argument). There are no escapes: backslashes are kept as written.
std::vector<CString> SplitArgumentText(const CString& text);
