// Dialog creation and display, and the toolkit's registries of dialogs,
// handlers and shown windows, its named timers and the gated walk over the
// children of a layout node.

#include <algorithm>
#include <cwchar>

#include "core/log/Log_File.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiDrawUtil.h"
#include "ui/toolkit/DuiExternal.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiSystemInternal.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

namespace {

// Not owned and not deleted here. While it is null, CreateDuiDialog falls back to a plain
// CDlgBase, and CreateAiBotFloatDialog refuses to work.
IDuiDialogBuilder* g_dialogBuilder = nullptr;

// Layouts below this offset are cascaded by ShowDuiDialog; actions pass 999.
constexpr int kNoPlacementOffset = 170;

// The AI-bot launcher's distance from its owner's right and bottom edges.
constexpr int kAiBotFloatRightInset = 24;
constexpr int kAiBotFloatBottomInset = 50;

// How deep the walks over layout children are nested on this thread.
thread_local int t_xmlChildDepth = 0;

// One level of the thread's walks over layout children, entered only while
// fewer than kMaxXmlDepth are; a load of its own when none is under way.
class XmlChildLevel {
public:
    // The depth is tested before it is raised. With kMaxXmlDepth - 1 levels open one more is
    // entered; with kMaxXmlDepth open the count stays as it is and Entered() is false.
    XmlChildLevel() : m_bEntered(t_xmlChildDepth < DuiSystem::kMaxXmlDepth) {
        if (m_bEntered) {
            ++t_xmlChildDepth;
        }
    }
    // Takes back only what the constructor added. A refused level that lowered the count would let
    // later walks go deeper than the limit.
    ~XmlChildLevel() {
        if (m_bEntered) {
            --t_xmlChildDepth;
        }
    }
    // A copy would lower the depth a second time when it is destroyed.
    XmlChildLevel(const XmlChildLevel&) = delete;
    XmlChildLevel& operator=(const XmlChildLevel&) = delete;
    bool Entered() const { return m_bEntered; }

private:
    const CDuiXmlLoad m_load;
    const bool m_bEntered;
};

// No deeper level is reached past the element, so one line tells of it.
void LogChildrenLeftOut(const DuiXmlNode& node) {
    CDuiBoundLog::Cut(DuiLogger::LevelError, L"layout element depth",
                      L"Layout element %s is nested more than %d deep; its children are left out",
                      CString(node.Name()), DuiSystem::kMaxXmlDepth);
}

// Nodes with an empty name do not count, just as ForEachXmlChild does not count them as elements.
// An element at the depth limit that holds only such nodes therefore logs nothing.
bool HasElementChild(const DuiXmlNode& node) {
    for (DuiXmlNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (*child.Name() != L'\0') {
            return true;
        }
    }
    return false;
}

// Takes out at most one entry and keeps the order of the rest, which matters for the registered
// dialogs because index 0 serves as the main dialog. The item itself is not deleted, and an absent
// item changes nothing.
template <typename T>
void EraseFirst(std::vector<T*>& list, T* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) {
        list.erase(found);
    }
}

}  // namespace

// ---- Creation and display -------------------------------------------------------

void DuiSystem::SetDialogBuilder(IDuiDialogBuilder* builder) {
    g_dialogBuilder = builder;
}

IDuiDialogBuilder* DuiSystem::GetDialogBuilder() {
    return g_dialogBuilder;
}

// Finds the layout, picks owner and template, builds the object, and for a modeless dialog also
// makes the window. A modal one comes back without a window, which DoModal makes later. With `add`
// the registry holds the dialog and RemoveDuiDialog deletes it; without it the caller must see to
// that. Null means that the layout was not found, the builder gave nothing or the window failed.
CDlgBase* DuiSystem::CreateDuiDialog(const CString& layout, CDuiObject* parent, const CString& name,
                                     BOOL modal, int templateId, BOOL add, int activate, int userValue,
                                     const CString& createParam) {
    // A layout is either XML text, known by its first five characters, or a name to resolve.
    // Exactly one of xmlFile and xmlContent is filled from here on.
    const bool inlineXml = layout.Left(5) == L"<?xml";
    const CString xmlFile = inlineXml ? CString() : Instance()->ResolveDialogXml(layout);
    const CString xmlContent = inlineXml ? layout : CString();
    if (!inlineXml && xmlFile.IsEmpty()) {
        LogEvent(DuiLogger::LevelError, L"CreateDuiDialog: no layout named %s", layout.GetString());
        return nullptr;
    }

    // The owner window and the template.
    CDlgBase* owner = nullptr;
    UINT templateToUse = templateId != 0 ? static_cast<UINT>(templateId) : 0;
    if (parent != nullptr) {
        if (auto* dialog = dynamic_cast<CDlgBase*>(parent)) {
            const CString& root = dialog->GetRootName();
            // The class test applies to the root "dlg" only; the other two roots are enough by
            // themselves. A dialog that matches none of the three does not become the owner
            // window, though it is still set as the parent below.
            if ((dialog->IsClassName(L"dlg") && root == L"dlg") || root == L"aibot_dlg" ||
                root == L"rgn_dlg") {
                // A region dialog's companion stands in for its region dialog.
                CDlgBase* companionOwner = root == L"rgn_dlg" ? dialog->GetCompanionOwner() : nullptr;
                owner = companionOwner != nullptr ? companionOwner : dialog;
                // A template given by the caller wins over the owner's. With templateId 0 and an
                // accepted owner dialog, the new dialog shares its owner's template.
                if (templateToUse == 0) {
                    templateToUse = owner->GetTemplateId();
                }
            }
        } else if (auto* control = dynamic_cast<CControlBase*>(parent)) {
            // The dialog around a control becomes the owner whatever its root is, but its template
            // is not taken over: with templateId 0 the default applies.
            owner = dynamic_cast<CDlgBase*>(control->GetParentDialog(TRUE));
        }
    }
    if (templateToUse == 0) {
        templateToUse = GetDefaultTemplateId();
    }
    // Called for each dialog that gets this far, with the template finally chosen, whether it came
    // from the argument, the owner or the default.
    AdoptDefaultTemplateId(templateToUse);

    CDlgBase* dialog = g_dialogBuilder != nullptr ? g_dialogBuilder->CreateDuiDialog(
                                                        templateToUse, owner, activate, xmlFile, xmlContent)
                                                  : new CDlgBase(templateToUse, owner, activate);
    if (dialog == nullptr) {
        return nullptr;
    }
    // Parent, layout source, user value, parameter and name are all set before Create or DoModal,
    // so that they are in place when the window is made.
    dialog->SetParent(parent);
    dialog->SetXmlFile(xmlFile);
    dialog->SetXmlContent(xmlContent);
    dialog->SetUserValue(userValue);
    if (!createParam.IsEmpty()) {
        dialog->SetCreateParam(createParam);
    }
    if (!name.IsEmpty()) {
        dialog->SetControlValue(L"", L"name", name);
    }
    if (add) {
        AddDuiDialog(dialog);
    }
    if (!modal) {
        dialog->SetModeless(TRUE);
        if (!dialog->Create(templateToUse, owner)) {
            LogEvent(DuiLogger::LevelError, L"CreateDuiDialog: the window of %s could not be made",
                     layout.GetString());
            // Deletes the object even when `add` was false, since removal accepts a dialog that
            // was never registered. Nothing may use the pointer after this, hence the null result.
            RemoveDuiDialog(dialog);
            return nullptr;
        }
    }
    return dialog;
}

// Returns the DoModal result for a modal dialog and 0 in the other cases: a layout already open, a
// failed creation, or a modeless dialog now showing. The caller cannot tell these apart by the
// result. When the layout is already open, that dialog is brought up instead, and the initialiser,
// user value and parameter are not applied to it.
int DuiSystem::ShowDuiDialog(const CString& layout, CDuiObject* parent, const CString& name, BOOL modal,
                             int offset, const std::function<void(CDlgBase*)>& initialiser, int userValue,
                             const CString& createParam) {
    if (CDlgBase* opened = FindOpenedDialog(layout)) {
        opened->ShowSingleMessage();
        return 0;
    }
    CDlgBase* dialog = CreateDuiDialog(layout, parent, name, modal, 0, TRUE, 1, userValue, createParam);
    if (dialog == nullptr) {
        return 0;
    }
    // Runs before the dialog is shown. A modeless dialog already has its window here, while a
    // modal one gets it only in DoModal, so an initialiser for modal use must not count on a
    // window.
    if (initialiser) {
        initialiser(dialog);
    }
    if (modal) {
        const int result = static_cast<int>(dialog->DoModal());
        // The result is read first because this deletes the dialog. A pointer to it kept by the
        // initialiser is no longer valid once this function returns.
        RemoveDuiDialog(dialog);
        return result;
    }
    dialog->SetModeless(TRUE);
    dialog->ShowWindow(SW_SHOW);
    // An offset of 169 still cascades the dialog; 170 or more leaves it where it is. The gravity
    // and the offset have to be set before ApplyGravity works with them.
    if (offset < kNoPlacementOffset) {
        dialog->SetGravity(GRAVITY_OFFSET);
        dialog->SetCascadeOffset(offset);
        dialog->ApplyGravity();
    }
    return 0;
}

// Holds one dialog ready at a time: preparing another destroys the one before. The dialog is also
// registered like others, so removing it by the usual way clears the slot.
void DuiSystem::PrepareHiddenDialog(const CString& layout, const CString& name) {
    DuiSystem* ui = Instance();
    if (ui->m_pPreparedDialog != nullptr) {
        CDlgBase* previous = ui->m_pPreparedDialog;
        ui->m_pPreparedDialog = nullptr;
        RemoveDuiDialog(previous);
    }
    CDlgBase* dialog = CreateDuiDialog(layout, nullptr, name, FALSE, 0, TRUE, 1, 0, CString());
    // Stored even when creation failed, so GetPreparedDialog then returns null.
    ui->m_pPreparedDialog = dialog;
    if (dialog != nullptr) {
        dialog->ShowWindow(SW_HIDE);
    }
}

// Builds the launcher without CreateDuiDialog: it needs a builder, takes its template from the
// owner dialog and is modeless. The dialog is returned registered and hidden, and showing it is up
// to the caller.
CDlgBase* DuiSystem::CreateAiBotFloatDialog(CDuiObject* owner) {
    auto* ownerDialog = dynamic_cast<CDlgBase*>(owner);
    if (g_dialogBuilder == nullptr || ownerDialog == nullptr) {
        LogEvent(DuiLogger::LevelError, L"CreateAiBotFloatDialog: no dialog builder or owner dialog");
        return nullptr;
    }
    const CString layout = L"dlg_aibot_float";
    CDlgBase* dialog =
        g_dialogBuilder->CreateDuiDialog(ownerDialog->GetTemplateId(), ownerDialog, 1, layout, CString());
    if (dialog == nullptr) {
        return nullptr;
    }
    dialog->SetParent(owner);
    dialog->SetXmlFile(Instance()->GetXmlFile(layout));
    // Registered before its window is made, so the failure path below can undo everything with one
    // RemoveDuiDialog call.
    AddDuiDialog(dialog);
    dialog->SetModeless(TRUE);
    if (!dialog->Create(ownerDialog->GetTemplateId(), ownerDialog)) {
        LogEvent(DuiLogger::LevelError, L"CreateAiBotFloatDialog: the launcher's window could not be made");
        RemoveDuiDialog(dialog);
        return nullptr;
    }
    dialog->ShowWindow(SW_HIDE);
    // Its own place, whenever its "custom" gravity is applied: the owner's
    // bottom-right corner, 24 pixels in from the right and 50 up from the
    // bottom. Both windows are named by handle, so a call after either went
    // does nothing.
    const HWND ownerWindow = ownerDialog->GetSafeHwnd();
    const HWND floatWindow = dialog->GetSafeHwnd();
    dialog->SetPlacementCallback([ownerWindow, floatWindow] {
        if (!::IsWindow(ownerWindow) || !::IsWindow(floatWindow)) {
            return;
        }
        RECT owner{};
        RECT placed{};
        ::GetWindowRect(ownerWindow, &owner);
        ::GetWindowRect(floatWindow, &placed);
        // Moves the rectangle inside the owner's. With the owner's bottom-right corner at (1000,
        // 800), the launcher's own corner goes to (976, 750). Only left and top are used
        // afterwards, since SWP_NOSIZE makes the two zero sizes below count for nothing.
        PlaceAtBottomRight(placed, owner, kAiBotFloatRightInset, kAiBotFloatBottomInset);
        ::SetWindowPos(floatWindow, nullptr, placed.left, placed.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    return dialog;
}

CDlgBase* DuiSystem::GetPreparedDialog() {
    return Instance()->m_pPreparedDialog;
}

// ---- Registered dialogs -----------------------------------------------------------

void DuiSystem::AddDuiDialog(CDlgBase* dialog) {
    // The order of registration has meaning: the tray and the named timers use the dialog at index
    // 0 as the main one. The stored main window handle is refreshed after each change of this
    // list.
    Instance()->m_vecDuiDialog.push_back(dialog);
    RefreshMainDialogHwnd();
}

// Ends the dialog's life: it leaves the registry first, then loses its window, then is deleted.
// Code that runs while the window is destroyed therefore no longer finds it by index or name. Null
// is ignored.
void DuiSystem::RemoveDuiDialog(CDlgBase* dialog) {
    if (dialog == nullptr) {
        return;
    }
    DuiSystem* ui = Instance();
    EraseFirst(ui->m_vecDuiDialog, dialog);
    // The prepared dialog is forgotten when it goes another way, so that it
    // is never deleted twice.
    if (ui->m_pPreparedDialog == dialog) {
        ui->m_pPreparedDialog = nullptr;
    }
    RefreshMainDialogHwnd();
    // There may be no window, for instance after a failed Create, and then only the object is left
    // to delete.
    if (dialog->GetSafeHwnd() != nullptr) {
        dialog->DestroyWindow();
    }
    delete dialog;
}

// An index outside the list, including any index into an empty list, gives null. Indexes move down
// when an earlier dialog is removed, so they should not be kept.
CDlgBase* DuiSystem::GetDuiDialog(int index) {
    const auto& dialogs = Instance()->m_vecDuiDialog;
    return index >= 0 && index < static_cast<int>(dialogs.size()) ? dialogs[static_cast<size_t>(index)]
                                                                  : nullptr;
}

int DuiSystem::GetDuiDialogCount() {
    return static_cast<int>(Instance()->m_vecDuiDialog.size());
}

// When several dialogs share a name, the one registered first is returned.
CDlgBase* DuiSystem::GetDuiDialogByName(const CString& name) {
    for (CDlgBase* dialog : Instance()->m_vecDuiDialog) {
        if (dialog != nullptr && dialog->GetName() == name) {
            return dialog;
        }
    }
    return nullptr;
}

CDlgBase* DuiSystem::FindDuiDialogContaining(const CString& text) {
    for (CDlgBase* dialog : Instance()->m_vecDuiDialog) {
        // A match at the very start has position 0 and counts too, hence >= 0. The text "main"
        // finds "dlg_main", for example.
        if (dialog != nullptr && dialog->GetName().Find(text) >= 0) {
            return dialog;
        }
    }
    return nullptr;
}

// Compares resolved layout files, so two names that resolve to the same file mean the same dialog.
// Inline XML has no file to compare and never counts as open. The search goes through the live
// dialogs, a list kept apart from the registered ones.
CDlgBase* DuiSystem::FindOpenedDialog(const CString& layout) {
    if (layout.Left(5) == L"<?xml") {
        return nullptr;
    }
    const CString reference = Instance()->ResolveDialogXml(layout);
    if (reference.IsEmpty()) {
        return nullptr;
    }
    for (CDlgBase* dialog : Instance()->m_vecLiveDialog) {
        if (dialog != nullptr && dialog->GetXmlFile() == reference) {
            return dialog;
        }
    }
    return nullptr;
}

void DuiSystem::AddLiveDialog(CDlgBase* dialog) {
    Instance()->m_vecLiveDialog.push_back(dialog);
}

void DuiSystem::RemoveLiveDialog(CDlgBase* dialog) {
    auto& live = Instance()->m_vecLiveDialog;
    // Removes every entry of this dialog, since AddLiveDialog does not check for duplicates.
    live.erase(std::remove(live.begin(), live.end(), dialog), live.end());
}

// Files the window under each limit or behaviour its layout asks for, for the counting and listing
// methods below. A second call for the same window adds no duplicate: the sets ignore it and the
// vector is checked first.
void DuiSystem::RegisterShownWindow(CDlgBase* dialog) {
    if (dialog == nullptr) {
        return;
    }
    DuiSystem* ui = Instance();
    if (dialog->HasFunc(DLG_FUNC_AUTO_OFFSET)) {
        ui->m_setAutoOffsetWindow.insert(dialog);
    }
    // A vector, unlike the sets, keeps the windows in the order they were registered, so the
    // duplicate check has to be made by hand.
    if (dialog->HasFunc(DLG_FUNC_CUSTOM_SAVE) &&
        std::find(ui->m_vecCustomSaveWindow.begin(), ui->m_vecCustomSaveWindow.end(), dialog) ==
            ui->m_vecCustomSaveWindow.end()) {
        ui->m_vecCustomSaveWindow.push_back(dialog);
    }
    if (dialog->HasFunc(DLG_FUNC_AMOUNT_LIMIT)) {
        ui->m_setAmountLimitWindow.insert(dialog);
    }
    if (dialog->HasFunc(DLG_FUNC_EACH_AMOUNT_LIMIT)) {
        // Filed under the title the window has now. A later change of title does not move it.
        ui->m_mapTitleLimitWindow[dialog->GetTitle()].insert(dialog);
    }
    // The main dialog is left out, so GetShownWindowCount counts the other windows only. A dialog
    // from inline XML has an empty file name and is counted.
    if (dialog->GetXmlFile().Find(L"dlg_main") < 0) {
        ui->m_setShownWindow.insert(dialog);
    }
}

// Does not ask HasFunc again but erases from each collection, which does nothing where the window
// is absent.
void DuiSystem::UnregisterShownWindow(CDlgBase* dialog) {
    if (dialog == nullptr) {
        return;
    }
    DuiSystem* ui = Instance();
    ui->m_setAutoOffsetWindow.erase(dialog);
    EraseFirst(ui->m_vecCustomSaveWindow, dialog);
    ui->m_setAmountLimitWindow.erase(dialog);
    // Every title's set: the title may have changed while the window was shown.
    for (auto& [title, dialogs] : ui->m_mapTitleLimitWindow) {
        dialogs.erase(dialog);
    }
    ui->m_setShownWindow.erase(dialog);
}

int DuiSystem::GetAmountLimitCount() {
    return static_cast<int>(Instance()->m_setAmountLimitWindow.size());
}

const std::set<CDlgBase*>& DuiSystem::GetAutoOffsetWindows() {
    return Instance()->m_setAutoOffsetWindow;
}

// Counts by the title each window had when it was registered. A title whose windows have all gone
// may still have an empty set, which gives 0 like an unknown title.
int DuiSystem::GetNamedDialogCount(const CString& title) {
    const auto& map = Instance()->m_mapTitleLimitWindow;
    const auto found = map.find(title);
    return found != map.end() ? static_cast<int>(found->second.size()) : 0;
}

const std::vector<CDlgBase*>& DuiSystem::GetCustomSaveWindows() {
    return Instance()->m_vecCustomSaveWindow;
}

int DuiSystem::GetShownWindowCount() {
    return static_cast<int>(Instance()->m_setShownWindow.size());
}

void DuiSystem::ResetAllDialogSkins() {
    // A copy: a dialog may be removed while its background reloads.
    const std::vector<CDlgBase*> dialogs = Instance()->m_vecDuiDialog;
    for (CDlgBase* dialog : dialogs) {
        if (dialog != nullptr) {
            dialog->InitBackground();
        }
    }
}

// Needs a registered dialog at index 0, whose window receives the tray messages. The menu handler
// is set even when no icon is found and FALSE is returned.
BOOL DuiSystem::InitTray(CDuiHandler* menuHandler, const CString& icon, const CString& tip,
                         const CString& menuName) {
    CDlgBase* main = GetDuiDialog(0);
    if (main == nullptr) {
        return FALSE;
    }
    main->SetTrayMenu(menuHandler, menuName);
    const CString iconName = icon.IsEmpty() ? GetSkin(L"IDB_TRAY_ICON") : icon;
    if (iconName.IsEmpty()) {
        return FALSE;
    }
    // The icon of an earlier call is released first, because the reset below would lose its
    // handle.
    if (m_trayIcon.hIcon != nullptr) {
        DestroyIcon(m_trayIcon.hIcon);
    }
    m_trayIcon = NOTIFYICONDATAW{};
    m_trayIcon.cbSize = 88;
    m_trayIcon.hWnd = main->GetSafeHwnd();
    m_trayIcon.uID = 1;
    m_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayIcon.uCallbackMessage = MSG_DLG_TRAY_NOTIFY;
    // A name without a dot is read as a resource number, so "128" loads resource 128, while
    // "tray.ico" is loaded as a file.
    if (iconName.Find(L'.') < 0) {
        LoadIconResource(static_cast<UINT>(_wtoi(iconName)), m_trayIcon.hIcon);
    } else {
        LoadIconFile(iconName, m_trayIcon.hIcon);
    }
    const CString tipText = tip.IsEmpty() ? GetString(L"APP_NAME") : tip;
    // One character is kept back for the terminator. wcsncpy writes none when the text fills the
    // room, so the line after the copy sets it by hand and a long tip is cut.
    const size_t room = sizeof(m_trayIcon.szTip) / sizeof(m_trayIcon.szTip[0]) - 1;
    std::wcsncpy(m_trayIcon.szTip, tipText.GetString(), room);
    m_trayIcon.szTip[room] = L'\0';
    BOOL added = Shell_NotifyIcon(NIM_ADD, &m_trayIcon);
    // Up to three more tries after the first, so a call that fails in the end holds the calling
    // thread for about 300 ms.
    for (int retry = 0; !added && retry < 3; ++retry) {
        Sleep(100);
        added = Shell_NotifyIcon(NIM_ADD, &m_trayIcon);
    }
    return added;
}

// The icon is taken away before the structure is cleared, since the window handle and id in it
// name the icon. A second call finds everything zero and does nothing.
void DuiSystem::RemoveTray() {
    if (m_trayIcon.hWnd != nullptr) {
        Shell_NotifyIcon(NIM_DELETE, &m_trayIcon);
    }
    if (m_trayIcon.hIcon != nullptr) {
        DestroyIcon(m_trayIcon.hIcon);
    }
    m_trayIcon = NOTIFYICONDATAW{};
}

void DuiSystem::NotifyAllDialogs() {
    const std::vector<CDlgBase*> dialogs = Instance()->m_vecDuiDialog;
    for (CDlgBase* dialog : dialogs) {
        // SendMessage returns only after the window has handled the message, so the dialogs
        // refresh one after another. Those without a window yet are passed over.
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
            ::SendMessage(dialog->GetSafeHwnd(), MSG_DLG_REFRESH_SKIN, 0, 0);
        }
    }
}

// Searches from near to far: the object itself, then the controls it holds, then the registered
// dialogs. The result can therefore belong to a different dialog than the one asked.
CControlBase* DuiSystem::FindControlById(CDuiObject* object, UINT id) {
    if (object == nullptr) {
        return nullptr;
    }
    // Only a control can be the answer: a dialog or popup whose own id
    // happens to equal a control's searches on.
    if (static_cast<UINT>(object->GetID()) == id) {
        if (auto* control = dynamic_cast<CControlBase*>(object)) {
            return control;
        }
    }
    CControlBase* found = nullptr;
    if (auto* dialog = dynamic_cast<CDlgBase*>(object)) {
        found = dialog->GetControlById(id);
        // The dialog's base controls come second, so an ordinary control with the same id hides
        // them.
        if (found == nullptr) {
            found = dialog->GetBaseControlById(id);
        }
    } else if (auto* popup = dynamic_cast<CDlgPopup*>(object)) {
        found = popup->GetControlById(id);
    } else if (auto* control = dynamic_cast<CControlBase*>(object)) {
        found = control->GetControlById(id);
    }
    if (found != nullptr) {
        return found;
    }
    // Last resort, in order of registration, with the ordinary controls only. An id used in
    // several dialogs gives the control of the first one.
    for (CDlgBase* dialog : Instance()->m_vecDuiDialog) {
        if (dialog != nullptr) {
            if (CControlBase* control = dialog->GetControlById(id)) {
                return control;
            }
        }
    }
    return nullptr;
}

// Stays within the given object: unlike the search by id, it does not go on to the other
// registered dialogs.
CControlBase* DuiSystem::FindControlByName(CDuiObject* object, const CString& name) {
    if (object == nullptr) {
        return nullptr;
    }
    if (object->GetName() == name) {
        if (auto* control = dynamic_cast<CControlBase*>(object)) {
            return control;
        }
    }
    if (auto* dialog = dynamic_cast<CDlgBase*>(object)) {
        CControlBase* found = dialog->GetControl(name);
        return found != nullptr ? found : dialog->GetBaseControl(name);
    }
    if (auto* popup = dynamic_cast<CDlgPopup*>(object)) {
        return popup->GetControl(name);
    }
    if (auto* control = dynamic_cast<CControlBase*>(object)) {
        return control->GetControl(name);
    }
    return nullptr;
}

// Goes by the dialog's name, not by index 0 as the timers and the tray do.
BOOL DuiSystem::IsMainDialogControl(CControlBase* control) {
    if (control == nullptr) {
        return FALSE;
    }
    auto* dialog = dynamic_cast<CDlgBase*>(control->GetParentDialog(TRUE));
    return dialog != nullptr && dialog->GetName() == L"dlg_main";
}

// ---- Global handlers ---------------------------------------------------------------

void DuiSystem::AddDuiHandler(CDuiHandler* handler) {
    // The registry owns its handlers: RemoveDuiHandler and ClearRegistries delete them. A handler
    // is listed once, so a broadcast does not call it twice and it is not deleted twice.
    auto& handlers = Instance()->m_vecDuiHandler;
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) {
        handlers.push_back(handler);
    }
}

// Adds the handler to the broadcast list, then attaches it to the named control, or to the object
// itself when the name is empty. When the control is not found the result is FALSE but the handler
// stays registered and owned by the registry, so the caller must not delete it then.
BOOL DuiSystem::RegisterDuiHandler(CDuiObject* object, CDuiHandler* handler, const CString& controlName,
                                   BOOL init) {
    if (object == nullptr || handler == nullptr) {
        return FALSE;
    }
    AddDuiHandler(handler);
    if (!controlName.IsEmpty()) {
        CControlBase* control = FindControlByName(object, controlName);
        if (control == nullptr) {
            return FALSE;
        }
        control->SetDuiHandler(handler);
    } else {
        object->SetDuiHandler(handler);
    }
    // OnInit comes last, when the handler is already registered and attached.
    if (init) {
        handler->OnInit();
    }
    return TRUE;
}

BOOL DuiSystem::RemoveDuiHandler(CDuiHandler* handler) {
    auto& handlers = Instance()->m_vecDuiHandler;
    const auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (handler == nullptr || found == handlers.end()) {
        return FALSE;
    }
    // Taken off the list before it is deleted, so a broadcast made from its destructor no longer
    // reaches it. A handler that is not registered is not deleted.
    handlers.erase(found);
    delete handler;
    return TRUE;
}

BOOL DuiSystem::IsDuiHandlerRegistered(CDuiHandler* handler) {
    const auto& handlers = Instance()->m_vecDuiHandler;
    // Compares addresses only and does not touch the handler, so a pointer to one already deleted
    // can be asked about.
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}

LRESULT DuiSystem::CallDuiHandler(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
    // By index, the length read again after every call: a handler added by
    // a handler is reached in the same broadcast.
    auto& handlers = Instance()->m_vecDuiHandler;
    for (size_t i = 0; i < handlers.size(); ++i) {
        if (CDuiHandler* handler = handlers[i]) {
            handler->OnDuiMessage(controlId, controlName, message, wParam, lParam);
        }
    }
    // The handlers' own results are dropped, so no handler can stop the broadcast or answer
    // through it.
    return 0;
}

void DuiSystem::CallDuiHandlerTimer(UINT timerId, const CString& timerName) {
    auto& handlers = Instance()->m_vecDuiHandler;
    // Walks by index for the same reason as CallDuiHandler. One tick brings each handler two
    // calls, OnTimer first and then OnDelayTimer.
    for (size_t i = 0; i < handlers.size(); ++i) {
        if (CDuiHandler* handler = handlers[i]) {
            handler->OnTimer(timerId, timerName);
            handler->OnDelayTimer(timerId);
        }
    }
}

void DuiSystem::ClearDialogsAndHandlers() {
    Instance()->ClearRegistries();
}

// Handlers go first, then dialogs. Both lists are swapped into locals beforehand, so code run by a
// destructor or by DestroyWindow finds empty registries and cannot disturb these loops or delete
// an entry again through them.
void DuiSystem::ClearRegistries() {
    std::vector<CDuiHandler*> handlers;
    handlers.swap(m_vecDuiHandler);
    for (CDuiHandler* handler : handlers) {
        delete handler;
    }
    std::vector<CDlgBase*> dialogs;
    dialogs.swap(m_vecDuiDialog);
    // Only forgotten here: PrepareHiddenDialog registered it too, so it is deleted with the others
    // below.
    m_pPreparedDialog = nullptr;
    RefreshMainDialogHwnd();
    for (CDlgBase* dialog : dialogs) {
        if (dialog != nullptr) {
            if (dialog->GetSafeHwnd() != nullptr) {
                dialog->DestroyWindow();
            }
            delete dialog;
        }
    }
}

// ---- Named timers of the main dialog ---------------------------------------------------

UINT DuiSystem::AddDuiTimer(UINT elapse, const CString& name, int flag) {
    // Named timers belong to the first registered dialog. Before one exists no timer can be made,
    // and the caller gets 0.
    CDlgBase* main = GetDuiDialog(0);
    if (main == nullptr) {
        WriteLogTag(L"AddDuiTimer FAILED GetDuiDialog got NULL!!", L'E');
        return 0;
    }
    return main->SetTimer(elapse, name, flag);
}

void DuiSystem::RemoveDuiTimer(UINT timerId) {
    if (CDlgBase* main = GetDuiDialog(0)) {
        main->KillTimer(timerId);
    }
}

void DuiSystem::RemoveDuiTimerByName(const CString& name) {
    if (CDlgBase* main = GetDuiDialog(0)) {
        main->KillTimerByName(name);
    }
}

// ---- Layout and resource helpers ----------------------------------------------------------

void DuiSystem::ForEachXmlChild(const DuiXmlNode& node, const std::function<void(DuiXmlNode)>& callback) {
    // Held for the whole walk, so a callback that walks the children of its own node counts as one
    // level deeper.
    const XmlChildLevel level;
    if (!level.Entered()) {
        if (HasElementChild(node)) {
            LogChildrenLeftOut(node);
        }
        return;
    }
    for (DuiXmlNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        const LPCWSTR name = child.Name();
        // Each named child is counted before it is passed on, "version_ctrl" included, and a
        // refusal ends this walk. Nodes without a name are not counted but still reach the
        // callback.
        if (*name != L'\0' && !CDuiXmlLoad::TakeElement(name)) {
            return;
        }
        // A "version_ctrl" element is a condition, not a child. With children a, version_ctrl
        // holding b, and c, the callback gets a, b, c when the key is enabled and a, c when it is
        // not.
        if (CString(name) != L"version_ctrl") {
            callback(child);
            continue;
        }
        const DuiXmlNode version = child.Attribute(L"version");
        const CString key = version.IsValid() ? CString(version.Value()) : CString();
        if (duiexternal::IsFeatureKeyEnabled(key)) {
            // The group's children are passed to the same callback in place, but the nested walk
            // uses up one more level of depth.
            ForEachXmlChild(child, callback);
        }
    }
}

int DuiSystem::GetXmlChildDepth() {
    return t_xmlChildDepth;
}

// Sets the thread's depth for as long as the scope lives. With depth 3, a scope of 10 makes the
// next walk the eleventh level, and the end of the scope puts 3 back. Walks begun inside must
// finish before it ends, and it must end on the thread that made it.
DuiSystem::CXmlChildDepthScope::CXmlChildDepthScope(int depth) : m_nPreviousDepth(t_xmlChildDepth) {
    t_xmlChildDepth = depth;
}

DuiSystem::CXmlChildDepthScope::~CXmlChildDepthScope() {
    t_xmlChildDepth = m_nPreviousDepth;
}

// Visits the direct children of one name. It does not look inside "version_ctrl" groups as
// ForEachXmlChild does.
void DuiSystem::ForEachXmlChildNamed(const DuiXmlNode& node, LPCWSTR name,
                                     const std::function<void(DuiXmlNode)>& callback) {
    const XmlChildLevel level;
    if (!level.Entered()) {
        // At the depth limit a line is logged only when a child of this name is really left out.
        if (node.Child(name).IsValid()) {
            LogChildrenLeftOut(node);
        }
        return;
    }
    for (DuiXmlNode child = node.Child(name); child.IsValid(); child = child.NextSibling(name)) {
        if (!CDuiXmlLoad::TakeElement(name)) {
            return;
        }
        callback(child);
    }
}

// Tells where a resource is: 1 for a file on disk, 2 for a member of the resource zip, 0 for
// neither. The disk is asked first, so a loose file takes the place of a zip member of the same
// name.
int DuiSystem::FindResourceFile(const CString& fileName) {
    if (IsFile(GetExePath() + fileName) || (IsAbsolute(fileName) && IsFile(fileName))) {
        return 1;
    }
    DuiSystem* ui = Instance();
    // A member may be named in full or relative to the skins folder, so "a.png" also finds
    // "skins\a.png".
    if (ui->HasResourceZip() && (ui->IsZipMember(fileName) || ui->IsZipMember(L"skins\\" + fileName))) {
        return 2;
    }
    return 0;
}

void DuiSystem::ClearZipCache() {
    m_mapZipFiles.clear();
}

// ---- Window skin exchange ----------------------------------------------------------------

BOOL DuiSystem::GetSkinSetting(int& kind, int& picture, COLORREF& colour, CString& file) {
    // Only the first registered handler is asked, so the order of registration decides which one
    // keeps the skin setting.
    CDuiHandler* handler =
        Instance()->m_vecDuiHandler.empty() ? nullptr : Instance()->m_vecDuiHandler.front();
    if (handler == nullptr) {
        return FALSE;
    }
    const CString name = L"skin.wnd";
    // The first of two questions: message 1 passes the address of `kind` for the handler to fill,
    // and a result of 0 means no answer. The kind then decides which output message 2 is to fill.
    if (handler->OnDuiMessage(ID_SKIN_WND, name, 1, reinterpret_cast<WPARAM>(&kind), 0) == 0) {
        return FALSE;
    }
    LPARAM output = 0;
    // Only the output that fits the kind is handed over: kind 1 passes the address of `colour`,
    // and `picture` and `file` keep what the caller had in them. An unknown kind fails without a
    // second question.
    switch (kind) {
        case 0:
            output = reinterpret_cast<LPARAM>(&picture);
            break;
        case 1:
            output = reinterpret_cast<LPARAM>(&colour);
            break;
        case 2:
            output = reinterpret_cast<LPARAM>(&file);
            break;
        default:
            return FALSE;
    }
    return handler->OnDuiMessage(ID_SKIN_WND, name, 2, static_cast<WPARAM>(kind), output) != 0;
}

// The counterpart of GetSkinSetting, sent to the same first handler as message 3. Picture number
// and colour travel in the value itself, not as addresses.
BOOL DuiSystem::SetSkinSetting(int kind, int picture, COLORREF colour, const CString& file) {
    CDuiHandler* handler =
        Instance()->m_vecDuiHandler.empty() ? nullptr : Instance()->m_vecDuiHandler.front();
    if (handler == nullptr) {
        return FALSE;
    }
    LPARAM value = 0;
    switch (kind) {
        case 0:
            value = picture;
            break;
        case 1:
            value = static_cast<LPARAM>(colour);
            break;
        case 2:
            // The text itself: the application's store reads characters.
            value = reinterpret_cast<LPARAM>(file.GetString());
            // The pointer belongs to `file`, so a handler that wants to keep the text must copy it
            // during the call.
            break;
        default:
            // An unknown kind gives TRUE without the handler being told, whereas GetSkinSetting
            // gives FALSE for one.
            return TRUE;
    }
    return handler->OnDuiMessage(ID_SKIN_WND, L"skin.wnd", 3, static_cast<WPARAM>(kind), value) != 0;
}
