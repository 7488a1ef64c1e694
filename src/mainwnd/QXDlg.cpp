/*
 * Routes what reaches a dialog of the shell: its own window messages are answered here, the rest
 * go to the plug-in sources and then to the toolkit base. Panel handlers come from a second list
 * of sources, and the first source that answers wins. Both lists are shared by the whole process
 * and must be filled before the dialogs that depend on them are used. A drag of a navigation
 * button takes its cursor from a table keyed by the button's title, and a drop that no control
 * takes opens a window chosen by the dragged page.
 */
#include "mainwnd/QXDlg.h"

#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "mainwnd/DuiMyView.h"
#include "net/BehaviorAnalysis.h"
#include "net/KELTOTcpManager.h"
#include "net/RZBTcpManager.h"
#include "platform/window/Input.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The icon resource of the application's windows.
constexpr UINT kApplicationIconId = 128;

// Message-box type of WM_SHOW_MESSAGE: error icon, one OK button.
constexpr UINT kShowMessageBoxType = 16;

// One row of the cursor table: the exact button title, the cursor resource and the place of the
// loaded cursor in the shared cache.
struct DragCursorName {
    const wchar_t* title;
    UINT resourceId;
    std::size_t slot;  // "帳務" and "證券帳務" share one cursor
};

// 24 titles use the slots 0 to 22, since two rows share slot 21. A row with a new slot needs
// kDragCursorCount raised as well, because the slot indexes the cache array without a check.
constexpr DragCursorName kDragCursorNames[] = {
    {L"報價列表", 150, 0},  {L"大盤走勢", 148, 1},  {L"即時走勢", 147, 2},  {L"選股專家", 154, 3},
    {L"即時明細", 159, 4},  {L"最佳五檔", 151, 5},  {L"分價統計", 142, 6},  {L"技術分析", 145, 7},
    {L"個股新聞", 143, 8},  {L"零股報價", 153, 9},  {L"趨勢分析", 160, 10}, {L"相關商品", 152, 11},
    {L"支撐壓力", 144, 12}, {L"個股診斷", 146, 13}, {L"個股籌碼", 155, 14}, {L"個股資料", 157, 15},
    {L"個股財務", 156, 16}, {L"AI智選", 161, 17},   {L"下單", 149, 18},     {L"大盤動態", 162, 19},
    {L"大單流向", 163, 20}, {L"帳務", 158, 21},     {L"證券帳務", 158, 21}, {L"進出指標", 164, 22},
};

// Process-wide, filled by the plug-in host on the UI thread.
std::vector<CQXDlg::PanelHandlerSource>& PanelHandlerSources() {
    // A local static is built at the first call, so a source can be added whatever the order of
    // static initialisation.
    static std::vector<CQXDlg::PanelHandlerSource> sources;
    return sources;
}

std::vector<CQXDlg::MessageSource>& MessageSources() {
    static std::vector<CQXDlg::MessageSource> sources;
    return sources;
}

// Drag cursors are asked for at 256 x 256; a missing one stays null.
constexpr int kDragCursorSize = 256;

const DragCursorName* FindDragCursorName(const CString& title) {
    for (const DragCursorName& name : kDragCursorNames) {
        if (title == name.title) {
            return &name;
        }
    }
    return nullptr;
}

// The cursors, each loaded when first needed (23 pictures of 256 x 256 are
// 6 MB, too much to load for every dialog) and kept; used on the UI thread
// only.
HCURSOR SharedDragCursor(const DragCursorName& name) {
    static std::array<HCURSOR, CQXDlg::kDragCursorCount> cursors{};
    // A slot that is still null is loaded again at the next request, so a missing resource costs
    // one attempt per call.
    if (cursors[name.slot] == nullptr) {
        LoadCursorResource(name.resourceId, kDragCursorSize, kDragCursorSize, cursors[name.slot]);
    }
    return cursors[name.slot];
}

// Serves both TCP managers, which need only offer IsOnline and GetCurrentServer. The parameters
// are pointers into the sender's memory, so the message must be sent and not posted. Either
// pointer may be null; without a manager the flag becomes false and the record keeps its old
// content.
template <typename Manager>
void CopyServerStatus(Manager* manager, WPARAM wParam, LPARAM lParam) {
    auto* connected = reinterpret_cast<bool*>(wParam);
    auto* record = reinterpret_cast<SServerAddressRecord*>(lParam);
    if (manager == nullptr) {
        if (connected != nullptr) {
            *connected = false;
        }
        return;
    }
    if (connected != nullptr) {
        *connected = manager->IsOnline();
    }
    if (record != nullptr) {
        manager->GetCurrentServer(record->host, record->port, record->secondPort);
    }
}

}  // namespace

void CQXDlg::AddPanelHandlerSource(PanelHandlerSource source) {
    // An empty function is turned away here because calling one later would throw.
    if (source) {
        PanelHandlerSources().push_back(std::move(source));
    }
}

void CQXDlg::AddMessageSource(MessageSource source) {
    if (source) {
        MessageSources().push_back(std::move(source));
    }
}

void CQXDlg::ClearPluginSources() {
    PanelHandlerSources().clear();
    MessageSources().clear();
}

CQXDlg::CQXDlg(UINT templateId, CWnd* parent, int activate) : CDlgBase(templateId, parent, activate) {}

CQXDlg::~CQXDlg() {
    // The window goes before the icon it shows.
    if (m_hWnd != nullptr) {
        // The derived part is already gone at this point, so messages raised by this call reach no
        // override of a derived class.
        DestroyWindow();
    }
    if (m_hAppIcon != nullptr) {
        DestroyIcon(m_hAppIcon);
        m_hAppIcon = nullptr;
    }
}

HCURSOR CQXDlg::GetDragCursor(const CString& title) const {
    const DragCursorName* name = FindDragCursorName(title);
    return name != nullptr ? SharedDragCursor(*name) : nullptr;
}

// ---- Window messages ---------------------------------------------------------------------

BOOL CQXDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Taken ahead of the base's own message handling, which therefore does not see this message;
    // TRUE together with the result marks it as handled.
    if (message == WM_SHOWWINDOW) {
        // The window limits and the cascading of the dialog base apply to
        // every dialog of the shell.
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        *result = 0;
        return TRUE;
    }
    return CDlgBase::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CQXDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The shell's own messages return from this switch, so no plug-in is ever offered them.
    switch (message) {
        case WM_TP_QUERY_CALLBACK_RESPONSE:
            return OnQueryCallbackResponse(wParam, lParam);
        case WM_FOCUS_HOSTED_WINDOW:
            FocusViewHostOf(reinterpret_cast<HWND>(wParam));
            return 1;
        case WM_SHOW_MESSAGE:
            return OnShowMessage(wParam);
        case WM_QUERY_RZB_SERVER:
            CopyServerStatus(g_pRZBTcpManager, wParam, lParam);
            return 1;
        case WM_QUERY_KELTO_SERVER:
            CopyServerStatus(g_pKELTOTcpManager, wParam, lParam);
            return 1;
        default:
            break;
    }
    // A source may unload plug-ins: walk a copy.
    const std::vector<MessageSource> sources = MessageSources();
    for (const MessageSource& source : sources) {
        // The first source that takes the message ends the walk. Its own result is dropped and the
        // sender gets 1.
        if (source(message, wParam, lParam) != 0) {
            return 1;
        }
    }
    return CDlgBase::DefWindowProc(message, wParam, lParam);
}

void CQXDlg::FocusViewHostOf(HWND hwnd) {
    // A window that belongs to no view host leaves the focus where it is.
    CDuiMyView* host = CDuiMyView::FindHostOfWindow(hwnd);
    if (host == nullptr) {
        return;
    }
    if (IDuiDialog* dialog = host->GetParentDialog(TRUE)) {
        dialog->SetFocusControl(host);
    }
}

LRESULT CQXDlg::OnQueryCallbackResponse(WPARAM wParam, LPARAM lParam) {
    // The handlers only borrow the two texts: both are deleted as soon as the call returns, so a
    // handler that needs them later must copy them. The sender must pass exactly these heap types
    // and give up ownership.
    DuiSystem::CallDuiHandler(0, L"tp.query.callback.response.msg", 0, wParam, lParam);
    delete reinterpret_cast<CString*>(wParam);
    delete reinterpret_cast<std::string*>(lParam);
    return 1;
}

LRESULT CQXDlg::OnShowMessage(WPARAM wParam) {
    // The text belongs to this handler from here on, box or no box.
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
    if (text != nullptr) {
        DuiMessageBox(nullptr, *text, L"訊息通知", kShowMessageBoxType);
    }
    return 1;
}

BOOL CQXDlg::OnInitDialog() {
    const BOOL result = CDlgBase::OnInitDialog();
    // Loaded once per object, so a second initialisation does not leak the first icon. WM_SETICON
    // does not take ownership, which is why the destructor destroys the icon.
    if (m_hAppIcon == nullptr) {
        LoadIconResource(kApplicationIconId, m_hAppIcon);
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon));
    return result;
}

void CQXDlg::OnMouseMove(UINT flags, CPoint point) {
    if (IsItemDragging() && m_pDragControl != nullptr) {
        // Only controls derived from CControlBaseFont have a title to look up; a drag of another
        // control keeps the current cursor.
        if (auto* button = dynamic_cast<CControlBaseFont*>(m_pDragControl)) {
            // A title without a cursor leaves the cursor alone.
            if (const DragCursorName* name = FindDragCursorName(button->GetTitle())) {
                SetCursor(SharedDragCursor(*name));
            }
        }
    }
    CDlgBase::OnMouseMove(flags, point);
}

void CQXDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CDlgBase::OnActivate(state, other, minimized);
    // Clears the toolkit's focus control once the dialog is no longer the active window.
    if (state == WA_INACTIVE) {
        SetFocusControl(nullptr);
    }
}

LRESULT CQXDlg::OnMinimize() {
    // Unlike the toolkit's, owned pop-ups are left as they are.
    ShowWindow(SW_MINIMIZE);
    return 0;
}

// ---- Panel handlers ---------------------------------------------------------------------------

void CQXDlg::CreatePanelHandler(CControlBase* panel, const CString& handlerName) {
    if (panel == nullptr) {
        return;
    }
    CDuiHandler* handler = nullptr;
    // A copy is walked here too, so a source may change the list while it is being asked.
    const std::vector<PanelHandlerSource> sources = PanelHandlerSources();
    for (const PanelHandlerSource& source : sources) {
        handler = source(panel, handlerName);
        if (handler != nullptr) {
            break;
        }
    }
    if (handler == nullptr) {
        return;
    }
    // OnInit comes last, so the handler already knows its panel, the dialog's flags and the
    // creation parameter when it starts.
    DuiSystem::AddDuiHandler(handler);
    handler->SetOutsideMainDialog(!DuiSystem::IsMainDialogControl(panel));
    handler->SetCombineDialog(m_bCombineDialog);
    handler->SetCreateParam(GetCreateParam());
    panel->SetDuiHandler(handler);
    handler->OnInit();
}

// ---- Drop of a navigation button ----------------------------------------------------------------

void CQXDlg::OnEndDragControl() {
    DuiSystem::CallDuiHandler(0, L"visibleRect", 0, 0, 1);
    // A drag that is still pending counts like a running one. The window is opened only when
    // DropOnControl answers 0, and FinishItemDrag follows in every case, after the drag members
    // have been read.
    const bool dragging = m_pDragControl != nullptr && (m_bItemDragging || m_bDragPending);
    if (dragging && DropOnControl(m_ptDrag.x, m_ptDrag.y, m_strDragPage, m_strDragMode) == 0) {
        OpenDroppedView();
    }
    FinishItemDrag();
}

void CQXDlg::OpenDroppedView() {
    const CString& view = m_strDragPage;
    // The order page and the two query pages open under fixed window names; every other page opens
    // without a name and passes on its extra text.
    if (view == L"view_main_order") {
        DuiSystem::ShowDuiDialog(m_strDragWindowXml, nullptr, L"Win_Stock_order", FALSE, 0);
        return;
    }
    const wchar_t* queryName = view == L"view_stock_trade_query" ? L"Win_stock_trade_query"
                               : view == L"view_fo_trade_query"  ? L"Win_fo_trade_query"
                                                                 : nullptr;
    if (queryName != nullptr) {
        // A query window that already exists is shown and focused instead of being opened twice.
        // An object without a window handle does not count as open.
        if (CDlgBase* existing = DuiSystem::GetDuiDialogByName(queryName);
            existing != nullptr && existing->GetSafeHwnd() != nullptr) {
            existing->ShowWindow(SW_SHOWNORMAL);
            existing->SetFocus();
            return;
        }
        DuiSystem::ShowDuiDialog(m_strDragWindowXml, nullptr, queryName, FALSE, 999);
        return;
    }
    // Copied so that the callback holds its own text and does not depend on the drag members.
    const CString parameter = m_strDragExtra;
    DuiSystem::ShowDuiDialog(m_strDragWindowXml, nullptr, CString(), FALSE, 0, [parameter](CDlgBase* dialog) {
        if (CDuiObject* parent = dialog->CDuiObject::GetParent()) {
            parent->SetCreateParam(parameter);
        }
        CSingletonManager::GetInstance<CBehaviorAnalysis>()->AddBehaviorKey(parameter);
    });
}
