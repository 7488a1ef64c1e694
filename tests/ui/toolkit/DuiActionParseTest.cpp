// The action grammar: prefixes of queued actions, "run:" values, path
// canonicalisation and argument splitting.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/EncodedText.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiActionParse.h"

namespace {

using testsupport::Utf8;

}  // namespace

// The text must start with the prefix in exactly this case, so "DLG:" and "open dlg:" give None.
// The message counts too: "dlg:" and "link:" match on MSG_BUTTON_UP and give None on
// MSG_MOUSE_LUP.
TEST(DuiActionParseTest, QueuedActionsMatchTheFirstPrefixAndRunForClicksOnly) {
    struct Case {
        const wchar_t* action;
        UINT message;
        DuiActionKind kind;
        // What follows the prefix, still unsplit: "run:tool.exe|-a" yields "tool.exe|-a", the form
        // ParseRunAction takes. It is empty when the kind is None, but a bare "dlg:" is still a
        // Dialog with an empty value.
        const wchar_t* value;
        // True when the value holds "-nop" in lower case. Five characters are then cut from the
        // end: "dlg_news -nop" loses " -nop", while "dlg -nop_news" loses "_news" and keeps the
        // mark.
        bool noParent;
    };
    using K = DuiActionKind;
    const Case cases[] = {
        {L"dlg:dlg_about", MSG_BUTTON_UP, K::Dialog, L"dlg_about", false},
        {L"dlg:", MSG_BUTTON_UP, K::Dialog, L"", false},
        {L"dlg:dlg_about", MSG_MOUSE_LUP, K::None, L"", false},
        {L"win:dlg_news", MSG_BUTTON_UP, K::Window, L"dlg_news", false},
        {L"win:dlg_news -nop", MSG_BUTTON_UP, K::Window, L"dlg_news", true},
        // The mark anywhere: no parent, and the last five characters still go.
        {L"win:dlg -nop_news", MSG_BUTTON_UP, K::Window, L"dlg -nop", true},
        {L"win:dlg_news -NOP", MSG_BUTTON_UP, K::Window, L"dlg_news -NOP", false},
        {L"link:https://example.com", MSG_BUTTON_UP, K::Link, L"https://example.com", false},
        {L"link:https://example.com", MSG_MOUSE_LUP, K::None, L"", false},  // the control path's other id
        {L"run:tool.exe|-a", MSG_BUTTON_UP, K::Run, L"tool.exe|-a", false},
        {L"close-window:dlg_main", MSG_BUTTON_UP, K::CloseWindow, L"dlg_main", false},
        {L"show-window:dlg_main", MSG_BUTTON_UP, K::ShowWindow, L"dlg_main", false},
        {L"menu:menu_main", MSG_BUTTON_UP, K::None, L"", false},  // the queued path has no menus
        {L"DLG:dlg_about", MSG_BUTTON_UP, K::None, L"", false},
        {L"open dlg:dlg_about", MSG_BUTTON_UP, K::None, L"", false},
        {L"", MSG_BUTTON_UP, K::None, L"", false},
    };
    for (const Case& c : cases) {
        const DuiActionMatch match = MatchActionPrefix(c.action, c.message);
        SCOPED_TRACE(Utf8(c.action));
        EXPECT_EQ(match.kind, c.kind);
        EXPECT_EQ(match.value, CString(c.value)) << Utf8(match.value);
        EXPECT_EQ(match.noParent, c.noParent);
    }
}

TEST(DuiActionParseTest, RunValuesFollowTheirOptionsInOrder) {
    // Names are in lower case because the action is lower-cased before the lookup, which is how
    // "QUOTE_TOOL" finds its entry. The text found keeps its own case, as in "-mode Full".
    const std::map<CString, CString> strings = {
        {L"quote_tool", L"{platpath}Tools\\Quote.exe|-mode Full"},
        {L"plain", L"helper.exe"},
        {L"admin@inner", L"never looked up"},
    };
    // An unknown name gives an empty string, which must end as an empty program and empty
    // arguments.
    const DuiStringLookup lookup = [&strings](const CString& name) {
        const auto found = strings.find(name);
        return found != strings.end() ? found->second : CString();
    };
    // Ends in a separator because the text after "{platpath}" is joined straight on. The capital L
    // survives in the results, so the path goes in after the lower-casing.
    const CString exePath = L"/opt/Lumora\\";
    struct Case {
        const wchar_t* value;
        const wchar_t* program;
        const wchar_t* arguments;
        BOOL elevated;
        BOOL wait;
    };
    // "admin@quote_tool&" passes every step: "admin@" sets elevated, the closing "&" sets wait,
    // and "quote_tool" is looked up. In the text found, "{platpath}" is replaced and the first "|"
    // parts program from arguments. The token counts only at the start, so "x{platpath}tool.exe"
    // stays as it is.
    const Case cases[] = {
        {L"Tool.EXE", L"tool.exe", L"", FALSE, FALSE},
        // Lower-cased as a whole, arguments included.
        {L"ADMIN@Setup.exe|/Quiet ALL", L"setup.exe", L"/quiet all", TRUE, FALSE},
        {L"tool.exe|x&", L"tool.exe", L"x", FALSE, TRUE},
        {L"tool.exe&", L"tool.exe", L"", FALSE, TRUE},
        // Not the first "&": it stays, and nothing waits.
        {L"tool.exe|a&b&", L"tool.exe", L"a&b&", FALSE, FALSE},
        {L"a&b.exe&", L"a&b.exe&", L"", FALSE, FALSE},
        {L"admin@tool.exe&", L"tool.exe", L"", TRUE, TRUE},
        // Without ".exe": the resource text, which may carry "{platpath}" and "|".
        {L"QUOTE_TOOL", L"/opt/Lumora\\Tools\\Quote.exe", L"-mode Full", FALSE, FALSE},
        {L"admin@quote_tool&", L"/opt/Lumora\\Tools\\Quote.exe", L"-mode Full", TRUE, TRUE},
        {L"plain|ignored", L"", L"", FALSE, FALSE},  // "plain|ignored" is no resource
        {L"missing", L"", L"", FALSE, FALSE},
        {L"{PLATPATH}bin\\..\\Tool.exe|A|B", L"/opt/Lumora\\tool.exe", L"a|b", FALSE, FALSE},
        {L"x{platpath}tool.exe", L"x{platpath}tool.exe", L"", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        const DuiRunCommand command = ParseRunAction(c.value, lookup, exePath);
        SCOPED_TRACE(Utf8(c.value));
        EXPECT_EQ(command.program, CString(c.program)) << Utf8(command.program);
        EXPECT_EQ(command.arguments, CString(c.arguments)) << Utf8(command.arguments);
        EXPECT_EQ(command.elevated, c.elevated);
        EXPECT_EQ(command.wait, c.wait);
    }
}

TEST(DuiActionParseTest, CanonicalPathsFoldDotsBelowTheirRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* result;
    };
    // A ".." with nothing left to remove is dropped. In the "/opt/app\\sys" row both slashes part
    // names: three ".." remove sys, app and opt, the fourth does nothing, and "bin\\sh" lands on
    // the root "/". Three dots are an ordinary name, and a closing separator stays.
    const Case cases[] = {
        {L"C:\\a\\b\\..\\c.exe", L"C:\\a\\c.exe"},
        {L"C:\\a\\.\\b\\.\\c", L"C:\\a\\b\\c"},
        {L"C:\\..\\..\\a", L"C:\\a"},
        {L"/opt/app\\sys\\..\\..\\..\\..\\bin\\sh", L"/bin\\sh"},
        {L"\\\\server\\share\\..\\x", L"\\\\server\\x"},
        {L"..\\tool.exe", L"tool.exe"},
        {L"a\\b\\", L"a\\b\\"},
        {L"a\\...\\b", L"a\\...\\b"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // CanonicalizePath rewrites its argument in place, so each row works on a copy.
        CString path = c.path;
        EXPECT_TRUE(CanonicalizePath(path)) << Utf8(c.path);
        EXPECT_EQ(path, CString(c.result)) << Utf8(c.path) << " -> " << Utf8(path);
    }
    // Three characters of root plus MAX_PATH letters exceed the limit; the call must then return
    // false and leave the text untouched.
    CString longPath = CString(L"C:\\") + CString(L'a', MAX_PATH);
    const CString before = longPath;
    EXPECT_FALSE(CanonicalizePath(longPath));
    EXPECT_EQ(longPath, before);
}

TEST(DuiActionParseTest, ArgumentTextSplitsAtBlanksOutsideQuotes) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> arguments;
    };
    // Quotes group text without ending an argument, so a"b c"d is one argument, "ab cd". An empty
    // pair still counts as an argument, but a run of blanks adds none. Backslashes and ";" are
    // plain characters.
    const Case cases[] = {
        {L"", {}},
        {L"  a  b\tc ", {L"a", L"b", L"c"}},
        {L"\"two words\" three", {L"two words", L"three"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"\" x", {L"", L"x"}},
        {L"c:\\path\\file.txt; rm -rf /", {L"c:\\path\\file.txt;", L"rm", L"-rf", L"/"}},
        {L"\"unclosed quote", {L"unclosed quote"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> arguments;
        // Gathered as std::wstring so that one comparison covers the number, order and text of the
        // arguments.
        for (const CString& argument : SplitArgumentText(c.text)) {
            arguments.push_back(argument.Std());
        }
        EXPECT_EQ(arguments, c.arguments) << Utf8(c.text);
    }
}
