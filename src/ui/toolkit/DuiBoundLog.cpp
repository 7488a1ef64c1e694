#include "ui/toolkit/DuiBoundLog.h"

#include <string>
#include <vector>

#include "ui/toolkit/DuiLogger.h"

namespace {

struct BoundLine {
    CString bound;
    int level = 0;
    CString line;
    int cuts = 1;
};

// The pass under way on this thread.
struct BoundLogPass {
    int alive = 0;  // CDuiBoundLog objects alive; the outermost is the pass
    std::vector<BoundLine> lines;
};
thread_local BoundLogPass t_boundLogPass;

BoundLine* FindBoundLine(const CString& bound) {
    for (BoundLine& line : t_boundLogPass.lines) {
        if (line.bound == bound) {
            return &line;
        }
    }
    return nullptr;
}

void WriteBoundLine(const BoundLine& line) {
    CString text = line.line;
    if (line.cuts > 1) {
        CString times;
        times.Format(L" (%d times)", line.cuts);
        // The count stays when the logger shortens a long line.
        text = text.Left(DuiLogger::kMaxMessage - times.GetLength()) + times;
    }
    const platform::FormatArg args[] = {platform::MakeFormatArg(text.GetString()), platform::FormatArg()};
    DuiLogger::Log(line.level, L"%s", args, 1);
}

}  // namespace

CDuiBoundLog::CDuiBoundLog() {
    ++t_boundLogPass.alive;
}

CDuiBoundLog::~CDuiBoundLog() {
    if (--t_boundLogPass.alive > 0) {
        return;
    }
    // A bound cut while these lines are written would start a pass of its own.
    const std::vector<BoundLine> lines = std::move(t_boundLogPass.lines);
    t_boundLogPass.lines.clear();
    for (const BoundLine& line : lines) {
        WriteBoundLine(line);
    }
}

bool CDuiBoundLog::IsFirstCut(const CString& bound) {
    if (t_boundLogPass.alive == 0) {
        return true;
    }
    if (BoundLine* line = FindBoundLine(bound)) {
        ++line->cuts;
        return false;
    }
    return true;
}

void CDuiBoundLog::TakeLine(int level, const CString& bound, const wchar_t* format,
                            const platform::FormatArg* args, std::size_t count) {
    if (t_boundLogPass.alive == 0) {
        DuiLogger::Log(level, format, args, count);
        return;
    }
    BoundLine line;
    line.bound = bound;
    line.level = level;
    line.line = CString(platform::FormatWide(format, args, count).c_str());
    t_boundLogPass.lines.push_back(std::move(line));
}
