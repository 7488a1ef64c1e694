#pragma once
// A fresh folder under /tmp for one test, removed with everything in it when
// the object goes.

#include <string>

#include "platform/string/String.h"

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's Linux path (UTF-8) and a path under it ("a/b.txt").
    const std::string& Path() const { return m_path; }
    std::string Native(const std::string& relative) const { return m_path + "/" + relative; }
    // The Windows spelling of a path under the folder: the folder, "\" and
    // the relative part as given (callers write it with "\").
    CString Win(const wchar_t* relative) const;

    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;

private:
    std::string m_path;
};
