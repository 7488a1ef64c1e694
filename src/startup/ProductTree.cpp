#include "startup/ProductTree.h"

#include <atomic>
#include <mutex>

#include <rapidjson/document.h>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/system/MainDialogWindow.h"
#include "core/system/SharedConstants.h"
#include "net/RZBTcpManager.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FindFile.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "startup/ClientIdentity.h"
#include "startup/PatchFileList.h"
#include "startup/RZB.h"
#include "startup/ServerFileName.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"
#include "startup/UpdateHttp.h"
#include "ui/toolkit/DlgBase.h"

namespace {

constexpr int kTreeApi = 207;
constexpr int kTreeVersion = 2;
constexpr const wchar_t* kTreeVersionSection = L"AATreeVerInfo";
constexpr const wchar_t* kTimestampKey = L"AATreetimestamp";
constexpr DWORD kSectionLength = 2048;

void WriteTreeNote(const CString& key, const CString& value) {
    CString folder;
    folder.Format(L"%s\\USER\\UPDATE", GetAppFolder().GetString());
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    WriteServerIniValue(kTreeVersionSection, key, value, GetUpdateNotePath());
}

CString TreeFolder() {
    CString folder;
    folder.Format(L"%s\\DAT\\TREE", GetAppFolder().GetString());
    return folder;
}

CString MakeTreeBody(bool rest) {
    const SClientIdentity& identity = GetClientIdentity();
    std::vector<std::pair<std::string, CString>> members = {
        {"pid", identity.pid},
        {"app_key", identity.appKey},
        {"app_ver", identity.protocolVersion},
        {"platform", rest ? CString(L"WINDOWS") : identity.platform},
        {"device", rest ? CString(L"PC") : identity.device},
        {"hid", identity.hid},
        {"uid", identity.hid},
        {"tree_ver", ReadAATreeTimestamp()}};
    if (!rest)
        members.emplace_back("t", MakeRequestTime());
    return WriteJsonBody(members);
}

CString LocalTimeText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString text;
    text.Format(L"[%04d/%02d/%02d] %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
    return text;
}

}  // namespace

RZB::AATreeList& GetAATreeList() {
    return *CSingletonManager::GetInstance<RZB::AATreeList>();
}

// ---- Requests and parse -------------------------------------------------------

int TCPRZBGetAATree(CString& code, CString& connectionError) {
    return CallListingStage(kTreeApi, kTreeVersion, MakeTreeBody(false), ParseAATree, L"略過207階段", code,
                            connectionError);
}

bool HttpGetTree(CString& code) {
    return PostListingStage(L"v1/getTree", MakeTreeBody(true), ParseAATree, code);
}

bool ParseAATree(const std::string& reply, CString& code) {
    rapidjson::Document document;
    const ListingReply head = ReadListingReply(reply, document, code);
    if (head != ListingReply::Content)
        return head == ListingReply::Unchanged;
    RZB::AATreeList& list = GetAATreeList();
    ReadListingVersionAndPath(document, list.timestamp, list.path);
    const auto entries = document.FindMember("list");
    if (entries == document.MemberEnd() || !entries->value.IsArray())
        return true;
    for (const rapidjson::Value& item : entries->value.GetArray()) {
        if (!item.IsObject())
            continue;
        RZB::AATreeList::AATreeInfo entry;
        GetJsonString(item, "treeID", entry.treeID);
        GetJsonString(item, "func", entry.func);
        GetJsonString(item, "type", entry.type);
        GetJsonString(item, "ver", entry.ver);
        const auto name = item.FindMember("fileName");
        if (name != item.MemberEnd() && name->value.IsString())
            entry.fileName = ServerNameText(name->value.GetString(), name->value.GetStringLength());
        list.entries.Add(entry);
    }
    return true;
}

// ---- Recorded versions ----------------------------------------------------------

CString ReadAATreeTimestamp() {
    const CString value = ReadAATreeFileVersion(kTimestampKey);
    return value.IsEmpty() ? CString(kNoVersion) : value;
}

void WriteAATreeTimestamp(const CString& timestamp) {
    WriteTreeNote(kTimestampKey, timestamp);
}

CString ReadAATreeFileVersion(const CString& fileName) {
    CString value;
    GetPrivateProfileStringW(kTreeVersionSection, fileName, L"", value.GetBuffer(2048), 2048,
                             GetUpdateNotePath());
    value.ReleaseBuffer();
    return value;
}

std::vector<std::pair<CString, CString>> ReadAATreeVersions() {
    std::vector<wchar_t> buffer(kSectionLength, L'\0');
    const DWORD length =
        GetPrivateProfileSectionW(kTreeVersionSection, buffer.data(), kSectionLength, GetUpdateNotePath());
    std::vector<std::pair<CString, CString>> pairs;
    const wchar_t* cursor = buffer.data();
    const wchar_t* end = buffer.data() + std::min<DWORD>(length, kSectionLength);
    while (cursor < end && *cursor != L'\0') {
        const CString line(cursor);
        cursor += line.GetLength() + 1;
        const int equals = line.Find(L'=');
        if (equals >= 0)
            pairs.emplace_back(line.Left(equals), line.Mid(equals + 1));
    }
    return pairs;
}

// ---- Downloads ------------------------------------------------------------------

namespace {

std::atomic<ProductTreeLogWriter> g_treeLog{nullptr};

using TreeLogLines = std::vector<std::pair<CString, wchar_t>>;
// The lines logged while this thread holds the reload lock, kept for later.
thread_local TreeLogLines* t_heldTreeLog = nullptr;

}  // namespace

void SetProductTreeLog(ProductTreeLogWriter writer) {
    g_treeLog.store(writer);
}

void WriteProductTreeLog(const CString& text, wchar_t mark) {
    if (t_heldTreeLog != nullptr) {
        t_heldTreeLog->emplace_back(text, mark);
        return;
    }
    if (const ProductTreeLogWriter writer = g_treeLog.load()) {
        writer(text, mark, false);
        return;
    }
    PatchLog(text, mark);
}

bool DownloadTreeFiles() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    if (record->cdn.IsEmpty())
        return false;
    RZB::AATreeList& list = GetAATreeList();
    bool failed = false;
    for (const RZB::AATreeList::AATreeInfo& entry : list.entries) {
        // Tree files are plain names in DAT\TREE; anything else is refused.
        const CString& file = entry.fileName;
        if (ReadAATreeFileVersion(file) == entry.ver && IsPlainServerFileName(file))
            continue;
        CString line;
        CString error;
        bool done = false;
        if (!IsPlainServerFileName(file)) {
            LogRefusedServerName(file);
        } else {
            CString address;
            address.Format(L"%s%s%s", record->cdn[0].GetString(), list.path.GetString(), file.GetString());
            done = CUpdateHttp::DownloadFile(address, TreeFolder(), file, error);
        }
        if (done) {
            WriteTreeNote(file, entry.ver);
            line.Format(L"下載%s成功", file.GetString());
        } else {
            if (!error.IsEmpty())
                WriteProductTreeLog(error, L'E');
            failed = true;
            line.Format(L"下載%s失敗", file.GetString());
        }
        WriteProductTreeLog(line, L'M');
    }
    if (!list.entries.IsEmpty() && !failed) {
        WriteAATreeTimestamp(list.timestamp);
        RemoveObsoleteTreeFiles();
    }
    WriteProductTreeLog(L"下載tree檔完成", L'M');
    return !failed;
}

void RemoveObsoleteTreeFiles() {
    const RZB::AATreeList& list = GetAATreeList();
    if (list.entries.IsEmpty())
        return;
    CString pattern;
    pattern.Format(L"%s\\*.tree", TreeFolder().GetString());
    std::vector<CString> obsolete;
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        const CString name(data.cFileName);
        bool listed = false;
        for (const RZB::AATreeList::AATreeInfo& entry : list.entries)
            listed = listed || entry.fileName == name;
        if (!listed)
            obsolete.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const CString& name : obsolete) {
        DeleteFileW(TreeFolder() + L"\\" + name);
        WriteTreeNote(name, L"");
    }
}

// ---- Reload -----------------------------------------------------------------------

namespace {

std::mutex g_reloadLock;  // held by a reload from the emptying to the last download
std::atomic<void (*)()> g_reloadWaitHook{nullptr};

// Keeps the tree-log lines of this thread from the writer while it lives.
class HeldTreeLog {
public:
    explicit HeldTreeLog(TreeLogLines& lines) { t_heldTreeLog = &lines; }
    ~HeldTreeLog() { t_heldTreeLog = nullptr; }
    HeldTreeLog(const HeldTreeLog&) = delete;
    HeldTreeLog& operator=(const HeldTreeLog&) = delete;
};

// The end of a REST reload, told to the main dialog published now: sent on
// the dialog's own thread, posted from any other, so that no thread waits for
// the UI thread, which may be waiting for it (the closing dialog deletes the
// clock's timer so).
void TellMainDialogReloaded(bool reloaded, bool usersOwn) {
    const WPARAM outcome = reloaded ? 1 : 0;
    const LPARAM whose = usersOwn ? 1 : 0;
    if (const HWND own = OwnMainDialogWindow())
        SendMessageW(own, ProductTreeReloadedMessage(), outcome, whose);
    else
        PostToMainDialogWindow(ProductTreeReloadedMessage(), outcome, whose);
}

}  // namespace

bool ReloadAATreeList(const std::function<bool()>& fetchList) {
    TreeLogLines lines;
    bool reloaded = false;
    {
        std::unique_lock lock(g_reloadLock, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (const auto hook = g_reloadWaitHook.load())
                hook();
            lock.lock();
        }
        const HeldTreeLog held(lines);
        GetAATreeList() = RZB::AATreeList{};
        reloaded = fetchList() && DownloadTreeFiles();
    }
    for (const auto& [text, mark] : lines)
        WriteProductTreeLog(text, mark);
    return reloaded;
}

void SetAATreeReloadWaitHookForTesting(void (*hook)()) {
    g_reloadWaitHook.store(hook);
}

UINT ProductTreeReloadedMessage() {
    static const UINT message = RegisterWindowMessageW(L"lumora.ProductTree.Reloaded");
    return message;
}

void TellProductTreeReloaded(HWND mainDialog) {
    SendMessageW(mainDialog, WM_RELOAD_AA_TREE_DONE, 0, 0);
    PostMessageW(mainDialog, WM_RELOAD_AA_TREE_QUOTE, 0, 0);
    const bool posted = PostMessageW(mainDialog, WM_RELOAD_AA_TREE_ORDER, 0, 0) != FALSE;
    CString line;
    line.Format(L"更新多筆下單商品%s", posted ? L"成功" : L"失敗");
    WriteProductTreeLog(line, L'M');
}

void RefreshProductTree(std::function<void(bool)>* callback) {
    if (!UseRestTransport()) {
        // The main handler runs the telegram and the downloads on its job
        // thread (ReloadAATreeList empties the list there), then the callback.
        if (!PostToMainDialogWindow(WM_RECONNECT_AA_TREE, 0, reinterpret_cast<LPARAM>(callback)))
            delete callback;
        return;
    }
    const bool reloaded = ReloadAATreeList([] {
        CString code;
        return HttpGetTree(code);
    });
    // A display-mode switch during the downloads may have made a new main
    // dialog: the one published now is told.
    TellMainDialogReloaded(reloaded, callback != nullptr);
    if (callback != nullptr) {
        (*callback)(reloaded);
        delete callback;
    }
}

CString MakeProductTreeCheckMessage(bool reloaded, const CString& time) {
    CString text;
    if (!reloaded) {
        WriteAATreeTimestamp(kNoVersion);
        text.Format(L"%s\n\n商品重載失敗\n建議您退出重登， 謝謝 !!", time.GetString());
        return text;
    }
    for (const auto& [key, value] : ReadAATreeVersions()) {
        if (key.Find(L".tree") < 0 || value.IsEmpty())
            continue;
        if (!FileExists(TreeFolder() + L"\\" + key)) {
            text.Format(L"%s\n\n商品資料尚不齊全!\n建議至「個人設定」點選\n重載商品資訊」。謝謝 !",
                        time.GetString());
            break;
        }
    }
    return text;
}

void CheckProductTreeFiles(bool reloaded) {
    const CString text = MakeProductTreeCheckMessage(reloaded, LocalTimeText());
    if (!text.IsEmpty())
        CDlgBase::DuiMessageBox(nullptr, text, L"訊息通知", MB_OK | MB_ICONERROR);
}
