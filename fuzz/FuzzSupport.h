#pragma once
// What the fuzz targets share: a scratch program folder for the whole run,
// the headless display with a clock that only moves when told, a toolkit
// object over that folder, and the fuzz input as text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/string/String.h"

class DuiSystem;
namespace platform {
class HeadlessDisplay;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzsupport {

// Made once, the program folder while the process runs, removed at exit.
const std::string& ProgramFolder();
// Writes the bytes to a file below the program folder, making its folders.
void WriteProgramFile(const std::string& relative, const std::uint8_t* data, std::size_t size);
void WriteProgramFile(const std::string& relative, const std::string& bytes);
// Removes a file below the program folder, when there is one.
void RemoveProgramFile(const std::string& relative);

// The headless display (chosen on first use), its screen reset, its clock
// held still so no timer fires on its own.
platform::HeadlessDisplay& Headless();
// A new toolkit object over the program folder, reading xml/resource.xml
// (an empty index unless a target wrote one). Replaces the previous one.
DuiSystem* NewToolkit();
// Destroys every window of the thread and forgets the toolkit's dialogs and
// handlers, so one input leaves nothing for the next.
void CloseWindows();

// Whether an index text, or any member of a package zip, could name a log
// file ("logfile", also spelt with character references): the toolkit
// writes its log where the index says, and a fuzzed path must not put
// files outside the scratch folder. Such inputs are skipped.
bool MayNameLogFile(const std::string& text);
bool PackageMayNameLogFile(const std::string& zipPath);

// The bytes as UTF-8 text (invalid sequences replaced), as a layout, an ini
// value or a reply would reach the code.
CString Text(const std::uint8_t* data, std::size_t size);
std::string Bytes(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzsupport
