#pragma once
// CDuiBoundLog: the log lines of bounds that cut what a layout asks for (a
// count held, a select box's cells, a button's fade frames, menu files
// included too deeply). A layout of forty thousand controls past one bound
// would otherwise write forty thousand lines and push the log and its
// backups out, so a bound tells of itself once per pass: a layout load, or
// one paint of a window for the bounds a draw meets. A pass lives on this
// thread while a CDuiBoundLog lives; passes nest, and the outermost writes,
// as it ends, one line per bound that cut: the line of its first cut, with
// how many cuts there were when more than one. A cut outside any pass (an
// owner's call) is a pass of its own: its line is written at once. UI
// thread.

#include <cstddef>

#include "platform/string/FormatArg.h"
#include "platform/string/String.h"

class CDuiBoundLog {
public:
    CDuiBoundLog();
    ~CDuiBoundLog();
    CDuiBoundLog(const CDuiBoundLog&) = delete;
    CDuiBoundLog& operator=(const CDuiBoundLog&) = delete;

    // One cut of the bound that `bound` names (cuts of the same name in a
    // pass share one line); the line is `format` with `args`, at the toolkit
    // log's `level`.
    template <typename... Args>
    static void Cut(int level, const CString& bound, const wchar_t* format, const Args&... args) {
        if (!IsFirstCut(bound)) {
            return;
        }
        using platform::MakeFormatArg;
        const platform::FormatArg list[sizeof...(Args) + 1] = {MakeFormatArg(args)..., platform::FormatArg()};
        TakeLine(level, bound, format, list, sizeof...(Args));
    }

private:
    // False, and the cut counted, when the pass has this bound's line.
    static bool IsFirstCut(const CString& bound);
    static void TakeLine(int level, const CString& bound, const wchar_t* format,
                         const platform::FormatArg* args, std::size_t count);
};
