#include "mainwnd/QXMainDlg.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "mainwnd/MainClock.h"
#include "mainwnd/PluginHost.h"
#include "platform/mfc/WinApp.h"
#include "platform/profile/Profile.h"
#include "platform/window/Input.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

CQXMainDlg::Services& ServicesOf() {
    static CQXMainDlg::Services services;
    return services;
}

// The daily clearing times are read once per process, by the first main
// window.
bool g_bDailyTimesRead = false;

}  // namespace

void CQXMainDlg::SetServices(Services services) {
    ServicesOf() = std::move(services);
}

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

CQXMainDlg::CQXMainDlg() : CQXDlg(kTemplateId, nullptr, TRUE) {}

CQXMainDlg::~CQXMainDlg() {
    // The clock posts only while it holds the published handle: withdrawn
    // before the window goes, no tick can reach it.
    CMainClock::Instance().WithdrawMainWindow(m_hWnd);
    if (m_nExitCode == kExitProgram) {
        const Services& services = ServicesOf();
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
    DuiSystem::AddDuiDialog(this);
    if (!Create(GetTemplateId(), AfxGetMainWnd())) {
        WriteLog(L"the main window could not be created", LogError);
        return FALSE;
    }
    return TRUE;
}

BOOL CQXMainDlg::OnInitDialog() {
    const Services& services = ServicesOf();
    CWnd* appMainWnd = AfxGetMainWnd();
    if (services.quote != nullptr) {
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
    if (!m_bRecreated && !g_bDailyTimesRead) {
        ReadDailyTimes();
    }
    CMainClock::Instance().PublishMainWindow(m_hWnd);
    return result;
}

void CQXMainDlg::ReadDailyTimes() {
    g_bDailyTimesRead = true;
    CString file;
    file.Format(L"%s\\SYS\\SET\\SystemSetting.ini", GetAppFolder().GetString());
    const int clearTime = static_cast<int>(GetPrivateProfileIntW(L"PIKE", L"ClearTime", 820, file));
    const int rawRandom = static_cast<int>(GetPrivateProfileIntW(L"PIKE", L"Random_CT", 180, file));
    const int randomRange = mainclock::NormaliseRandomRange(rawRandom);
    CString line;
    line.Format(L"參數ClearTime:%d Random_CT:%d", clearTime, randomRange);
    WriteLogM(line);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int offset = std::rand() % randomRange;
    const int flashTime = static_cast<int>(GetPrivateProfileIntW(L"FALSH_ORDER", L"ClearTime", 1, file));
    const DailyTimes times = mainclock::ComputeDailyTimes(clearTime, flashTime, offset);
    CMainClock::Instance().SetDailyTimes(times);
    line.Format(L"清盤斷線時間:%02d:%02d:%02d", times.productReload.hour, times.productReload.minute,
                times.productReload.second);
    WriteLogM(line);
    line.Format(L"閃電下單帳務清盤時間:%02d:%02d:%02d", times.flashClear.hour, times.flashClear.minute,
                times.flashClear.second);
    WriteLogM(line);
}

void CQXMainDlg::WriteLogM(const CString& text) const {
    const Services& services = ServicesOf();
    if (services.quote != nullptr && services.quote->QXDlg_WriteLog != nullptr) {
        services.quote->QXDlg_WriteLog(text, L'M', false);
        return;
    }
    WriteLogTag(text, L'M');
}

void CQXMainDlg::SwitchMode(int mode) {
    m_nExitCode = mode;
    const Services& services = ServicesOf();
    if (services.modeFile) {
        CString text;
        text.Format(L"%d", mode);
        WritePrivateProfileStringW(L"dialog", L"next_mode", text, services.modeFile());
    }
    EndDialog(IDOK);
}

BOOL CQXMainDlg::PreTranslateMessage(MSG* msg) {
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
    if (timerId != 0 && timerId == GetShownTimerId()) {
        const Services& services = ServicesOf();
        if (services.quote != nullptr && services.quote->QXDlg_OnShowMainWndDone != nullptr) {
            services.quote->QXDlg_OnShowMainWndDone();
        }
    }
    CQXDlg::OnTimer(timerId);
}

LRESULT CQXMainDlg::OfferToChain(UINT message, WPARAM wParam, LPARAM lParam) {
    const Services& services = ServicesOf();
    if (services.quote != nullptr && services.trade != nullptr &&
        OfferMessageToPlugins(*services.quote, *services.trade, message, wParam, lParam) != 0) {
        return 1;
    }
    return CQXDlg::DefWindowProc(message, wParam, lParam);
}

LRESULT CQXMainDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SERVER_TIME_SYNC: {
            const auto* text = reinterpret_cast<const CString*>(wParam);
            const Services& services = ServicesOf();
            if (text != nullptr && services.timerQueue) {
                CMainClock::Instance().Synchronise(*text, services.timerQueue());
            }
            return 1;
        }
        case WM_QUERY_SERVER_TIME:
            if (auto* out = reinterpret_cast<std::int64_t*>(wParam)) {
                *out = CMainClock::Instance().QueryServerTime();
            }
            return 1;
        case WM_SHELL_CLOCK_TICK: {
            // Posted by the clock: the arguments are this window's.
            std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
            std::unique_ptr<std::tm> time(reinterpret_cast<std::tm*>(lParam));
            OfferToChain(message, wParam, lParam);
            return 1;
        }
        case WM_FLASH_ORDER_CLEARED:
            DuiSystem::CallDuiHandler(0, L"requery.report.history", 0, 0, 0);
            return 1;
        default:
            break;
    }
    return OfferToChain(message, wParam, lParam);
}
