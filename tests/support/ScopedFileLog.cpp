/*
 * Swaps the registry's log for one writing into a scratch folder, then parses the message files
 * back into marks and texts. Reading stops the log and happens once; later calls answer from the
 * kept lines.
 */
#include "support/ScopedFileLog.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "platform/string/Encoding.h"

ScopedFileLog::ScopedFileLog() {
    m_folder.MakeFolder("Log");
    m_saved = CSingletonManager::Instance()->m_spLog;
    auto log = std::make_shared<CLog_File>();
    const CString base(platform::FromUtf8(m_folder.Path()).c_str());
    log->Init(base, base + L"\\Log");
    log->SetMaxLevel(LogDebug);
    CSingletonManager::Instance()->m_spLog = log;
}

ScopedFileLog::~ScopedFileLog() {
    // Stopping comes before the members go, since m_folder's destructor removes the folder the log
    // writes to.
    CSingletonManager::Instance()->m_spLog->Stop();
    CSingletonManager::Instance()->m_spLog = m_saved;
}

std::vector<ScopedFileLog::Line> ScopedFileLog::Lines() {
    if (m_read)
        return m_lines;
    m_read = true;
    CSingletonManager::Instance()->m_spLog->Stop();
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(m_folder.Native("Log"))) {
        if (entry.path().filename().string().find("_msg.LOG") == std::string::npos)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The first two bytes, ahead of the UTF-16 text, are skipped; a shorter file has no text
        // to give.
        if (bytes.size() < 2)
            continue;
        const std::wstring text = platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
        // "YYYY/MM/DD HH:MM:SS mmm = M = text" and CR LF.
        std::size_t start = 0;
        for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
            // The time takes 23 characters and " = " three, so the mark is at 26 and the text
            // starts at 30. Shorter lines lack the full prefix and are passed over; one of exactly
            // 30 gives an empty text.
            if (end - start < 30)
                continue;
            m_lines.push_back({text[start + 26], text.substr(start + 30, end - start - 30)});
        }
    }
    return m_lines;
}

bool ScopedFileLog::Has(const std::wstring& fragment, wchar_t mark) {
    for (const Line& line : Lines()) {
        if ((mark == 0 || line.mark == mark) && line.text.find(fragment) != std::wstring::npos)
            return true;
    }
    return false;
}
