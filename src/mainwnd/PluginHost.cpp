/*
 * Loads the quote and trade plug-ins, resolves their exports into blocks of function pointers and
 * joins them to the shell's windows. OpenAndResolve does the work common to both, driven by a
 * table of export slots, and each load function then hands over the singleton registry.
 * ConnectPlugins registers callbacks that hold the addresses of the blocks, so the blocks must
 * stay in place until DisconnectPlugins. A null m_hModule marks a plug-in as absent, and unloading
 * disconnects before it frees any library.
 */
#include "mainwnd/PluginHost.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "mainwnd/DuiMyView.h"
#include "mainwnd/QXDlg.h"
#include "platform/base/LastError.h"
#include "platform/file/Path.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/Encoding.h"
#include "startup/ProductTree.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// One export of a block: its name and where its pointer goes.
template <typename Block>
struct ExportSlot {
    const char* name;
    // Casts the untyped pointer to the export's own signature and stores it in the block. The
    // lambdas capture nothing, so they convert to this plain function pointer.
    void (*store)(Block&, FARPROC);
};

// One name yields the lookup string, the block member and the PFN_ type, so the three cannot drift
// apart. A new export needs a member and a PFN_ alias of exactly that name.
#define LUMORA_EXPORT_SLOT(Block, name)                                                             \
    ExportSlot<Block> {                                                                             \
#name, [](Block & block, FARPROC proc) { block.name = reinterpret_cast<PFN_##name>(proc); } \
    }

// The quote exports in lookup order; the registry call is looked up last and
// not kept.
const ExportSlot<QuotePluginApi> kQuoteSlots[] = {
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SetRZBInfo),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SetAlertCondition),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SetDuiSystem),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_Init),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_Finish),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_GetView),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_GetPanelHandler),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_DefWindowProc),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_OnTimer),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SetDlgBuilder),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SaveLayoutSetting),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_LoadLayoutSetting),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_ControlFUZZYVIew),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_GetAllStockProfile),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_GetStockMarketType),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_CreateDialog),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SetSystemInfo),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_SetAppMainWnd),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_WriteLog),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_PreTranslateMessage),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_FromHandlePermanent),
    LUMORA_EXPORT_SLOT(QuotePluginApi, QXDlg_OnShowMainWndDone),
};

// The registry export is left out because OpenAndResolve looks it up separately, after all of
// these.
const ExportSlot<TradePluginApi> kTradeSlots[] = {
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_SetDuiSystem),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_Init),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_SetDlgWnd),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_Finish),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_SetDlgBuilder),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_GetView),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_GetPanelHandler),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_DefWindowProc),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_SetAllStockProfile),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_OnLoginDone),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_GetDecrypt),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_GetEncrypt),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_GetAccount),
    LUMORA_EXPORT_SLOT(TradePluginApi, PQTrade_SendInventoryStock),
    LUMORA_EXPORT_SLOT(TradePluginApi, Dlg_SendCloudDown),
};

#undef LUMORA_EXPORT_SLOT

// realpath follows links and removes ".." parts, but it needs an existing path; a failure comes
// back as an empty string, which LoadPluginLibrary reports as not found.
std::string CanonicalPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// A drive prefix counts as absolute, even in "C:x.dll". The length test comes before the read of
// the second character.
bool IsRelative(const CString& path) {
    return !path.IsEmpty() && path[0] != L'/' && path[0] != L'\\' &&
           !(path.GetLength() > 1 && path[1] == L':');
}

// Accepts both separators: "SYS\DLL\PQTrade.dll" gives "PQTrade.dll". A path that ends in a
// separator gives an empty name, which matches no plug-in.
std::wstring LastComponent(const CString& path) {
    const std::wstring text = path.GetString();
    const std::size_t separator = text.find_last_of(L"\\/");
    return separator == std::wstring::npos ? text : text.substr(separator + 1);
}

// The format must take a text and then an integer. The error code is read here, so a caller must
// not make a call that could change it between the failure and this one.
void ShowLoadError(const wchar_t* format, const CString& path) {
    CString text;
    text.Format(format, path.GetString(), static_cast<int>(GetLastError()));
    AfxMessageBox(text, MB_OK);
}

// Steps 1 and 2 of loading: the library, then every export in order. On a
// failure the message box has been shown and the library freed.
template <typename Block, std::size_t N>
bool OpenAndResolve(Block& block, const wchar_t* fixedName, const ExportSlot<Block> (&slots)[N],
                    const char* registryExport, FARPROC& registry) {
    block.m_hModule = LoadPluginLibrary(block.m_strDllPath, fixedName);
    if (block.m_hModule == nullptr) {
        // With no path from the resource index the box names the plug-in.
        ShowLoadError(L"ERROR: unable to load %s (%d)",
                      block.m_strDllPath.IsEmpty() ? CString(fixedName) : block.m_strDllPath);
        return false;
    }
    bool complete = true;
    // The search stops at the first missing export, so the error code shown below belongs to that
    // lookup.
    for (const ExportSlot<Block>& slot : slots) {
        const FARPROC proc = GetProcAddress(block.m_hModule, slot.name);
        if (proc == nullptr) {
            complete = false;
            break;
        }
        slot.store(block, proc);
    }
    if (complete) {
        // The registry pointer goes to the caller, not into the block, because it is called just
        // once after loading.
        registry = GetProcAddress(block.m_hModule, registryExport);
        complete = registry != nullptr;
    }
    if (!complete) {
        // The box comes before FreeLibrary, which could replace the error code.
        ShowLoadError(L"ERROR: unable to find %s function (%d)", block.m_strDllPath);
        FreeLibrary(block.m_hModule);
        // No partly filled block is ever used.
        const CString path = block.m_strDllPath;
        // A fresh block drops the pointers into the library just freed. It would drop the path as
        // well, hence the copy.
        block = Block{};
        block.m_strDllPath = path;
        return false;
    }
    return true;
}

}  // namespace

// Returns null with the last error set: ERROR_MOD_NOT_FOUND for an empty path or a file or folder
// that does not exist, ERROR_ACCESS_DENIED for a wrong name or place. OpenAndResolve shows that
// code to the user.
HMODULE LoadPluginLibrary(const CString& path, const wchar_t* fixedName) {
    if (path.IsEmpty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!platform::EqualNoCase(LastComponent(path), fixedName)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const CString pluginFolder = GetPluginFolder();
    // Plain concatenation adds no separator, so the folder text has to end with one.
    const CString full = IsRelative(path) ? pluginFolder + path : path;
    // The folder is made canonical like the file below; otherwise a link in the folder's own path
    // would make the prefix test fail for a file that does lie in it.
    const std::string folder = CanonicalPath(platform::ResolvePath(pluginFolder));
    const std::string linuxFile =
        platform::ResolvePath(platform::FromUtf8(platform::LinuxLibraryFile(platform::ResolvePath(full))));
    const std::string file = CanonicalPath(linuxFile);
    if (file.empty() || folder.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The file itself, links followed, must lie in the plug-in folder.
    if (file.rfind(folder + "/", 0) != 0 || file.find('/', folder.size() + 1) != std::string::npos) {
        // With the folder "/app/DLL", "/app/DLL2/x.so" is refused because the prefix includes the
        // slash, and "/app/DLL/sub/x.so" because another slash follows the prefix.
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The canonical path is loaded, not the text passed in, so the tests above apply to the path
    // that is opened.
    return LoadLibraryW(platform::FromUtf8(file).c_str());
}

BOOL LoadQuotePlugin(QuotePluginApi& quote, IDuiDialogBuilder* builder) {
    FARPROC registry = nullptr;
    if (!OpenAndResolve(quote, kQuotePluginFile, kQuoteSlots, "QXDlg_SetSingletonManagerInstance",
                        registry)) {
        return FALSE;
    }
    // These pointers need no null test, because OpenAndResolve succeeds only when every export was
    // found.
    quote.QXDlg_SetDuiSystem(DuiSystem::Instance(), DuiSystem::GetDefaultTemplateId());
    quote.QXDlg_SetDlgBuilder(builder);
    reinterpret_cast<PFN_QXDlg_SetSingletonManagerInstance>(registry)(CSingletonManager::Instance());
    return TRUE;
}

bool LoadTradePlugin(TradePluginApi& trade) {
    FARPROC registry = nullptr;
    if (!OpenAndResolve(trade, kTradePluginFile, kTradeSlots, "PQTrade_SetSingletonManagerInstance",
                        registry)) {
        // SetUpTradePlugin, ConnectPlugins and UnloadPlugins all test this handle, so a failed
        // load turns their trade part into a no-op.
        trade.m_hModule = nullptr;
        return false;
    }
    reinterpret_cast<PFN_PQTrade_SetSingletonManagerInstance>(registry)(CSingletonManager::Instance());
    return true;
}

// Kept apart from LoadTradePlugin, which hands over only the registry; it may also be called after
// a failed load.
void SetUpTradePlugin(const TradePluginApi& trade, IDuiDialogBuilder* builder) {
    if (trade.m_hModule == nullptr) {
        return;
    }
    trade.PQTrade_SetDuiSystem(DuiSystem::Instance(), DuiSystem::GetDefaultTemplateId());
    trade.PQTrade_SetDlgBuilder(builder);
}

void ConnectPlugins(const QuotePluginApi& quote, const TradePluginApi& trade) {
    // Clearing first makes a repeated call replace the sources instead of registering them twice.
    DisconnectPlugins();
    // The callbacks capture these addresses and read the function pointers at each call, so moving
    // or destroying a block while connected would leave them dangling.
    const QuotePluginApi* q = &quote;
    const TradePluginApi* t = &trade;
    if (q->m_hModule != nullptr) {
        SetProductTreeLog(q->QXDlg_WriteLog);
        CQXDlg::AddPanelHandlerSource([q](CControlBase* panel, const CString& name) {
            return q->QXDlg_GetPanelHandler(panel, name.GetString());
        });
        CDuiMyView::AddViewSource([q](CWnd* parent, const CString& type, const CString& param) {
            return q->QXDlg_GetView(parent, type.GetString(), param.GetString());
        });
    }
    if (t->m_hModule != nullptr) {
        CQXDlg::AddPanelHandlerSource([t](CControlBase* panel, const CString& name) {
            return t->PQTrade_GetPanelHandler(panel, name.GetString());
        });
        CDuiMyView::AddViewSource([t](CWnd* parent, const CString& type, const CString& param) {
            return t->PQTrade_GetView(parent, type.GetString(), param.GetString());
        });
        CQXDlg::AddMessageSource([t](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return t->PQTrade_DefWindowProc(message, wParam, lParam);
        });
    }
    // A second test of the quote handle, so that its message source is registered after the trade
    // one, whereas for panels and views the quote plug-in comes first.
    if (q->m_hModule != nullptr) {
        CQXDlg::AddMessageSource([q](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return q->QXDlg_CreateDialog(message, wParam, lParam);
        });
    }
}

// Must run before either library is freed: the product tree's log pointer and the registered
// sources all lead into plug-in code.
void DisconnectPlugins() {
    SetProductTreeLog(nullptr);
    CQXDlg::ClearPluginSources();
    CDuiMyView::ClearViewSources();
}

// The quote plug-in is asked first, and a nonzero answer ends the search, so the trade plug-in
// does not see that message. Any nonzero answer is returned as 1; 0 means that neither took it.
int OfferMessageToPlugins(const QuotePluginApi* quote, const TradePluginApi* trade, UINT message,
                          WPARAM wParam, LPARAM lParam) {
    if (quote != nullptr && quote->QXDlg_DefWindowProc != nullptr &&
        quote->QXDlg_DefWindowProc(message, wParam, lParam) != 0) {
        return 1;
    }
    if (trade != nullptr && trade->m_hModule != nullptr && trade->PQTrade_DefWindowProc != nullptr &&
        trade->PQTrade_DefWindowProc(message, wParam, lParam) != 0) {
        return 1;
    }
    return 0;
}

void UnloadPlugins(QuotePluginApi& quote, TradePluginApi& trade) {
    DisconnectPlugins();
    if (trade.m_hModule != nullptr) {
        FreeLibrary(trade.m_hModule);
    }
    if (quote.m_hModule != nullptr) {
        FreeLibrary(quote.m_hModule);
    }
    // The paths outlive the reset, so the same blocks can be passed to the load functions again.
    const CString quotePath = quote.m_strDllPath;
    const CString tradePath = trade.m_strDllPath;
    quote = QuotePluginApi{};
    trade = TradePluginApi{};
    quote.m_strDllPath = quotePath;
    trade.m_strDllPath = tradePath;
}
