/*
 * Runs the shell's main window from creation to exit and links it with the two plug-ins. The
 * plug-in blocks come from a process-wide Services object, which must be set before
 * PrepareMainWindow. That call registers the dialog and its handler and then creates the window;
 * OnInitDialog informs the plug-ins, sets the daily times and publishes the window handle. On the
 * way out the handle is withdrawn first, and the plug-ins are finished only when the program
 * itself ends. In between, the code lays out the system bar, shows the trade host's state and
 * handles mode switch and log-out.
 */
#include "mainwnd/QXMainDlg.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include <pugixml.hpp>
#include <sstream>

#include "core/centres/BroadCastCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/system/MainDialogWindow.h"
#include "mainwnd/MainClock.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainHandler.h"
#include "net/CheckConnect.h"
#include "platform/file/FileSystem.h"
#include "platform/mfc/WinApp.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "startup/ConnectEnvironment.h"
#include "startup/ProductTree.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The daily clearing times are read once per process, by the first main
// window.
bool g_bDailyTimesRead = false;

}  // namespace

CQXMainDlg::Services& CQXMainDlg::CurrentServices() {
    // One set for the process, so a main window created later finds the same plug-ins as the
    // first.
    static Services services;
    return services;
}

void CQXMainDlg::SetServices(Services services) {
    // Callers of CurrentServices hold a reference to this object, so a new set shows through at
    // once; the main handler, however, keeps the quote pointer it was constructed with.
    CurrentServices() = std::move(services);
}

// Mode 1 is the single-line layout and mode 2 the lite one; 0 and any unknown number fall back to
// the standard layout.
CString CQXMainDlg::LayoutOfMode(int mode) {
    switch (mode) {
        case 1:
            return L"dlg_main_single_line";
        case 2:
            return L"dlg_main_lite";
        default:
            return L"dlg_main";
    }
}

CQXMainDlg::CQXMainDlg() : CQXDlg(kTemplateId, nullptr, TRUE) {
    // The broadcast centre is given the address of a member, so the destructor must remove the
    // observer before the object goes.
    CSingletonManager::GetInstance<CBroadCastCenter>()->AddObserver(&m_aiBotObserver);
}

void CQXMainDlg::OnDestroy() {
    // Withdrawn before the queue is emptied; otherwise a new tick could arrive after the loop and
    // its two heap values would be lost with the window.
    WithdrawMainDialogWindow(m_hWnd);
    // Ticks posted before that are this window's: their texts go with it.
    MSG queued;
    // Takes only clock ticks of this window out of the queue. Each carries a heap text and a heap
    // time, which nobody else would free.
    while (::PeekMessageW(&queued, m_hWnd, WM_SHELL_CLOCK_TICK, WM_SHELL_CLOCK_TICK, PM_REMOVE)) {
        delete reinterpret_cast<CString*>(queued.wParam);
        delete reinterpret_cast<std::tm*>(queued.lParam);
    }
    CQXDlg::OnDestroy();
}

CQXMainDlg::~CQXMainDlg() {
    CSingletonManager::GetInstance<CBroadCastCenter>()->RemoveObserver(&m_aiBotObserver);
    // The launcher's window went with this one; its object goes too, unless
    // the toolkit has let it go already.
    for (int index = 0; m_pAiBotDlg != nullptr && index < DuiSystem::GetDuiDialogCount(); ++index) {
        // The stored pointer is only compared with the toolkit's list and not followed, so the
        // search also works when the launcher's object is already gone.
        if (DuiSystem::GetDuiDialog(index) == m_pAiBotDlg) {
            DuiSystem::RemoveDuiDialog(m_pAiBotDlg);
            break;
        }
    }
    m_pAiBotDlg = nullptr;
    // The clock and the reloads post only while they hold the published
    // handle: withdrawn before the window goes, nothing of theirs reaches it.
    WithdrawMainDialogWindow(m_hWnd);
    ReleaseMainHandler();
    // After a mode switch the exit code is the new mode, so the plug-ins stay initialised for the
    // next main window. Only the program's end finishes them.
    if (m_nExitCode == kExitProgram) {
        const Services& services = CurrentServices();
        CWnd* appMainWnd = AfxGetMainWnd();
        if (services.quote != nullptr && services.quote->QXDlg_Finish != nullptr) {
            services.quote->QXDlg_Finish(appMainWnd);
        }
        if (services.trade != nullptr && services.trade->m_hModule != nullptr &&
            services.trade->PQTrade_Finish != nullptr) {
            services.trade->PQTrade_Finish(appMainWnd);
        }
    }
}

BOOL CQXMainDlg::PrepareMainWindow() {
    SetXmlFile(DuiSystem::Instance()->GetXmlFile(m_strXmlName));
    // The dialog and its handler are registered before Create, because creation already runs
    // OnInitDialog.
    DuiSystem::AddDuiDialog(this);
    PrepareMainHandler();
    DuiSystem::PrepareHiddenDialog(L"dlg_notifymsg", CString());
    // FALSE tells the caller that there is no window; the launcher is then not created either.
    if (!Create(GetTemplateId(), AfxGetMainWnd())) {
        WriteLog(L"the main window could not be created", LogError);
        return FALSE;
    }
    // The launcher gets this dialog as its argument, so it follows the successful creation. With
    // the feature off, m_pAiBotDlg stays null.
    if (CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(L"aibot")) {
        m_pAiBotDlg = DuiSystem::CreateAiBotFloatDialog(this);
    }
    return TRUE;
}

void CQXMainDlg::PrepareMainHandler() {
    CString settingsFile;
    settingsFile.Format(L"%s\\%s", GetAppFolder().GetString(), L"SYS\\SET\\QX.ini");
    // The settings path is built from the program folder, so it does not depend on the working
    // folder.
    m_pMainHandler = new CQXMainHandler(settingsFile, CurrentServices().quote);
    DuiSystem::RegisterDuiHandler(this, m_pMainHandler, CString(), FALSE);
    // The handler keeps a copy of the busy state the main window counts.
    SetBusyMirror([handler = m_pMainHandler](bool busy) { handler->SetBusy(busy); });
}

BOOL CQXMainDlg::OnInitDialog() {
    const Services& services = CurrentServices();
    CWnd* appMainWnd = AfxGetMainWnd();
    if (services.quote != nullptr) {
        // The quote plug-in is initialised for the first main window only. A recreated window
        // finds it running and just hands over the new main window; repeating QXDlg_Init would
        // start it a second time.
        if (!m_bRecreated && services.quote->QXDlg_Init != nullptr) {
            services.quote->QXDlg_Init(appMainWnd);
        } else if (m_bRecreated && services.quote->QXDlg_SetAppMainWnd != nullptr) {
            services.quote->QXDlg_SetAppMainWnd(appMainWnd);
        }
    }
    if (services.trade != nullptr && services.trade->m_hModule != nullptr &&
        services.trade->PQTrade_SetDlgWnd != nullptr) {
        services.trade->PQTrade_SetDlgWnd(appMainWnd);
    }
    const BOOL result = CQXDlg::OnInitDialog();
    // Both tests are needed: a recreated window never reads the times, and a further first-time
    // window does not read them again in the same process.
    if (!m_bRecreated && !g_bDailyTimesRead) {
        ReadDailyTimes();
    }
    // Published last, so the clock and the reloads post nothing to a window that is still being
    // initialised.
    PublishMainDialogWindow(m_hWnd);
    return result;
}

void CQXMainDlg::ForgetDailyTimesForTesting() {
    g_bDailyTimesRead = false;
}

void CQXMainDlg::ReadDailyTimes() {
    // Set at the start, so this process makes one attempt whatever the file holds; missing keys
    // give the defaults below.
    g_bDailyTimesRead = true;
    CString file;
    file.Format(L"%s\\SYS\\SET\\SystemSetting.ini", GetAppFolder().GetString());
    const int clearTime = static_cast<int>(GetPrivateProfileIntW(L"PIKE", L"ClearTime", 820, file));
    const int rawRandom = static_cast<int>(GetPrivateProfileIntW(L"PIKE", L"Random_CT", 180, file));
    // The normalised range is the divisor further down; a raw 0 from the file would be a division
    // by zero there.
    const int randomRange = mainclock::NormaliseRandomRange(rawRandom);
    CString line;
    line.Format(L"參數ClearTime:%d Random_CT:%d", clearTime, randomRange);
    WriteLogM(line);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The remainder runs from 0 to the range less one, so a range of 180 gives 0 to 179. Seeding
    // with the current time makes the offset vary between program starts.
    const int offset = std::rand() % randomRange;
    const int flashTime = static_cast<int>(GetPrivateProfileIntW(L"FALSH_ORDER", L"ClearTime", 1, file));
    const DailyTimes times = mainclock::ComputeDailyTimes(clearTime, flashTime, offset);
    // The clock gets the finished times here, before OnInitDialog publishes the window that
    // receives its ticks.
    CMainClock::Instance().SetDailyTimes(times);
    line.Format(L"清盤斷線時間:%02d:%02d:%02d", times.productReload.hour, times.productReload.minute,
                times.productReload.second);
    WriteLogM(line);
    line.Format(L"閃電下單帳務清盤時間:%02d:%02d:%02d", times.flashClear.hour, times.flashClear.minute,
                times.flashClear.second);
    WriteLogM(line);
}

void CQXMainDlg::WriteLogM(const CString& text) const {
    const Services& services = CurrentServices();
    // The plug-in's log is preferred; without that export the line goes to the shell's own log
    // under the same tag M.
    if (services.quote != nullptr && services.quote->QXDlg_WriteLog != nullptr) {
        services.quote->QXDlg_WriteLog(text, L'M', false);
        return;
    }
    WriteLogTag(text, L'M');
}

void CQXMainDlg::SwitchMode(int mode) {
    // The mode doubles as the dialog's exit code, which the destructor compares with kExitProgram,
    // so a mode must not have that value.
    m_nExitCode = mode;
    const Services& services = CurrentServices();
    // Without a modeFile function the switch still takes place, but the mode is not saved.
    if (services.modeFile) {
        CString text;
        text.Format(L"%d", mode);
        WritePrivateProfileStringW(L"dialog", L"next_mode", text, services.modeFile());
    }
    EndDialog(IDOK);
}

BOOL CQXMainDlg::PreTranslateMessage(MSG* msg) {
    // A negative key state means the key is down. Shift and Alt must be up, so Ctrl+Shift+F and
    // Ctrl+Alt+F pass through. Where the layout has no search field, Ctrl+F goes on to the base as
    // well.
    if (msg->message == WM_KEYDOWN && msg->wParam == 'F' && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
        if (CControlBase* search = GetControl(L"adnewscat.SearchStock.tab.input")) {
            SetFocusControl(search);
            return TRUE;
        }
    }
    return CQXDlg::PreTranslateMessage(msg);
}

void CQXMainDlg::OnTimer(UINT timerId) {
    // An id of 0 is excluded so that it cannot match when GetShownTimerId itself answers 0.
    if (timerId != 0 && timerId == GetShownTimerId()) {
        // The base kills the one-shot timer first: the plug-in may run a
        // message loop, in which the timer must not come again.
        CQXDlg::OnTimer(timerId);
        const Services& services = CurrentServices();
        if (services.quote != nullptr && services.quote->QXDlg_OnShowMainWndDone != nullptr) {
            services.quote->QXDlg_OnShowMainWndDone();
        }
        return;
    }
    CQXDlg::OnTimer(timerId);
}

// ---- System bar ---------------------------------------------------------------------------

namespace {

constexpr wchar_t kMoreButtonName[] = L"systembar_more";
// The title a video-channel button without its own title is listed with.
constexpr wchar_t kDefaultYoutubeTitle[] = L"影音頻道";

// The XML nodes below take narrow text, which has to match the UTF-8 named in the declaration.
std::string Utf8(const CString& text) {
    return platform::ToUtf8(text.GetString());
}

}  // namespace

// Lists the system bar's hidden buttons as menu items in the order of the entries. The action
// decides the form of an item: an empty one is marked with taskmsg, one that starts with "menu:"
// becomes a nested item, and any other is copied as it stands.
CString CQXMainDlg::BuildOverflowMenuXml(const std::vector<SystemBarOverflowEntry>& entries) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "no";
    pugi::xml_node menu = document.append_child("menu");
    menu.append_attribute("title") = "Menu";
    menu.append_attribute("width") = "150";
    menu.append_attribute("item-height") = "25";
    menu.append_attribute("framesize") = "30";
    menu.append_attribute("left") = "30";
    menu.append_attribute("frame-width") = "0";
    menu.append_attribute("img-popuparrow") = "skin:IDB_ICON_ARROW";
    for (const SystemBarOverflowEntry& entry : entries) {
        pugi::xml_node item = menu.append_child("menuitem");
        item.append_attribute("name") = Utf8(entry.name).c_str();
        item.append_attribute("title") = Utf8(entry.title).c_str();
        if (entry.action.IsEmpty()) {
            item.append_attribute("taskmsg") = "1";
        } else if (entry.action.Find(L"menu:") == 0) {
            // Mid(5) cuts the five characters of the prefix, so "menu:abc" gives a nested item
            // with menu="abc".
            item.append_child("menuitem").append_attribute("menu") = Utf8(entry.action.Mid(5)).c_str();
        } else {
            item.append_attribute("action") = Utf8(entry.action).c_str();
        }
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    std::ostringstream withDeclaration;
    withDeclaration << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n" << out.str();
    return CString(platform::FromUtf8(withDeclaration.str()).c_str());
}

void CQXMainDlg::OnSize(UINT type, int cx, int cy) {
    // The base handles the new size first, because the bar's layout below reads the rectangles of
    // the panel and its buttons.
    CQXDlg::OnSize(type, cx, cy);
    PlaceAiBotLauncher();
    LayoutSystemBar();
}

// Splits the bar's buttons into those that stay visible and those listed in the menu of the "more"
// button. Each run decides afresh from the current rectangles, so buttons return when the window
// grows.
void CQXMainDlg::LayoutSystemBar() {
    CControlBase* panel = GetControl(L"systembar.pannel");
    // A layout without this panel has no bar to arrange, and the same holds for a size message
    // that comes before the controls exist.
    if (panel == nullptr) {
        return;
    }
    // Created once and hidden at first, then kept for later layouts. If creation fails, the next
    // layout tries again.
    if (m_pMoreButton == nullptr) {
        m_pMoreButton = DuiSystem::CreateControlByName(L"textbtn", m_hWnd, panel);
        if (m_pMoreButton == nullptr) {
            return;
        }
        m_pMoreButton->SetAttribute(L"name", kMoreButtonName, TRUE);
        m_pMoreButton->SetAttribute(L"title", L"更多", TRUE);
        m_pMoreButton->SetAttribute(L"crtext", L"A3AEB2", TRUE);
        m_pMoreButton->SetAttribute(L"font", L"big-16", TRUE);
        m_pMoreButton->SetAttribute(L"show", L"0", TRUE);
        panel->AddControl(m_pMoreButton);
    }
    const int step = m_nMode == 1 ? 50 : 45;
    const CRect panelRect = panel->GetRect();
    int lastRight = panelRect.left;
    bool overflow = false;
    std::vector<SystemBarOverflowEntry> entries;
    std::vector<CControlBase*> buttons;
    for (CControlBase* child : panel->GetControls()) {
        // The "more" button is itself a text button among the panel's controls and must not be
        // moved into its own menu.
        if (child != m_pMoreButton && (child->IsClassName(L"textbtn") || child->IsClassName(L"imgbtn"))) {
            buttons.push_back(child);
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        CControlBase* child = buttons[i];
        const CRect rect = child->GetRect();
        // A button stays when one step remains free to its right. With a panel edge at 500 and a
        // step of 45, a right edge of 455 stays and 456 does not.
        if (rect.right + step <= panelRect.right) {
            child->SetControlVisible(TRUE);
            lastRight = std::max(lastRight, static_cast<int>(rect.right));
            continue;
        }
        // The last button may stay when it still fits and nothing before it
        // moved into the menu.
        if (i + 1 == buttons.size() && !overflow && rect.right < panelRect.right) {
            child->SetControlVisible(TRUE);
            continue;
        }
        child->SetControlVisible(FALSE);
        overflow = true;
        CString title;
        if (auto* font = dynamic_cast<CControlBaseFont*>(child)) {
            title = font->GetTitle();
        }
        // An image button may have no title of its own; only the video-channel button gets a
        // substitute, others are listed with an empty title.
        if (title.IsEmpty() && child->GetName() == L"systembar_youtube") {
            title = kDefaultYoutubeTitle;
        }
        entries.push_back({title, child->GetName(), child->GetAction()});
    }
    if (!overflow) {
        m_pMoreButton->SetControlVisible(FALSE);
        return;
    }
    // Offsets count from the panel's left edge, with a gap of 5 after the last visible button. For
    // a panel at 10 and a last right edge of 210, x1 is 205 and x2 is 250 at a step of 45. With no
    // button left visible, x1 is 5.
    const int x1 = lastRight - panelRect.left + 5;
    const int x2 = x1 + step;
    CString pos;
    if (m_nMode == 0) {
        m_pMoreButton->SetAttribute(L"font", L"big-18", FALSE);
        pos.Format(L"%d,0,%d,25", x1, x2);
    } else {
        m_pMoreButton->SetAttribute(L"font", L"big-16", FALSE);
        pos.Format(L"%d,0,%d,-0", x1, x2);
    }
    m_pMoreButton->SetAttribute(L"pos", pos, FALSE);
    m_pMoreButton->SetControlVisible(TRUE);
    // The panel's handler receives the menu text through SetName, rebuilt at each layout with
    // overflow; without a handler only the button appears.
    if (CDuiHandler* handler = panel->GetDuiHandler()) {
        handler->SetName(BuildOverflowMenuXml(entries));
    }
}

// ---- Trade host ---------------------------------------------------------------------------

namespace {

// The index of the second '.' of the host part, or -1.
int SecondDotOf(const CString& address) {
    // The second search starts one past the first dot; in "aa.bb.cc:80" the dots are at 2 and 5,
    // so the answer is 5.
    const int first = address.Find(L'.');
    return first < 0 ? -1 : address.Find(L'.', first + 1);
}

}  // namespace

// Drops everything up to the second dot and then the port: "aa.bb.cc:80" gives "cc". With fewer
// than two dots the whole host remains, so "host:80" gives "host".
CString CQXMainDlg::ShortHostOfAddress(const CString& address) {
    const int second = SecondDotOf(address);
    const CString rest = second < 0 ? address : address.Mid(second + 1);
    const int colon = rest.Find(L':');
    return colon < 0 ? rest : rest.Left(colon);
}

CString CQXMainDlg::MaskTradeAddress(const CString& address) {
    int end = SecondDotOf(address);
    if (end < 0) {
        // Without a second '.' the host alone is masked, never the port.
        end = address.Find(L':');
        if (end < 0) {
            end = address.GetLength();
        }
    }
    CString masked = address;
    // The first character stays readable and everything up to the end is starred, the first dot
    // included: "aa.bb.cc:80" becomes "a****.cc:80" and "host:80" becomes "h***:80". An empty
    // address skips the loop.
    for (int i = 1; i < end; ++i) {
        masked.SetAt(i, L'*');
    }
    return masked;
}

void CQXMainDlg::SetTradeHostStatus(BOOL connected, LPCWSTR address, BOOL raiseUpdate) {
    // A null address counts as empty, and the status then shows a bare pair of brackets.
    const CString full = address != nullptr ? address : L"";
    const CString shortHost = L"(" + ShortHostOfAddress(full) + L")";
    const CString status = connected ? L"交帳主機連線成功" : L"交帳主機連線異常";
    if (CControlBase* background = GetControl(L"status.bk")) {
        background->SetControlVisible(!connected);
    }
    // The trade query is refreshed only for a working connection and only when the caller asks for
    // it.
    if (connected && raiseUpdate) {
        DuiSystem::CallDuiHandler(0, L"TradeQuery.Update", 0, 0, 0);
    }
    const CString tag = CSingletonManager::GetInstance<CConnectEnvironment>()->GetTitleTag();
    // Without a title tag the text carries no colour marks. With one, the tag and the host are red
    // and the status between them is white, so each part sets its colour again.
    const CString title = tag.IsEmpty()
                              ? status + shortHost
                              : L"<#EF0000>" + tag + L" " + L"<#FFFFFF>" + status + L"<#EF0000>" + shortHost;
    if (auto* text = dynamic_cast<CControlBaseFont*>(GetControl(L"status.text"))) {
        // The host names come from the server information.
        text->SetTitle(BoundShownText(title));
    }
    // The shared connection record gets the masked form, so the quote plug-in is not handed the
    // full address here.
    g_checkConnect.tradeAddress = MaskTradeAddress(full);
    const Services& services = CurrentServices();
    if (services.quote != nullptr && services.quote->QXDlg_SetRZBInfo != nullptr) {
        services.quote->QXDlg_SetRZBInfo(g_checkConnect);
    }
}

// ---- Log-out ------------------------------------------------------------------------------

bool CQXMainDlg::LogOutConfirmed() {
    // One absolute place, whatever the working folder is.
    const CString credentials = GetAppFolder() + L"\\USER\\SET\\VRXLogin.ini";
    // DeleteFileW also fails when the file does not exist, which is fine for a log-out. Only a
    // file that is still there after the failed call stops it.
    if (!DeleteFileW(credentials) && GetFileAttributesW(credentials) != INVALID_FILE_ATTRIBUTES) {
        WriteLog(L"log-out: the saved sign-in could not be deleted", LogError);
        DuiMessageBox(this, L"登出失敗：無法刪除登入資料", L"訊息", MB_OK | MB_ICONERROR);
        return false;
    }
    // Posted in this order, the restart request reaches the main window before the close command.
    // Posting also lets this method return before the window begins to close.
    if (CWnd* appMainWnd = AfxGetMainWnd()) {
        ::PostMessageW(appMainWnd->GetSafeHwnd(), WM_RESTART_APP, 0, 0);
        ::PostMessageW(appMainWnd->GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return true;
}
