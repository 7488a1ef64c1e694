/*
 * Turns button messages of a split-page row into page changes, and keeps the per-user JSON files
 * that go with them. A numbered button becomes a page name for LoadSplit, which swaps the page in
 * "layout_full" between a save and a load of the plug-in's settings; reset, save and custom are
 * dealt with directly in OnDuiMessage. File names come from the pid and uid of the shared RZB
 * record and are settled between an older and a newer form before reading or writing. The plug-in
 * table is one pointer shared by all handlers, and its steps are skipped while it is null.
 */
#include "mainwnd/ToolbarSplit.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <iterator>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/text/JsonText.h"
#include "mainwnd/PluginHost.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/FileReplace.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/Encoding.h"
#include "startup/RZB.h"
#include "ui/containers/DuiLayout.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace toolbarsplit {

namespace {

constexpr int kIdLimit = 32;
// Files the shell reads here are small JSON documents.
constexpr std::size_t kFileLimit = 4 << 20;

// Works from a list of accepted characters, so dots, colons and slashes all fail and an accepted
// id stays a single part of a file name. "AB_1" passes, while "..\x" stops at its first dot.
bool IsPlainId(const CString& id) {
    if (id.IsEmpty() || id.GetLength() > kIdLimit) {
        return false;
    }
    for (int i = 0; i < id.GetLength(); ++i) {
        const wchar_t c = id[i];
        const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                           c == L'_' || c == L'-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

bool ReadBytes(const CString& path, std::string& bytes) {
    return platform::ReadBoundedFile(platform::ResolvePath(path), kFileLimit, bytes) ==
           platform::FileReadResult::Read;
}

}  // namespace

// With pid "VRX", uid "A1234567" and suffix "_x.json", current ends in "\WVRX34567_x.json" and old
// in "\A1234567_x.json". A uid of five characters or fewer is used whole.
UserFileNames MakeUserFileNames(const CString& folder, const CString& pid, const CString& uid,
                                const CString& suffix) {
    if (!IsPlainId(pid) || !IsPlainId(uid)) {
        return {};
    }
    const CString uid5 = uid.GetLength() > 5 ? uid.Right(5) : uid;
    UserFileNames names;
    names.current = folder + L"\\W" + pid + uid5 + suffix;
    names.old = folder + L"\\" + uid + suffix;
    return names;
}

CString ResolveUserFile(const UserFileNames& names, bool rename) {
    if (!rename) {
        return names.old;
    }
    // With no older file there is nothing to move, so the new name is returned even if no file has
    // it yet; a first save then creates it there.
    if (GetFileAttributesW(names.old) == INVALID_FILE_ATTRIBUTES) {
        return names.current;
    }
    if (GetFileAttributesW(names.current) != INVALID_FILE_ATTRIBUTES) {
        // A file of the new name wins; the older one is left over.
        DeleteFileW(names.old);
        return names.current;
    }
    // The older file goes only once the copy reads back the same bytes;
    // otherwise it stays in use and nothing is lost.
    std::string oldBytes;
    std::string newBytes;
    // TRUE makes CopyFileW refuse to overwrite an existing target. A file that ReadBytes cannot
    // read counts as a failed copy, the same as unequal bytes.
    if (!CopyFileW(names.old, names.current, TRUE) || !ReadBytes(names.old, oldBytes) ||
        !ReadBytes(names.current, newBytes) || oldBytes != newBytes) {
        // A partial copy must not stay behind: the next call would take it for a finished file of
        // the new name and delete the good older one.
        DeleteFileW(names.current);
        return names.old;
    }
    DeleteFileW(names.old);
    return names.current;
}

// This does more than build a string: each call goes through ResolveUserFile, so it may copy or
// delete files on disk.
CString UserFile(const CString& suffix) {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const CString folder = GetAppFolder() + L"\\USER\\SCR";
    const UserFileNames names = MakeUserFileNames(folder, record->pid, record->uid, suffix);
    if (names.current.IsEmpty()) {
        return CString();
    }
    const bool rename =
        DuiSystem::Instance() != nullptr && DuiSystem::Instance()->GetString(L"IsRenameFile") == L"1";
    // For any pid other than "VRX" renaming is on whatever the setting says; for "VRX" the string
    // IsRenameFile must be "1".
    return ResolveUserFile(names, rename || record->pid != L"VRX");
}

// An empty path is refused here, so callers can pass the result of UserFile straight in. True
// means only that the text parsed; the root may still be an array or a number, so callers check
// IsObject before looking up members.
bool ReadJson(const CString& path, rapidjson::Document& document) {
    std::string bytes;
    if (path.IsEmpty() || !ReadBytes(path, bytes)) {
        return false;
    }
    const bool parsed = ParseJsonText(document, bytes.data(), bytes.size());
    return parsed;
}

bool WriteJson(const CString& path, const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    // Replaced whole, so that a crash keeps the saved button; never larger
    // than ReadBytes reads.
    return platform::ReplaceFileContents(platform::ResolvePath(path),
                                         {std::string_view(buffer.GetString(), buffer.GetSize())},
                                         std::nullopt, kFileLimit) == platform::FileReplaceResult::Replaced;
}

}  // namespace toolbarsplit

bool SaveToolbarSplitButton(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    const CString user = GetAppFolder() + L"\\USER";
    // CreateDirectoryW makes one level at a time, so USER has to come before SCR. The results are
    // ignored because the folders normally exist already; a real failure shows up when the file is
    // written.
    CreateDirectoryW(user, nullptr);
    CreateDirectoryW(user + L"\\SCR", nullptr);
    const CString path = toolbarsplit::UserFile(L"_toolbar_split.json");
    if (path.IsEmpty()) {
        return false;
    }
    rapidjson::Document document(rapidjson::kObjectType);
    // Passing the allocator makes RapidJSON copy the text into the document instead of pointing at
    // the caller's string. The file then reads like {"button_name":"toolbar.split.03"}.
    document.AddMember("button_name", rapidjson::Value(name.c_str(), document.GetAllocator()),
                       document.GetAllocator());
    return toolbarsplit::WriteJson(path, document);
}

// On failure the caller's string is left untouched, so a default placed in it beforehand survives.
bool LoadToolbarSplitButton(std::string& name) {
    rapidjson::Document document;
    if (!toolbarsplit::ReadJson(toolbarsplit::UserFile(L"_toolbar_split.json"), document) ||
        !document.IsObject()) {
        return false;
    }
    const auto member = document.FindMember("button_name");
    // The type is tested because GetString may be called only on a string value, and the file
    // could hold anything under this key.
    if (member == document.MemberEnd() || !member->value.IsString()) {
        return false;
    }
    name.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

namespace {

// Borrowed, never freed here: the table has to outlive every handler that may still use it.
const QuotePluginApi* g_quote = nullptr;

// Gives null for a null object, for one that is not a control, and for a parent that is not a
// CDlgBase, so callers need just one test.
CDlgBase* ParentDialogOf(CDuiObject* object) {
    auto* control = dynamic_cast<CControlBase*>(object);
    if (control == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CDlgBase*>(control->GetParentDialog(TRUE));
}

// A button of the row the handler is attached to, else of its dialog.
CControlBase* FindInRowOrDialog(CDuiObject* object, const CString& name) {
    // By the exact name: the buttons' names hold dots.
    if (auto* row = dynamic_cast<CControlBase*>(object)) {
        for (CControlBase* child : row->GetControls()) {
            if (child->GetName() == name) {
                return child;
            }
        }
    }
    CDlgBase* dialog = ParentDialogOf(object);
    return dialog != nullptr ? dialog->GetControl(name) : nullptr;
}

}  // namespace

void CToolbarSplit::SetQuotePlugin(const QuotePluginApi* quote) {
    g_quote = quote;
}

// Enables the custom button as soon as one of the files _custom_1 to _custom_5 holds an object
// with "splitXml". The first match ends the search; with no match the button keeps the state its
// layout gave it.
void CToolbarSplit::OnInit() {
    for (int n = 1; n <= 5; ++n) {
        CString suffix;
        suffix.Format(L"_custom_%d.json", n);
        rapidjson::Document document;
        if (!toolbarsplit::ReadJson(toolbarsplit::UserFile(suffix), document) || !document.IsObject() ||
            !document.HasMember("splitXml")) {
            continue;
        }
        if (CControlBase* custom = FindInRowOrDialog(GetDuiObject(), L"toolbar.split.custom")) {
            custom->SetDisable(FALSE);
            custom->SetAttribute(L"title", L"自訂模式", FALSE);
        }
        return;
    }
}

LRESULT CToolbarSplit::OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    if (const LRESULT base = CDuiHandler::OnDuiMessage(id, name, message, wParam, lParam)) {
        return base;
    }
    if (message != 7) {
        CString line;
        line.Format(L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CToolbarSplit", id,
                    name.GetString(), message, static_cast<int>(wParam), static_cast<int>(lParam));
        DuiSystem::LogEvent(DuiLogger::LevelInfo, line);
    }
    if (message != 2) {
        return 0;
    }
    // The prefix has 14 characters, so a length of 16 leaves exactly two for the page number. The
    // longer names ending in reset, save and custom pass on to the tests below.
    if (name.Find(L"toolbar.split.") == 0 && name.GetLength() == 16) {
        const CString digits = name.Right(2);
        // Computed before the digits are checked, but used only after the test below. "10" gives 1
        // * 10 + 0 = 10 and passes; "00" and "11" have valid digits but fall outside 1 to 10.
        const int number = (digits[0] - L'0') * 10 + (digits[1] - L'0');
        if (digits[0] < L'0' || digits[0] > L'1' || digits[1] < L'0' || digits[1] > L'9' || number < 1 ||
            number > 10) {
            return 0;
        }
        CString page = L"layout_split_" + digits;
        // Only whether one of the two files parses matters here; their content is not used. The
        // second is read only when the first fails.
        if (number == 1 && CSingletonManager::GetInstance<RZB::_RZB>()->pid == L"HQD") {
            rapidjson::Document saved;
            if (toolbarsplit::ReadJson(toolbarsplit::UserFile(L"_layout_split_01.json"), saved) ||
                toolbarsplit::ReadJson(toolbarsplit::UserFile(L"_layout_split_01_trade.json"), saved)) {
                page = L"layout_split_01_trade";
            }
        }
        return LoadSplit(name, page);
    }
    CDlgBase* dialog = ParentDialogOf(GetDuiObject());
    if (name == L"toolbar.split.reset") {
        if (DuiMessageBox(GetDuiObject(), L"還原預設視窗大小", L"訊息通知", 1) == 1 && dialog != nullptr) {
            if (CControlBase* layout = dialog->GetControl(L"layout_full")) {
                for (CControlBase* child : layout->GetControls()) {
                    if (auto* split = dynamic_cast<CDuiLayout*>(child)) {
                        split->ResetDivPos();
                    }
                }
            }
        }
        return 1;
    }
    if (name == L"toolbar.split.save") {
        if (CDlgBase* save = DuiSystem::CreateDuiDialog(L"dlg_saveCustomView", dialog, CString(), TRUE)) {
            if (g_quote != nullptr && g_quote->QXDlg_GetPanelHandler != nullptr) {
                // Without a handler the dialog still opens. When there is one, it has to be
                // registered before DoModal, which returns only after the dialog has closed.
                if (CDuiHandler* handler =
                        g_quote->QXDlg_GetPanelHandler(nullptr, L"DuiHandlerSaveCustomView")) {
                    DuiSystem::RegisterDuiHandler(save, handler, CString(), TRUE);
                }
            }
            save->DoModal();
            DuiSystem::RemoveDuiDialog(save);
        }
        return 1;
    }
    if (name == L"toolbar.split.custom") {
        DuiSystem::ShowDuiDialog(L"dlg_loadCustomView", dialog, CString(), TRUE, 999);
        return 1;
    }
    return 0;
}

LRESULT CToolbarSplit::LoadSplit(const CString& button, const CString& page) {
    CDlgBase* dialog = ParentDialogOf(GetDuiObject());
    auto* panel = dialog != nullptr ? dynamic_cast<CDuiPanel*>(dialog->GetControl(L"layout_full")) : nullptr;
    if (panel == nullptr) {
        AfxMessageBox(L"ERROR: load split page failed.");
        return 0;
    }
    // Has to run before LoadSplitPage, while the panel still holds the outgoing page whose
    // settings are to be kept.
    if (g_quote != nullptr && g_quote->QXDlg_SaveLayoutSetting != nullptr) {
        g_quote->QXDlg_SaveLayoutSetting(panel);
    }
    // Failure returns before the selection below changes, so the row goes on marking the earlier
    // button.
    if (!panel->LoadSplitPage(page, CString())) {
        AfxMessageBox(L"ERROR: load split page failed.");
        return 0;
    }
    if (g_quote != nullptr && g_quote->QXDlg_LoadLayoutSetting != nullptr) {
        g_quote->QXDlg_LoadLayoutSetting(panel);
    }
    if (auto* row = dynamic_cast<CControlBase*>(GetDuiObject())) {
        for (CControlBase* child : row->GetControls()) {
            if (auto* each = dynamic_cast<CDuiButton*>(child)) {
                // Each button is set or cleared by comparing names, which leaves only the chosen
                // one selected. SaveState relies on this, as it takes the first selected button it
                // finds.
                each->SetSelected(child->GetName() == button);
            }
        }
    }
    if (CControlBase* custom = FindInRowOrDialog(GetDuiObject(), L"toolbar.split.custom")) {
        custom->SetAttribute(L"skin", L"IDB_SPLIT_CUSTOM", FALSE);
    }
    return 1;
}

BOOL CToolbarSplit::SaveState(CControlBase* row) {
    if (row == nullptr) {
        return FALSE;
    }
    for (CControlBase* child : row->GetControls()) {
        auto* button = dynamic_cast<CDuiButton*>(child);
        // The cast also admits types derived from CDuiButton; the class name test narrows the
        // choice to "button".
        if (button != nullptr && child->IsClassName(L"button") && button->GetSelected()) {
            return SaveToolbarSplitButton(platform::ToUtf8(child->GetName().GetString())) ? TRUE : FALSE;
        }
    }
    // With nothing selected no file is written, so an earlier saved choice remains.
    return FALSE;
}
