#pragma once
// The program's built-in resources, found by type and number as the
// executable's resource section would give them. They live in the program
// folder as one file per resource: SYS\RES\<type>\<number>, where the file
// may carry an extension ("SYS\RES\ICON\128.ico", "SYS\RES\PNG\3001.png").
// The build copies the table from res/program/SYS/RES.

#include <vector>

#include "platform/base/WinDef.h"
#include "platform/file/BoundedFile.h"
#include "platform/string/String.h"

// Largest resource read, in bytes.
inline constexpr std::size_t kMaxProgramResourceBytes = platform::kMaxReadFileBytes;

// The resource file of that type and number; empty when there is none or
// when the type is not a plain name (letters, digits and "_", at most 16).
CString FindProgramResource(const CString& type, UINT number);

// The bytes of that resource; false (and no bytes) when there is none or it
// cannot be read whole.
bool ReadProgramResource(const CString& type, UINT number, std::vector<BYTE>& bytes);
