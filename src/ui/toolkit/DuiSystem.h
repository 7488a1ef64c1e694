#pragma once
// The toolkit object: the one process-wide object of the toolkit, reached
// through DuiSystem::Instance. It owns what the toolkit loads from the
// resource package (configuration values, styles, layout and image names,
// strings and fonts), the package zip with its member cache, and the
// toolkit's log. The application creates it at start-up from the update
// package, points it at the main package with Configure and releases it at
// exit. Apart from Instance, Release, LogEvent and SendIpcMessage, and what
// the task queue's worker calls (PostTaskToMainDialog, GetMainDialogHwnd), it
// is used on the UI thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/FormatArg.h"
#include "platform/string/String.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/DuiFontInfo.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiResourceZip.h"
#include "ui/toolkit/DuiTaskQueue.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/DuiXmlNode.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

class CBitmap;
class DuiXmlDocument;
namespace Gdiplus {
class Image;
}
class CControlBase;
class CDlgBase;
class CDuiHandler;
class CDuiMenu;
struct DuiPosItem;
class IDuiDialogBuilder;
struct DuiActionMatch;
struct DuiIpcMessage;
struct DuiIpcWatch;
class CDuiObject;
struct DuiControlFactory;
class IDuiLoadCallback;
namespace platform {
enum class FileReadResult;
struct JudgedPath;
}

class DuiSystem {
public:
    DuiSystem(HINSTANCE instance, IDuiLoadCallback* loadCallback, LANGID languageId,
              const CString& resourceFile, UINT appResourceId, UINT defaultTemplateId, const CString& style);
    virtual ~DuiSystem();
    DuiSystem(const DuiSystem&) = delete;
    DuiSystem& operator=(const DuiSystem&) = delete;

    // The live object; a default one (folder package "xml\resource.xml") is
    // created on first use. Only a completely built object is handed to
    // another thread.
    static DuiSystem* Instance();
    // Deletes the live object; a later Instance creates a fresh default one.
    static void Release();

    // Points the object at another package: the tables, the zip and the log
    // settings are loaded again; everything else stays.
    void Configure(const CString& editionCode, HINSTANCE instance, IDuiLoadCallback* loadCallback,
                   LANGID languageId, const CString& resourceFile, UINT appResourceId, UINT defaultTemplateId,
                   const CString& style);
    // Loads the package, sets up the log and reports the DPI in use.
    void Init();

    // The dialog template id of the first constructor or Configure call that
    // gave a non-zero one.
    static UINT GetDefaultTemplateId();
    // Makes the id the default while there is none.
    static void AdoptDefaultTemplateId(UINT templateId);
    LANGID GetLanguageId() const { return m_languageId; }
    UINT GetAppResourceId() const { return m_uAppResourceId; }
    // The module handle given at construction or configuration: the toolkit's
    // windows are registered under it.
    HINSTANCE GetInstanceHandle() const { return m_hInstance; }
    // The program folder, ending with "\". Every relative resource name is
    // taken below it, never below the current folder.
    static CString GetExePath();

    // ---- Resource package and index --------------------------------------
    // Empties the tables, opens the package and reads its index and the
    // edition overlay.
    BOOL LoadResource();
    // Reads one index file (nested "res" entries included); false when it was
    // not found or did not parse.
    BOOL LoadResourceXml(const CString& indexPath, const CString& style);
    // One member of the package zip, unzipped once and kept in the member
    // cache (which owns the bytes; a zero byte follows them); null when there
    // is no zip or the member cannot be read.
    const BYTE* ReadZipFile(const CString& path, UINT& size);
    // Whether the package zip has the member (path compared ignoring case).
    BOOL IsZipMember(const CString& path) const;
    BOOL HasResourceZip() const { return m_resourceZip.IsOpen(); }
    // The library path of an "api" entry "dwmapi", "msftedit", "riched20" or
    // "qxquote"; empty for others and before the index names it.
    static CString GetApiLibraryPath(const CString& name);
    // Whether an edition code may name the overlay "xml_<code>\resource.xml":
    // one to sixteen ASCII letters and digits.
    static bool IsUsableEditionCode(const CString& code);
    // The "dpiAware" entry of the index: declares DPI awareness, reads the DPI
    // and may give the current style a DPI suffix.
    void InitDpiMode(int dpix, int dpiy);
    int GetDpiAwareType() const { return m_nDpiAwareType; }
    const CString& GetCurrentStyle() const { return m_strStyle; }

    // ---- Lookups -----------------------------------------------------------
    CString GetConfig(const CString& name) const;
    // A leading "skin:" is removed from the name first.
    CString GetSkin(const CString& name) const;
    // An image value of a layout: "skin:NAME" becomes the file the skin
    // names (false when it names none); any other value stays as it is.
    static bool ResolveImageReference(const CString& value, CString& reference);
    CString GetXmlFile(const CString& name) const;
    // The string with its "[name]" references replaced.
    CString GetString(const CString& name) const;
    // Replaces "[name]" references by string-table values, in place.
    void ParseDuiString(CString& text) const;
    // Whether ParseDuiString may change the text: only a "[" with room for
    // a name before the first "]" starts a reference. A scan, no copy.
    static bool MayReferToStrings(const CString& text);
    BOOL GetFontInfo(const CString& name, DuiFontInfo& fontInfo) const;
    // "general": the user's general face; empty: that face for "zh-tw", else
    // "Segoe UI"; any other face unchanged.
    static CString GetDefaultFont(const CString& face);
    // "zh-tw", "zh-cn" or "en-us", from the language id or the system's.
    static CString GetLanguage();
    CString GetOSName() const;
    // The OS name of a Windows version: "win95" ... "win8", empty for every
    // other system (8.1, 10 and later included).
    static CString OsNameForVersion(DWORD platformId, DWORD major, DWORD minor);
    // Inline layout text, a layout name, or a file name ("xml:" prefixed).
    CString ResolveDialogXml(const CString& reference) const;
    // A layout by name or file, from the program folder or the package zip.
    BOOL LoadXmlFile(DuiXmlDocument& document, const CString& name);
    // Where LoadXmlFile reads a layout from: the file the name stands for,
    // and the disk file or else the package member found for it (both
    // empty when it is nowhere).
    struct XmlFileSource {
        CString file;
        CString diskPath;
        CString member;
    };
    XmlFileSource LocateXmlFile(const CString& name) const;
    // A resource file's bytes, from disk first, then from the package zip
    // (also under "skins\"). The buffer belongs to the caller and holds a
    // zero byte after the `size` bytes.
    BOOL LoadFileData(const CString& name, std::unique_ptr<BYTE[]>& data, UINT& size);
    // The same bytes, shared with every reader of that version of the file:
    // a disk file is read once while any reader holds them.
    BOOL LoadFileData(const CString& name, std::shared_ptr<const std::vector<BYTE>>& data);
    // Where LoadFileData finds the file, without reading it: on disk (its
    // path; false, with LoadFileData's log line, when it is no regular file
    // within the bound of files read) or in the package (its bytes, and the
    // package's opening that tells them from another opening's).
    BOOL LocateFileData(const CString& name, CString& diskPath, const BYTE*& memory, UINT& size,
                        std::uint64_t& package);
    // The same search for pictures: a GDI bitmap with its size, an icon, or
    // a GDI+ image that the caller deletes. False, with a null output (the
    // bitmap left as it was), when the file is nowhere or does not decode.
    BOOL LoadBitmapFile(const CString& name, CBitmap& bitmap, SIZE& size);
    BOOL LoadIconFile(const CString& name, HICON& icon);
    BOOL LoadImageFile(const CString& name, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image);
    // A picture shared with every other user of the file, for a window's own
    // background: a file on disk is read as named, whatever the theme, as
    // LoadBitmapFile reads it; a member of the package is the theme's, as
    // LoadImageFile gives it (a name found nowhere is no control's miss, as
    // with LoadBitmapFile).
    BOOL LoadSharedPictureFile(const CString& name, Gdiplus::Image*& image);

    // ---- Log -----------------------------------------------------------------
    // Levels 1 debug, 2 info, 4 error, 8 critical; printf-style wide format.
    template <typename... Args>
    static void LogEvent(int level, const wchar_t* format, const Args&... args) {
        using platform::MakeFormatArg;
        const platform::FormatArg list[sizeof...(Args) + 1] = {MakeFormatArg(args)..., platform::FormatArg()};
        DuiLogger::Log(level, format, list, sizeof...(Args));
    }
    // Starts the log from the configuration values of the package.
    void InitLog();
    // Logs, in one line, why a reader (its name first) did not take the file.
    static void LogFileRefusal(const wchar_t* reader, const CString& path, platform::FileReadResult result);

    // ---- Single-instance hand-off --------------------------------------------
    // Hands a block with the text to the running instance of this user; false
    // when it could not be delivered or a text does not fit its field.
    // Control factory: records are asked in registration order; the toolkit
    // owns them once added (the same record twice is kept once).
    void AddControlFactory(DuiControlFactory* record);
    void RegisterBuiltinControls();
    static CControlBase* CreateControlByName(LPCTSTR tag, HWND hWnd, CDuiObject* parent);
    void ReleaseControlFactories();
    std::size_t GetControlFactoryCount() const { return m_vecControlFactory.size(); }

    // ---- Dialogs, handlers and timers (UI thread) -------------------------------
    // The registered dialogs are owned by the toolkit: removing one deletes
    // it. Entry 0 is the main dialog: it carries the toolkit's named timers
    // and runs queued tasks. Global handlers are owned too.
    static void SetDialogBuilder(IDuiDialogBuilder* builder);
    static IDuiDialogBuilder* GetDialogBuilder();
    // A dialog object for a layout (inline XML, a layout file or a layout
    // name); a modeless one has its window already. Null when the layout
    // reference resolves to nothing or no object could be made.
    static CDlgBase* CreateDuiDialog(const CString& layout, CDuiObject* parent,
                                     const CString& name = CString(), BOOL modal = TRUE, int templateId = 0,
                                     BOOL add = TRUE, int activate = 1, int userValue = 0,
                                     const CString& createParam = CString());
    // Shows a dialog: modal, its result after it was removed; modeless, 0
    // (an offset below 170 cascades it). A live "only_one" dialog of the
    // same layout is brought forward instead.
    static int ShowDuiDialog(const CString& layout, CDuiObject* parent, const CString& name = CString(),
                             BOOL modal = TRUE, int offset = 999,
                             const std::function<void(CDlgBase*)>& initialiser = {}, int userValue = 0,
                             const CString& createParam = CString());
    static void PrepareHiddenDialog(const CString& layout, const CString& name);
    // The floating AI-bot launcher of the layout "dlg_aibot_float", made by
    // the application's dialog builder with the owner dialog's template,
    // registered, its window created under the owner, self-releasing and
    // hidden. Null without a builder, an owner dialog or a window.
    static CDlgBase* CreateAiBotFloatDialog(CDuiObject* owner);
    // Opens a menu (message 1044) under the control: at its "menupos" items
    // (count and items) when there are two or more, else at its bottom
    // middle. With a layout name the menu is loaded from it; without one an
    // empty menu is made with the given frame size, frame width, menu width,
    // item height and left margin. The initialiser gets the menu before it
    // is shown. Null, and nothing left open, when the menu could not be
    // made; otherwise the menu deletes itself when it closes.
    static CDuiMenu* ShowPopupMenu(const CString& layout, CControlBase* control, int posCount,
                                   const DuiPosItem* posItems, int frameSize, int frameWidth, int menuWidth,
                                   int itemHeight, int leftMargin,
                                   const std::function<void(CDuiMenu*)>& initialiser = {});
    static CDlgBase* GetPreparedDialog();
    static void AddDuiDialog(CDlgBase* dialog);
    // Unregisters and deletes the dialog (also one that was not registered).
    static void RemoveDuiDialog(CDlgBase* dialog);
    static CDlgBase* GetDuiDialog(int index);
    static int GetDuiDialogCount();
    static CDlgBase* GetDuiDialogByName(const CString& name);
    static CDlgBase* FindDuiDialogContaining(const CString& text);
    static CDlgBase* FindOpenedDialog(const CString& layout);
    static void AddLiveDialog(CDlgBase* dialog);
    static void RemoveLiveDialog(CDlgBase* dialog);
    static void RegisterShownWindow(CDlgBase* dialog);
    static void UnregisterShownWindow(CDlgBase* dialog);
    static int GetAmountLimitCount();
    static const std::set<CDlgBase*>& GetAutoOffsetWindows();
    static int GetNamedDialogCount(const CString& title);
    static const std::vector<CDlgBase*>& GetCustomSaveWindows();
    static int GetShownWindowCount();
    static void ResetAllDialogSkins();
    // The main dialog's tray icon (callback message 1028) with its menu
    // handler and menu name; false without a main dialog, without an icon
    // name, or when the icon could not be added after three retries. A tip
    // longer than the tip field is cut to 127 characters.
    BOOL InitTray(CDuiHandler* menuHandler, const CString& icon, const CString& tip, const CString& menuName);
    // Sends message 1033 to every registered dialog.
    static void NotifyAllDialogs();
    static CControlBase* FindControlById(CDuiObject* object, UINT id);
    static CControlBase* FindControlByName(CDuiObject* object, const CString& name);
    static BOOL IsMainDialogControl(CControlBase* control);

    static void AddDuiHandler(CDuiHandler* handler);
    static BOOL RegisterDuiHandler(CDuiObject* object, CDuiHandler* handler, const CString& controlName,
                                   BOOL init);
    // Unregisters and deletes the handler; false, nothing deleted, when it is
    // not registered.
    static BOOL RemoveDuiHandler(CDuiHandler* handler);
    static BOOL IsDuiHandlerRegistered(CDuiHandler* handler);
    static LRESULT CallDuiHandler(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                                  LPARAM lParam);
    static void CallDuiHandlerTimer(UINT timerId, const CString& timerName);
    // Shut-down: every global handler, then every registered dialog.
    static void ClearDialogsAndHandlers();

    static UINT AddDuiTimer(UINT elapse, const CString& name, int flag);
    static void RemoveDuiTimer(UINT timerId);
    static void RemoveDuiTimerByName(const CString& name);

    // The children of a layout node in order; a "version_ctrl" element is
    // replaced by its own children when its feature key is on, else skipped.
    // Walks nest at most kMaxXmlDepth deep on a thread (one level per
    // element whose children are walked, across included files): the
    // children of an element deeper than that are left out and logged, so
    // that no layout can exhaust the stack. Every child element counts
    // towards the elements of the load under way (CDuiXmlLoad; a walk begun
    // outside one is a load of its own): past its bound the rest are left
    // out.
    static constexpr int kMaxXmlDepth = 128;
    static void ForEachXmlChild(const DuiXmlNode& node, const std::function<void(DuiXmlNode)>& callback);
    // How many walks are under way on this thread: the depth at which the
    // element now being read stands.
    static int GetXmlChildDepth();
    // Content built later from a kept copy of an element (a tab's deferred
    // content, an item made from a template, a split page) counts its depth
    // from where the element stood, not from 0: while one of these lives,
    // walks on this thread nest as if from that depth. The previous depth
    // comes back with its end. It is a load too: content built after its
    // layout has loaded has the bounds of a load of its own, and content
    // built while a load is under way adds to that load.
    class CXmlChildDepthScope {
    public:
        explicit CXmlChildDepthScope(int depth);
        ~CXmlChildDepthScope();
        CXmlChildDepthScope(const CXmlChildDepthScope&) = delete;
        CXmlChildDepthScope& operator=(const CXmlChildDepthScope&) = delete;

    private:
        CDuiXmlLoad m_load;
        int m_nPreviousDepth;
    };
    // Only the child elements of that name, in order, as one level of the
    // same bound; "version_ctrl" is not looked into.
    static void ForEachXmlChildNamed(const DuiXmlNode& node, LPCWSTR name,
                                     const std::function<void(DuiXmlNode)>& callback);
    // 1 on disk, 2 in the package zip, 0 nowhere.
    static int FindResourceFile(const CString& fileName);
    void ClearZipCache();

    // The window skin, exchanged with the first global handler as events of
    // the virtual control 905 "skin.wnd": kind 0 picture id, 1 colour, 2 file
    // (asked for: lParam a CString* to fill; stored: lParam the path's text).
    static BOOL GetSkinSetting(int& kind, int& picture, COLORREF& colour, CString& file);
    static BOOL SetSkinSetting(int kind, int picture, COLORREF colour, const CString& file);

    // The running instance's side: a watcher thread waits for a hand-off and
    // posts the registered message "##DUIKIT_APPLICATION##" (wParam the
    // application resource id) to the main dialog, which takes the block on
    // its own thread with TakeIpcMessage.
    BOOL StartIpcReceiver();
    void StopIpcReceiver();
    BOOL TakeIpcMessage(DuiIpcMessage& block);
    // The window of the first registered dialog; null when there is none.
    // Any thread.
    static HWND GetMainDialogHwnd();
    // Called on the UI thread whenever the main dialog or its window changes.
    static void RefreshMainDialogHwnd();
    static void ClearMainDialogHwnd();

    static BOOL SendIpcMessage(int message, int appId, int parameter, const CString& appName,
                               const CString& info);

    // ---- Actions and the action-task queue -----------------------------------
    // Queues a control event for the UI thread (priority 0x10000) on the live
    // object's queue and wakes its worker; the sequence number, or 0 when
    // nothing was queued.
    static int AddDuiActionTask(UINT controlId, UINT message, WPARAM wParam, LPARAM lParam,
                                const CString& controlName, const CString& action, CDuiObject* owner);
    // Worker thread: posts DuiTaskMessage with the task and the queue to the
    // main dialog, with one more reference for the message. FALSE, and the
    // reference dropped again, when there is no main dialog or the post fails.
    static BOOL PostTaskToMainDialog(DuiKit::IBaseTask* task, CDuiTaskQueue* queue);
    // Tests without a registered dialog name a plain window as the main one.
    static void SetMainDialogHwndForTesting(HWND hwnd);
    // UI thread: runs a queued event's action, or delivers the event.
    static void ExecuteAction(CDuiActionTask* task);
    // Runs a matched action: dialogs get `owner` as their parent object.
    static void RunActionMatch(const DuiActionMatch& match, CDuiObject* owner);
    // Opens a "link:" value; refused addresses are logged.
    static BOOL OpenLink(const CString& url);
    // Starts a "run:" value (ParseRunAction, then RunProcess).
    static BOOL RunProgramAction(const CString& value);
    // Starts a program of the program folder, with an argument vector made
    // from the argument text (never through a shell). Elevation and programs
    // outside the program folder are refused and logged. With `wait`, returns
    // when the program ended: the calling UI thread blocks meanwhile.
    static BOOL RunProcess(const CString& program, const CString& arguments, BOOL elevated, BOOL wait);
    CDuiTaskQueue& GetTaskQueue() { return m_taskQueue; }

private:
    // Where the search of the control factory for the tag starts: every
    // record before it makes only its own class's tag, another one.
    std::size_t FirstFactoryFor(LPCTSTR tag);
    void SetIdentity(HINSTANCE instance, IDuiLoadCallback* loadCallback, LANGID languageId,
                     const CString& resourceFile, UINT appResourceId, UINT defaultTemplateId,
                     const CString& style);
    void ClearTables();
    void ClearRegistries();
    // The next "[" from `open` (the last "[" before the first "]" being
    // `lastOpen`) whose name up to `close` can name a string.
    int NextStringReference(const CString& text, int open, int close, int lastOpen) const;
    void RemoveTray();
    bool OpenPackageFile(const CString& packagePath);
    bool OpenPackageResource(unsigned number);
    bool LoadIndexDocument(DuiXmlDocument& document, const CString& indexPath);
    void ReadIndexEntry(const DuiXmlNode& entry);
    void ReadFontEntry(const DuiXmlNode& entry);
    // Where a resource file is: on disk (its path) or in the zip (its bytes).
    // judged, when given, receives what the look that found a disk file
    // told of it, for its reader.
    bool LocateResourceFile(const CString& name, CString& diskPath, const BYTE*& memory, UINT& memorySize,
                            platform::JudgedPath* judged = nullptr);
    // The shared picture of a resource file found where LocateResourceFile
    // said (and as it judged the disk file); a file on disk goes through the
    // theme only when `themed`; `reader` names the caller in the log.
    BOOL LoadLocatedPicture(const CString& name, const CString& diskPath, const platform::JudgedPath& judged,
                            const BYTE* memory, UINT memorySize, bool themed, const wchar_t* reader,
                            Gdiplus::Image*& image);
    // A regular file of at most maxBytes, read whole.
    static platform::FileReadResult ReadDiskFile(const CString& path, std::size_t maxBytes,
                                                 std::vector<BYTE>& bytes);
    // Whether the disk file is one the readers take (a regular file within the
    // bound); logs why not.
    static bool IsReadableDiskFile(const wchar_t* reader, const CString& path);
    // Logs a name that the search found only as something other than a file.
    void LogUnreadableName(const wchar_t* reader, const CString& name);

    HINSTANCE m_hInstance = nullptr;
    IDuiLoadCallback* m_pLoadCallback = nullptr;  // not owned
    CString m_strResourceFile;
    DuiResourceZip m_resourceZip;
    std::map<CString, CString> m_mapConfig;
    std::map<CString, CString> m_mapStyle;
    std::map<CString, CString> m_mapXml;
    std::map<CString, CString> m_mapSkin;
    std::map<CString, CString> m_mapString;
    // The string names that hold a "[": only these can be the name of a
    // reference whose brackets enclose another "[".
    std::vector<CString> m_vecBracketStringNames;
    std::map<CString, DuiFontInfo> m_mapFont;
    std::map<CString, std::vector<BYTE>> m_mapZipFiles;  // key: folded member path; a zero byte ends each
    UINT m_uAppResourceId = 0;
    LANGID m_languageId = 0;
    CString m_strStyle;
    int m_nDpiAwareType = 0;
    CString m_strEditionCode;
    int m_nIndexDepth = 0;  // nesting of index files being read
    int m_nIndexLoads = 0;  // index files read since the outermost one began
    std::vector<DuiControlFactory*> m_vecControlFactory;
    // Tag -> FirstFactoryFor's answer; emptied whenever the records change.
    struct FactoryTagHash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view tag) const noexcept { return std::hash<std::wstring_view>()(tag); }
    };
    std::unordered_map<std::wstring, std::size_t, FactoryTagHash, std::equal_to<>> m_mapFactoryStart;

    // Dialog registries (DuiSystemDialog.cpp).
    std::vector<CDlgBase*> m_vecDuiDialog;
    std::vector<CDuiHandler*> m_vecDuiHandler;
    std::vector<CDlgBase*> m_vecLiveDialog;
    std::set<CDlgBase*> m_setShownWindow;
    std::set<CDlgBase*> m_setAutoOffsetWindow;
    std::vector<CDlgBase*> m_vecCustomSaveWindow;
    std::set<CDlgBase*> m_setAmountLimitWindow;
    std::map<CString, std::set<CDlgBase*>> m_mapTitleLimitWindow;
    CDlgBase* m_pPreparedDialog = nullptr;
    NOTIFYICONDATAW m_trayIcon{};  // hWnd null while no tray icon exists
    std::unique_ptr<DuiIpcWatch> m_ipcWatch;
    CDuiTaskQueue m_taskQueue;
};

// The toolkit's string substitution, as DuiSystem::ParseDuiString.
void ParseDuiString(CString& text);
