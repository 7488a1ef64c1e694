#pragma once
// A scratch program folder for toolkit tests. While the object lives the
// program folder points at it; when it comes the toolkit object and the
// toolkit log that an earlier test left go, and when it goes they go again,
// the DPI is reset and the folder is removed.

#include <string>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"

class ToolkitProgramFolder : public ScratchFolder {
public:
    using Members = std::vector<std::pair<std::string, std::string>>;

    ToolkitProgramFolder();
    ~ToolkitProgramFolder();

    // Writes a file below the folder, making its parent folders.
    void Write(const std::string& relative, const std::string& bytes) const;
    // Writes a zip file of the members (name as stored, bytes) below the folder.
    void WriteZip(const std::string& relative, const Members& members) const;
};
