#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiIpcWatch.h"

#include <atomic>
#include <mutex>

#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/Numeric.h"
#include "platform/thread/Thread.h"
#include "ui/controls/TxtWinHost.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiAttributeGrammar.h"

namespace {

// Guards creation and release of the live object. It is recursive because
// the constructor, which holds it, asks for the live object itself (the
// language of the index, for instance).
std::recursive_mutex& InstanceLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The live object from the moment its constructor starts; read and written
// only under InstanceLock.
DuiSystem* g_instance = nullptr;
// The live object once it is completely built: the lock-free way in for
// every thread.
std::atomic<DuiSystem*> g_builtInstance{nullptr};

UINT g_defaultTemplateId = 0;
// The GDI+ token of the last Init.
ULONG_PTR g_gdiplusToken = 0;

}  // namespace

DuiSystem::DuiSystem(HINSTANCE instance, IDuiLoadCallback* loadCallback, LANGID languageId,
                     const CString& resourceFile, UINT appResourceId, UINT defaultTemplateId,
                     const CString& style) {
    std::lock_guard lock(InstanceLock());
    g_builtInstance.store(nullptr, std::memory_order_release);
    g_instance = this;
    try {
        SetIdentity(instance, loadCallback, languageId, resourceFile, appResourceId, defaultTemplateId,
                    style);
        Init();
        RegisterBuiltinControls();
    } catch (...) {
        g_instance = nullptr;
        throw;
    }
    g_builtInstance.store(this, std::memory_order_release);
}

DuiSystem::~DuiSystem() {
    // The hand-off watcher posts to the main dialog, the tray icon belongs
    // to its window, and dialogs still registered read the tables and the
    // package while they close: all go before the tables do.
    StopIpcReceiver();
    RemoveTray();
    ClearRegistries();
    ClearTables();
    if (!m_resourceZip.Close()) {
        WriteLog(L"~DuiSystem CloseZip(m_hResourceZip) failed!", 2);
    }
    // After the dialogs and their rich edits are gone.
    FreeRichEditLibrary();
    ReleaseControlFactories();
    m_taskQueue.Stop(INFINITE);
    LogEvent(DuiLogger::LevelDebug, L"------------------End-------------------");
    DuiLogger::Destroy();
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    std::lock_guard lock(InstanceLock());
    if (g_instance == this) {
        g_instance = nullptr;
        g_builtInstance.store(nullptr, std::memory_order_release);
    }
}

DuiSystem* DuiSystem::Instance() {
    if (DuiSystem* built = g_builtInstance.load(std::memory_order_acquire)) {
        return built;
    }
    std::lock_guard lock(InstanceLock());
    if (!g_instance) {
        new DuiSystem(nullptr, nullptr, 0, CString(), 0, 0, CString());  // becomes the live object
    }
    return g_instance;
}

void DuiSystem::Release() {
    std::lock_guard lock(InstanceLock());
    g_builtInstance.store(nullptr, std::memory_order_release);
    delete g_instance;
    g_instance = nullptr;
}

void DuiSystem::Configure(const CString& editionCode, HINSTANCE instance, IDuiLoadCallback* loadCallback,
                          LANGID languageId, const CString& resourceFile, UINT appResourceId,
                          UINT defaultTemplateId, const CString& style) {
    SetIdentity(instance, loadCallback, languageId, resourceFile, appResourceId, defaultTemplateId, style);
    m_strEditionCode = editionCode;
    m_resourceZip.Close();
    Init();
    RegisterBuiltinControls();
}

void DuiSystem::SetIdentity(HINSTANCE instance, IDuiLoadCallback* loadCallback, LANGID languageId,
                            const CString& resourceFile, UINT appResourceId, UINT defaultTemplateId,
                            const CString& style) {
    m_hInstance = instance;
    m_uAppResourceId = appResourceId;
    m_pLoadCallback = loadCallback;
    m_languageId = languageId;
    m_nDpiAwareType = 0;
    if (g_defaultTemplateId == 0 && defaultTemplateId != 0) {
        g_defaultTemplateId = defaultTemplateId;
    }
    m_strStyle = style;
    m_strResourceFile = resourceFile.IsEmpty() ? CString(L"xml\\resource.xml") : resourceFile;
}

void DuiSystem::Init() {
    const Gdiplus::GdiplusStartupInput graphics;
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &graphics, nullptr);
    LoadResource();
    InitLog();
    int dpiX = 0;
    int dpiY = 0;
    GetDpi(dpiX, dpiY);
    LogEvent(DuiLogger::LevelDebug, L"DPI: dpiAwareType=%d, dpix=%d, dpiy=%d", m_nDpiAwareType, dpiX, dpiY);
    m_taskQueue.Start(THREAD_PRIORITY_NORMAL);  // a running worker is kept
}

UINT DuiSystem::GetDefaultTemplateId() {
    return g_defaultTemplateId;
}

void DuiSystem::AdoptDefaultTemplateId(UINT templateId) {
    if (g_defaultTemplateId == 0) {
        g_defaultTemplateId = templateId;
    }
}

CString DuiSystem::GetExePath() {
    return GetAppFolder() + L"\\";
}

void DuiSystem::InitLog() {
    const CString file = GetConfig(L"logfile");
    if (file.IsEmpty()) {
        return;
    }
    const int level = _wtoi(GetConfig(L"loglevel"));
    // Kilobytes, read within the layout-number bound and multiplied in 64
    // bits: an int held no more than 2,097,151 of them.
    const long long sizeLimit = static_cast<long long>(ParseLayoutNumber(GetConfig(L"logFileSize"))) * 1024;
    const int backups = _wtoi(GetConfig(L"logFileNumber"));
    DuiLogger::Configure(GetExePath() + file, level, sizeLimit, backups);
    LogEvent(DuiLogger::LevelDebug, L"------------------%s-%s Start-------------------",
             GetString(L"APP_NAME"), GetString(L"APP_VER"));
}

void ParseDuiString(CString& text) {
    DuiSystem::Instance()->ParseDuiString(text);
}
