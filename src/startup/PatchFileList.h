#pragma once
// The patch file list: which program files the operator publishes and in
// which version, asked for with telegram 203 or the REST call
// "v1/getFileList"; the versions recorded in USER\UPDATE\UpdateNote.ini; the
// split of a list name into folder and file; and the exit-time finaliser
// that applies an enforced executable update and then starts the new
// program.
//
// The list is filled on the file stage's thread and read on the UI thread
// afterwards; the finaliser runs on the exit sequence's thread. They never
// overlap.

#include <string>
#include <vector>

#include "platform/mfc/Array.h"
#include "platform/string/String.h"

namespace RZB {

struct PatchFileList {
    struct FileInfo {
        CString name;  // relative to the program folder, "/" separators
        CString ver;
    };
    CString path;  // placed between the download base and a file name
    CString ver;   // the list version
    CArray<FileInfo> files;
};

}  // namespace RZB

// The process-wide list (in the service registry).
RZB::PatchFileList& GetPatchFileList();

// Telegram 203: StageCall_Done (received, or skipped with "略過203階段"),
// StageCall_Retry (error = the transport code) or StageCall_Failed.
int TCPRZBGetFileList(CString& code, CString& error);
// REST "v1/getFileList" on the REST base in force; the parse result.
bool HttpGetFileList(CString& code);
// A list reply (UTF-8 JSON) appended to the list; code receives "code".
bool ParseFileList(const std::string& reply, CString& code);

// USER\UPDATE\UpdateNote.ini: [VerInfo] vertimestamp, [FileListInfo] name=version.
CString GetUpdateNotePath();
// The version of an entry that has none recorded.
inline constexpr const wchar_t* kNoVersion = L"00000000000000";
// The longest value read from the note.
inline constexpr DWORD kNoteValueLength = 2048;
CString ReadVerTimestamp();
void WriteVerTimestamp(const CString& version);
CString ReadFileListVersion(const CString& name);
void WriteFileListVersion(const CString& name, const CString& version);

// "SYS/DLL/a.so" gives the folder "SYS\DLL" and the file "a.so"; a path
// without "/" leaves the folder as it was and gives the whole path as file.
void SplitUpdatePath(const CString& path, CString& folder, CString& file);
// True when the path names an existing entry.
bool FileExists(const CString& path);

// Downloads one list entry: base + prefix + name into the program folder,
// after the name passed the server-name checks (a refused name is logged and
// fails without a transfer). On success the entry's version is recorded.
bool DownloadListedFile(const CString& base, const CString& prefix, const RZB::PatchFileList::FileInfo& entry,
                        CString& error);

// Called once by the exit sequence, before the managers stop: when an
// enforced update is due now, downloads the new executable into the program
// folder, refreshes the list and its files (REST) or asks for the list
// (telegram). It starts nothing: only a restart the user asked for does.
void FinishUpdateOnExit();
void ResetPatchFileListForTesting();
