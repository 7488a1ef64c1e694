/*
 * Reads a JSON file into a document and writes a document back as compact text. Loading resolves
 * the path, reads the text under a size bound and parses it; an unreadable file and text that does
 * not parse both come back as false. Saving makes a missing target folder, turns the document into
 * text and replaces the file under the same bound, so a saved file is not too large to load again.
 */
#include "startup/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/text/JsonText.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/FileReplace.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "startup/StageRequest.h"

namespace {

// Works on a copy in which slashes are backslashes, so both spellings of a path split alike:
// "C:/a/b.json" gives "C:\a". With no separator, or just one at index 0, the result is empty and
// SaveJsonDocument skips the folder step.
CString ParentFolder(const CString& path) {
    CString normal = path;
    normal.Replace(L'/', L'\\');
    const int separator = normal.ReverseFind(L'\\');
    return separator > 0 ? normal.Left(separator) : CString();
}

// Saved replies are small: a file past the bound of files read is not ours.
bool ReadWholeFile(const CString& path, std::string& text) {
    return platform::ReadBoundedFile(platform::ResolvePath(path), platform::kMaxReadFileBytes, text) ==
           platform::FileReadResult::Read;
}

// A document that ReadWholeFile would refuse is not written: the saved one
// stays as it was.
bool WriteReplacing(const CString& path, const std::string& text) {
    const platform::FileReplaceResult result =
        platform::ReplaceFileContents(platform::ResolvePath(path), {text}, 0644, platform::kMaxReadFileBytes);
    if (result == platform::FileReplaceResult::TooLarge) {
        PatchLog(path + L" not written: " + CString(std::to_wstring(text.size()).c_str()) +
                     L" bytes pass the bound of files read; kept as it was",
                 L'E');
    }
    return result == platform::FileReplaceResult::Replaced;
}

}  // namespace

std::string WriteJsonText(const rapidjson::Value& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool LoadJsonDocument(rapidjson::Document& document, const CString& path) {
    std::string text;
    if (!ReadWholeFile(path, text))
        return false;
    const bool parsed = ParseJsonText(document, text.c_str(), text.size());
    return parsed;
}

bool SaveJsonDocument(const rapidjson::Value& document, const CString& path) {
    const CString folder = ParentFolder(path);
    // The outcome of the folder call is not checked here: a folder that could not be made surfaces
    // as a failed write below.
    if (!folder.IsEmpty() && !PathIsDirectoryW(folder))
        SHCreateDirectoryExW(nullptr, folder, nullptr);
    return WriteReplacing(path, WriteJsonText(document));
}

bool Write_Json(const rapidjson::Value& document, const CString& path, const CString& folder) {
    if (!PathIsDirectoryW(folder))
        SHCreateDirectoryExW(nullptr, folder, nullptr);
    // False also covers a document past the size bound, so this log line does not by itself mean
    // that opening failed.
    if (!WriteReplacing(path, WriteJsonText(document))) {
        PatchLog(L"Write_Json open failed", L'E');
        return false;
    }
    return true;
}

bool ReadJsonFile(rapidjson::Document& document, const CString& path) {
    return LoadJsonDocument(document, path);
}
