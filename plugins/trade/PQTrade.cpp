// PQTrade: the trade plug-in. It exports every function of the trade side of
// the plug-in contract, logs each call, keeps what the shell hands over and
// answers the shell's requests for views and panel handlers of its own
// kinds ("trade..." views, "DuiHandlerTrade..." handlers) with simple views.
// Its login page (the panel handler "DuiHandlerTradeLogin" of the login
// window) takes an account and a password and hands the account to the
// shell's sign-in; with no trade server of its own it checks only that both
// were given. It also fills the window's announcement list. It places no
// orders.

#include <memory>
#include <type_traits>

#include "PluginView.h"
#include "core/centres/SingletonManager.h"
#include "mainwnd/PluginContract.h"
#include "platform/mfc/Wnd.h"
#include "platform/string/Encoding.h"
#include "platform/system/VersionInfo.h"
#include "startup/RZB.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiLoginAnnouncement.h"
#include "ui/widgets/SliderPane.h"

LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)

#define TRADE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const wchar_t* kPluginName = L"PQTrade";

// What the shell handed over; UI thread only.
struct TradeState {
    DuiSystem* toolkit = nullptr;
    unsigned int templateId = 0;
    IDuiDialogBuilder* builder = nullptr;
    CSingletonManager* registry = nullptr;
    CWnd* mainWnd = nullptr;
    void* stockProfiles = nullptr;
    bool loginDone = false;
    // The record of the last sign-in; the login window reads it after the post.
    STradeLoginRecord login;
};

TradeState& State() {
    static TradeState state;
    return state;
}

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
    return text != nullptr && CString(text).Find(prefix) == 0;
}

// Asks the login window for an announcement's detail: heap id / heap kind.
constexpr UINT kOpenAnnouncementMessage = 1315;

// A heap copy of a text, as the login window frees it (array delete).
wchar_t* HeapText(const CString& text) {
    auto* copy = new wchar_t[text.GetLength() + 1];
    std::wmemcpy(copy, text.GetString(), text.GetLength() + 1);
    return copy;
}

// A row of the login window's announcement list: what a click asks for.
struct SAnnouncementRow : SSliderItem {
    using SSliderItem::SSliderItem;
    CString id;
    CString kind;
};

// Asks the login window for the detail of the clicked row.
void OpenAnnouncementOfRow(CSliderPane* pane, CControlBase* panel) {
    CWnd* window = State().mainWnd;
    if (window == nullptr || window->GetSafeHwnd() == nullptr) {
        return;
    }
    for (int i = 0; i < pane->GetItemCount(); ++i) {
        auto* row = static_cast<SAnnouncementRow*>(pane->GetItem(i));
        if (row == nullptr || row->pPanel != panel) {
            continue;
        }
        wchar_t* id = HeapText(row->id);
        wchar_t* kind = HeapText(row->kind);
        if (!::PostMessageW(window->GetSafeHwnd(), kOpenAnnouncementMessage, reinterpret_cast<WPARAM>(id),
                            reinterpret_cast<LPARAM>(kind))) {
            delete[] id;
            delete[] kind;
        }
        return;
    }
}

// Fills the login window's announcement list from the server record; a
// click on a row asks the window for that announcement (message 1315 with
// its id and kind).
void FillAnnouncementList(CDuiObject* dialog) {
    auto* list =
        dynamic_cast<CDuiLoginAnnouncement*>(DuiSystem::FindControlByName(dialog, L"login.announcement"));
    CSliderPane* pane = list != nullptr ? list->GetSliderPane() : nullptr;
    if (pane == nullptr) {
        return;
    }
    constexpr int kRowHeight = 28;
    pane->CreateItemFunc = [](CControlBase* panel) { return std::make_unique<SAnnouncementRow>(panel); };
    int top = 0;
    for (const AnnouncementListItem& item : CSingletonManager::GetInstance<RZB::_RZB>()->announcement_list) {
        CControlBase* panel = pane->AcquireItem();
        if (panel == nullptr) {
            break;
        }
        CString pos;
        pos.Format(L"0,%d,-0,%d", top, top + kRowHeight);
        panel->SetAttribute(L"pos", pos, FALSE);
        panel->OnPositionChange();
        top += kRowHeight;
        if (auto* title =
                dynamic_cast<CControlBaseFont*>(DuiSystem::FindControlByName(panel, L"item.title"))) {
            title->SetTitle(item.t);
        }
        if (auto* date = dynamic_cast<CControlBaseFont*>(DuiSystem::FindControlByName(panel, L"item.date"))) {
            date->SetTitle(item.sdt.Left(10));
        }
        if (auto* row = static_cast<SAnnouncementRow*>(pane->GetItem(pane->GetItemCount() - 1))) {
            row->id = item.id;
            row->kind = item.c;
        }
    }
    pane->ItemClickFunc = [pane](CControlBase* panel) { OpenAnnouncementOfRow(pane, panel); };
}

// The login page inside the shell's login window: "trade.login.account",
// "trade.login.password" (a password edit), "trade.login.submit" and the
// line "trade.login.message" for what the user must do next.
class CTradeLoginPageHandler : public plugin::CPluginPanelHandler {
public:
    CTradeLoginPageHandler() : CPluginPanelHandler(kPluginName, L"DuiHandlerTradeLogin") {}

    void OnInit() override {
        CPluginPanelHandler::OnInit();
        auto* panel = dynamic_cast<CControlBase*>(GetDuiObject());
        if (panel != nullptr) {
            FillAnnouncementList(dynamic_cast<CDuiObject*>(panel->GetParentDialog(FALSE)));
        }
    }

    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override {
        if (controlName == L"trade.login.submit" && message == MSG_BUTTON_UP) {
            Submit();
            return 1;
        }
        return CPluginPanelHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam);
    }

private:
    CControlBaseFont* Field(const wchar_t* name) {
        return dynamic_cast<CControlBaseFont*>(FindControl(name));
    }

    CString FieldText(const wchar_t* name) {
        CControlBaseFont* field = Field(name);
        return field != nullptr ? field->GetTitle() : CString();
    }

    void ShowMessage(const wchar_t* text) {
        if (CControlBaseFont* line = Field(L"trade.login.message")) {
            line->SetTitle(text);
            line->UpdateControl(TRUE);
        }
    }

    void Submit() {
        CString account = FieldText(L"trade.login.account");
        account.Trim();
        if (account.IsEmpty()) {
            ShowMessage(L"請輸入帳號");
            return;
        }
        if (FieldText(L"trade.login.password").IsEmpty()) {
            ShowMessage(L"請輸入密碼");
            return;
        }
        CWnd* window = State().mainWnd;
        if (window == nullptr || window->GetSafeHwnd() == nullptr) {
            ShowMessage(L"登入視窗尚未就緒");
            return;
        }
        TradeState& state = State();
        state.login.account = platform::ToAnsi(account.View());
        state.login.firstLogin = false;
        state.login.secondText.clear();
        if (!::PostMessageW(window->GetSafeHwnd(), WM_TRADE_LOGIN_RECORD,
                            reinterpret_cast<WPARAM>(&state.login), 0)) {
            ShowMessage(L"登入失敗，請再試一次");
            return;
        }
        // One sign-in at a time; the password is not kept once it was checked.
        if (CControlBaseFont* password = Field(L"trade.login.password")) {
            password->SetTitle(CString());
            password->UpdateControl(TRUE);
        }
        if (CControlBase* submit = FindControl(L"trade.login.submit")) {
            submit->SetDisable(TRUE);
        }
        ShowMessage(L"登入中，請稍候…");
    }
};

}  // namespace

TRADE_EXPORT void PQTrade_SetDuiSystem(DuiSystem* toolkit, unsigned int templateId) {
    plugin::LogCall(kPluginName, __func__);
    State().toolkit = toolkit;
    State().templateId = templateId;
}

TRADE_EXPORT void PQTrade_Init(CWnd* mainWnd) {
    plugin::LogCall(kPluginName, __func__);
    State().mainWnd = mainWnd;
}

TRADE_EXPORT void PQTrade_SetDlgWnd(CWnd* mainWnd) {
    plugin::LogCall(kPluginName, __func__);
    State().mainWnd = mainWnd;
}

TRADE_EXPORT void PQTrade_Finish(CWnd*) {
    plugin::LogCall(kPluginName, __func__);
    State().mainWnd = nullptr;
}

TRADE_EXPORT void PQTrade_SetDlgBuilder(IDuiDialogBuilder* builder) {
    plugin::LogCall(kPluginName, __func__);
    State().builder = builder;
}

TRADE_EXPORT CWnd* PQTrade_GetView(CWnd* parent, const wchar_t* type, const wchar_t* param) {
    plugin::LogCall(kPluginName, __func__, CString(type != nullptr ? type : L""));
    if (!StartsWith(type, L"trade")) {
        return nullptr;
    }
    return plugin::CreateView(parent, State().templateId, L"交易 PQTrade", type,
                              param != nullptr ? param : L"");
}

TRADE_EXPORT CDuiHandler* PQTrade_GetPanelHandler(CControlBase*, const wchar_t* name) {
    plugin::LogCall(kPluginName, __func__, CString(name != nullptr ? name : L""));
    if (!StartsWith(name, L"DuiHandlerTrade")) {
        return nullptr;
    }
    if (CString(name) == L"DuiHandlerTradeLogin") {
        return new CTradeLoginPageHandler;
    }
    return new plugin::CPluginPanelHandler(kPluginName, name);
}

TRADE_EXPORT int PQTrade_DefWindowProc(UINT message, WPARAM, LPARAM) {
    CString detail;
    detail.Format(L"%u", message);
    plugin::LogCall(kPluginName, __func__, detail, true);
    return 0;
}

TRADE_EXPORT void PQTrade_SetAllStockProfile(void* profiles) {
    plugin::LogCall(kPluginName, __func__);
    State().stockProfiles = profiles;
}

TRADE_EXPORT void PQTrade_OnLoginDone() {
    plugin::LogCall(kPluginName, __func__);
    State().loginDone = true;
}

// The shell never calls these two; they encrypt nothing. The shell's function
// block takes them as returning a CString: both sides are C++ from one
// compiler, and C linkage only keeps the symbols' plain names.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
TRADE_EXPORT CString PQTrade_GetDecrypt(const wchar_t*) {
    plugin::LogCall(kPluginName, __func__);
    return CString();
}

TRADE_EXPORT CString PQTrade_GetEncrypt(const wchar_t*) {
    plugin::LogCall(kPluginName, __func__);
    return CString();
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

TRADE_EXPORT void PQTrade_GetAccount(std::vector<CUserDetailInfo>&) {
    plugin::LogCall(kPluginName, __func__);
}

TRADE_EXPORT void PQTrade_SendInventoryStock(std::string, std::string, std::string, HWND) {
    plugin::LogCall(kPluginName, __func__);
}

#ifndef PQTRADE_WITHOUT_CLOUD_DOWN
TRADE_EXPORT void Dlg_SendCloudDown(std::vector<CUserDetailInfo>&, CString, HWND) {
    plugin::LogCall(kPluginName, __func__);
}
#endif

TRADE_EXPORT void PQTrade_SetSingletonManagerInstance(CSingletonManager* registry) {
    plugin::LogCall(kPluginName, __func__);
    State().registry = registry;
}

// Every export has exactly the contract's signature.
static_assert(std::is_same_v<decltype(&PQTrade_SetDuiSystem), PFN_PQTrade_SetDuiSystem>);
static_assert(std::is_same_v<decltype(&PQTrade_Init), PFN_PQTrade_Init>);
static_assert(std::is_same_v<decltype(&PQTrade_SetDlgWnd), PFN_PQTrade_SetDlgWnd>);
static_assert(std::is_same_v<decltype(&PQTrade_Finish), PFN_PQTrade_Finish>);
static_assert(std::is_same_v<decltype(&PQTrade_SetDlgBuilder), PFN_PQTrade_SetDlgBuilder>);
static_assert(std::is_same_v<decltype(&PQTrade_GetView), PFN_PQTrade_GetView>);
static_assert(std::is_same_v<decltype(&PQTrade_GetPanelHandler), PFN_PQTrade_GetPanelHandler>);
static_assert(std::is_same_v<decltype(&PQTrade_DefWindowProc), PFN_PQTrade_DefWindowProc>);
static_assert(std::is_same_v<decltype(&PQTrade_SetAllStockProfile), PFN_PQTrade_SetAllStockProfile>);
static_assert(std::is_same_v<decltype(&PQTrade_OnLoginDone), PFN_PQTrade_OnLoginDone>);
static_assert(std::is_same_v<decltype(&PQTrade_GetDecrypt), PFN_PQTrade_GetDecrypt>);
static_assert(std::is_same_v<decltype(&PQTrade_GetEncrypt), PFN_PQTrade_GetEncrypt>);
static_assert(std::is_same_v<decltype(&PQTrade_GetAccount), PFN_PQTrade_GetAccount>);
static_assert(std::is_same_v<decltype(&PQTrade_SendInventoryStock), PFN_PQTrade_SendInventoryStock>);
static_assert(
    std::is_same_v<decltype(&PQTrade_SetSingletonManagerInstance), PFN_PQTrade_SetSingletonManagerInstance>);
