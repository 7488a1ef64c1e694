#pragma once
// A file log of the test's own for the registry while the object lives: the
// lines the code under test writes go to a Log folder in a scratch folder,
// and Lines() reads them back (it stops the log first, so that every queued
// line is on disk). The registry's previous log comes back at destruction.

#include <memory>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

class CLog_File;

class ScopedFileLog {
public:
    ScopedFileLog();
    ~ScopedFileLog();
    ScopedFileLog(const ScopedFileLog&) = delete;
    ScopedFileLog& operator=(const ScopedFileLog&) = delete;

    struct Line {
        wchar_t mark = 0;   // the level letter ('E', 'W', 'I', 'M', ...)
        std::wstring text;  // without time and mark
    };
    // Stops the log and returns the message file's lines; later writes are dropped.
    std::vector<Line> Lines();
    // True when a line's text contains the fragment (with the mark given, or any mark when 0).
    bool Has(const std::wstring& fragment, wchar_t mark = 0);

private:
    ScratchFolder m_folder;
    std::shared_ptr<CLog_File> m_saved;
    std::vector<Line> m_lines;
    bool m_read = false;
};
