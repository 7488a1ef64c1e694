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
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "startup/StageRequest.h"

namespace {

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

bool WriteReplacing(const CString& path, const std::string& text) {
    const std::string target = platform::ResolvePath(path);
    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += static_cast<std::size_t>(written);
    }
    ok = ok && ::fchmod(descriptor, 0644) == 0 && ::fsync(descriptor) == 0;
    ok = ::close(descriptor) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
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
    if (!folder.IsEmpty() && !PathIsDirectoryW(folder))
        SHCreateDirectoryExW(nullptr, folder, nullptr);
    return WriteReplacing(path, WriteJsonText(document));
}

bool Write_Json(const rapidjson::Value& document, const CString& path, const CString& folder) {
    if (!PathIsDirectoryW(folder))
        SHCreateDirectoryExW(nullptr, folder, nullptr);
    if (!WriteReplacing(path, WriteJsonText(document))) {
        PatchLog(L"Write_Json open failed", L'E');
        return false;
    }
    return true;
}

bool ReadJsonFile(rapidjson::Document& document, const CString& path) {
    return LoadJsonDocument(document, path);
}
