/*
 * Parses the action texts of controls into values for a caller to act on; nothing is launched or
 * opened here. MatchActionPrefix recognises the kind of action and strips its prefix.
 * ParseRunAction turns a run value into a program, arguments and two flags, and passes the program
 * through CanonicalizePath. SplitArgumentText stands apart and cuts an argument text into separate
 * strings.
 */
#include "ui/toolkit/DuiActionParse.h"

#include <cwchar>
#include <string>
#include <utility>

#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

struct ActionPrefix {
    const wchar_t* text;
    DuiActionKind kind;
};

// In the order in which they are tried.
constexpr ActionPrefix kQueuedPrefixes[] = {
    {L"dlg:", DuiActionKind::Dialog},
    {L"win:", DuiActionKind::Window},
    {L"link:", DuiActionKind::Link},
    {L"run:", DuiActionKind::Run},
    {L"close-window:", DuiActionKind::CloseWindow},
    {L"show-window:", DuiActionKind::ShowWindow},
};

constexpr const wchar_t* kNoParentMark = L" -nop";
// Must equal the length of kNoParentMark, as the match below cuts by this count.
constexpr int kNoParentMarkLength = 5;

bool StartsWith(const CString& text, const wchar_t* prefix) {
    return text.View().starts_with(prefix);
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The part of a path that folding never removes: "X:" with its separator, or
// the leading separators of an absolute or UNC path.
std::size_t RootLength(const std::wstring& path) {
    // "C:\a" has a root of 3 characters, "C:a" of 2, and "a\b" of 0.
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    }
    std::size_t length = 0;
    while (length < path.size() && IsSeparator(path[length])) {
        ++length;
    }
    return length;
}

// Applies the "admin@" and trailing "&" options of a lower-cased value.
void TakeRunOptions(CString& value, DuiRunCommand& command) {
    if (StartsWith(value, L"admin@")) {
        command.elevated = TRUE;
        value = value.Mid(6);
    }
    // The option counts only when the first ampersand is also the last character: "a.exe&" waits,
    // while "a.exe&b&" is left whole.
    const int firstAmpersand = value.Find(L'&');
    if (firstAmpersand >= 0 && firstAmpersand == value.GetLength() - 1) {
        command.wait = TRUE;
        value = value.Left(firstAmpersand);
    }
}

}  // namespace

// The comparison is case-sensitive. An action with no known prefix and a known prefix with another
// message both return the match as constructed, so a caller cannot tell them apart.
DuiActionMatch MatchActionPrefix(const CString& action, UINT message) {
    DuiActionMatch match;
    for (const ActionPrefix& prefix : kQueuedPrefixes) {
        if (!StartsWith(action, prefix.text)) {
            continue;
        }
        if (message != MSG_BUTTON_UP) {
            return match;  // the prefix is taken, but runs for clicks only
        }
        match.kind = prefix.kind;
        match.value = action.Mid(static_cast<int>(std::wcslen(prefix.text)));
        if (prefix.kind == DuiActionKind::Window && action.Find(kNoParentMark) >= 0) {
            // The mark is meant to end the text; wherever it stands, the last
            // five characters go.
            match.noParent = true;
            match.value = match.value.Left(match.value.GetLength() - kNoParentMarkLength);
        }
        return match;
    }
    return match;
}

// Options go first, then the resource lookup, then the path mark, then the split, each working on
// what the last one left. With an exePath of "C:\p\", "Admin@{platpath}Foo.exe|-x&" gives the
// program "C:\p\foo.exe", the argument "-x" and both flags set.
DuiRunCommand ParseRunAction(const CString& value, const DuiStringLookup& getString, const CString& exePath) {
    DuiRunCommand command;
    CString text = value;
    // This lowers inline arguments and resource names too. Text that comes back from the lookup
    // keeps its case, and its options are not parsed.
    text.MakeLower();
    TakeRunOptions(text, command);
    if (text.Find(L".exe") < 0) {
        // A resource name: its text may carry "{platpath}" and "|".
        text = getString ? getString(text) : CString();
    }
    if (StartsWith(text, L"{platpath}")) {
        text = exePath + text.Mid(10);
    }
    // The first bar splits; later ones stay in the arguments.
    const int bar = text.Find(L'|');
    if (bar >= 0) {
        command.program = text.Left(bar);
        command.arguments = text.Mid(bar + 1);
    } else {
        command.program = text;
    }
    CanonicalizePath(command.program);
    return command;
}

DuiRunCommand ParseRunAction(const CString& value) {
    DuiSystem* system = DuiSystem::Instance();
    return ParseRunAction(
        value, [system](const CString& name) { return system->GetString(name); }, DuiSystem::GetExePath());
}

// Folds "." and ".." by text alone, without looking at the disk. "C:\a\.\b\..\c" becomes "C:\a\c",
// and "C:\a\b\.." becomes "C:\a\" with its separator. On FALSE the path is unchanged.
BOOL CanonicalizePath(CString& path) {
    if (path.GetLength() >= MAX_PATH) {
        return FALSE;
    }
    const std::wstring& text = path.Std();
    const std::size_t rootLength = RootLength(text);
    // Each kept component with the separator that followed it.
    std::vector<std::pair<std::wstring, std::wstring>> kept;
    std::size_t position = rootLength;
    while (position < text.size()) {
        std::size_t end = position;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        std::wstring name = text.substr(position, end - position);
        std::wstring separator = end < text.size() ? text.substr(end, 1) : std::wstring();
        position = end + separator.size();
        if (name == L".") {
            continue;
        }
        if (name == L"..") {
            // With nothing left to remove, ".." is simply dropped: "C:\..\a" gives "C:\a" and
            // "..\a" gives "a".
            if (!kept.empty()) {
                kept.pop_back();
            }
            continue;
        }
        // A doubled separator yields an empty name, kept with its separator, so "a\\b" stays as
        // written.
        kept.emplace_back(std::move(name), std::move(separator));
    }
    std::wstring result = text.substr(0, rootLength);
    for (const auto& [name, separator] : kept) {
        result += name;
        result += separator;
    }
    if (result.size() >= static_cast<std::size_t>(MAX_PATH)) {
        return FALSE;
    }
    // The variable text refers into path, so path is assigned only once the result is complete.
    path = CString(result);
    return TRUE;
}

// Quotes group characters and are left out of the result; a backslash has no special meaning. The
// text a "b c" "" gives three arguments: a, b c and an empty one. An unclosed quote runs to the
// end.
std::vector<CString> SplitArgumentText(const CString& text) {
    std::vector<CString> arguments;
    std::wstring current;
    bool started = false;
    bool quoted = false;
    for (const wchar_t c : text.View()) {
        if (c == L'"') {
            quoted = !quoted;
            // Set on the quote itself, so that an empty pair of quotes still counts as an
            // argument.
            started = true;
            continue;
        }
        if (!quoted && (c == L' ' || c == L'\t')) {
            if (started) {
                arguments.emplace_back(current);
                current.clear();
                started = false;
            }
            continue;
        }
        current += c;
        started = true;
    }
    if (started) {
        arguments.emplace_back(current);
    }
    return arguments;
}
