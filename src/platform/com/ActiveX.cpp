/*
 * Turns program names and id strings into class ids, and class ids into objects that show a page
 * view inside a host window. An id comes from CLSIDFromProgID or CLSIDFromString, CoCreateInstance
 * builds the object, and InPlaceActivate creates its window; navigation returns E_FAIL while the
 * view has no browser. The browser object turns the view's virtual callbacks into dispatch ids
 * with arguments for one advised receiver. The Flash id resolves by name, yet CoCreateInstance
 * answers it with REGDB_E_CLASSNOTREG.
 */
#include "platform/com/ActiveX.h"

#include <cwctype>
#include <map>
#include <string>

#include "platform/mfc/HtmlView.h"

const CLSID CLSID_WebBrowser{0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const CLSID CLSID_ShockwaveFlash{
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID CLSID_WindowsMediaPlayer{
    0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

namespace {

struct ProgIdEntry {
    const wchar_t* progId;
    const CLSID* clsid;
};

// Holds addresses of the ids above rather than copies, so filling the table does not depend on
// their values being set first. Both Explorer names lead to one class.
const ProgIdEntry kProgIds[] = {
    {L"Shell.Explorer", &CLSID_WebBrowser},
    {L"Shell.Explorer.2", &CLSID_WebBrowser},
    {L"ShockwaveFlash.ShockwaveFlash", &CLSID_ShockwaveFlash},
    {L"WMPlayer.OCX", &CLSID_WindowsMediaPlayer},
};

// Reads count hex digits starting at from; the caller ensures that they lie within text. At most
// 16 digits fit in value, which may hold a partial number after a failure.
bool ParseHex(const std::wstring& text, std::size_t from, std::size_t count, std::uint64_t& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!std::iswxdigit(static_cast<wint_t>(text[i]))) {
            return false;
        }
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i])));
        // Lower-casing leaves two ranges, and the digits sort before the letters: "1F" gives 1,
        // then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint64_t>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    }
    return true;
}

// Opens an object's page view over the whole of the host window, once.
HRESULT ActivatePageIn(CHtmlView& view, HWND host) {
    if (view.m_hWnd != nullptr) {
        return S_OK;
    }
    RECT client{};
    ::GetClientRect(host, &client);
    if (!view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, client, CWnd::FromHandle(host), 0)) {
        return E_FAIL;
    }
    // The window can exist without an engine behind it, so creating it is not yet success.
    return view.HasBrowser() ? S_OK : E_FAIL;
}

// The WebBrowser control: a page view filling the host window, its events
// handed to the advised receiver.
class CWebBrowserObject final : public IWebBrowser2, private CHtmlView {
public:
    explicit CWebBrowserObject(const CString& engineFolder) { SetEngineFolder(engineFolder); }
    ~CWebBrowserObject() override { Close(); }

    DWORD GetMiscStatus() const override { return OLEMISC_SETCLIENTSITEFIRST; }

    HRESULT InPlaceActivate(HWND host) override { return ActivatePageIn(*this, host); }

    // The view is a child of the host, hence the origin 0, 0. A size given before activation is
    // dropped; ActivatePageIn takes the host's client rectangle instead.
    void SetObjectRects(int width, int height) override {
        if (m_hWnd != nullptr) {
            CWnd::MoveWindow(0, 0, width, height, TRUE);
        }
    }

    // The receiver is dropped first, so an event raised while the window is being destroyed
    // reaches nobody. The destructor comes here again after an explicit Close, so the window may
    // already be gone.
    void Close() override {
        m_pSink = nullptr;
        if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
            CWnd::DestroyWindow();
        }
    }

    // S_OK means only that the request was handed on; a page that fails to load is reported
    // through OnNavigateError.
    HRESULT Navigate(const CString& url) override {
        if (!HasBrowser()) {
            return E_FAIL;
        }
        Navigate2(url);
        return S_OK;
    }
    CString GetLocationURL() const override { return CHtmlView::GetLocationURL(); }
    void GoBack() override { CHtmlView::GoBack(); }
    void GoForward() override { CHtmlView::GoForward(); }
    // Keeps a bare pointer to one receiver: a second call replaces the first and null stops the
    // events. The receiver must stay alive until it is replaced or the object is closed.
    void Advise(IWebBrowserEvents* sink) override { m_pSink = sink; }
    // Stores before firing, so a receiver that reads the property back gets the new value. The
    // event carries the name only, and fires even when the value is unchanged.
    void PutProperty(const CString& name, const CString& value) override {
        m_properties[std::wstring(name.GetString())] = value;
        Fire(DISPID_PROPERTYCHANGE, name);
    }
    // An unknown name gives an empty string, which callers cannot tell from a property set to one.
    CString GetProperty(const CString& name) const override {
        const auto found = m_properties.find(std::wstring(name.GetString()));
        return found != m_properties.end() ? found->second : CString();
    }
    void SetHostFlags(bool showContextMenu, bool showScroll) override {
        SetContextMenuEnabled(showContextMenu);
        SetScrollBarsVisible(showScroll);
    }

private:
    // The arguments live on the stack of the firing method, so a receiver must copy whatever it
    // needs after Invoke returns.
    void Fire(int id, WebBrowserEventArgs& args) {
        if (m_pSink != nullptr) {
            m_pSink->Invoke(id, &args);
        }
    }
    // cancel is passed through as a pointer, so a receiver's answer lands directly in the view's
    // own flag; it is null for events that cannot be cancelled.
    void Fire(int id, const CString& text, BOOL* cancel = nullptr) {
        WebBrowserEventArgs args;
        args.text = text;
        args.cancel = cancel;
        Fire(id, args);
    }
    void OnBeforeNavigate2(LPCTSTR url, DWORD, LPCTSTR, const std::vector<BYTE>&, LPCTSTR,
                           BOOL* cancel) override {
        Fire(DISPID_BEFORENAVIGATE2, url, cancel);
    }
    void OnNavigateComplete2(LPCTSTR url) override { Fire(DISPID_NAVIGATECOMPLETE2, url); }
    void OnDocumentComplete(LPCTSTR url) override { Fire(DISPID_DOCUMENTCOMPLETE, url); }
    void OnTitleChange(LPCTSTR text) override { Fire(DISPID_TITLECHANGE, text); }
    void OnNavigateError(LPCTSTR url, LPCTSTR, DWORD, BOOL* cancel) override {
        Fire(DISPID_NAVIGATEERROR, url, cancel);
    }
    void OnStatusTextChange(LPCTSTR text) override { Fire(DISPID_STATUSTEXTCHANGE, text); }
    void OnProgressChange(long progress, long progressMax) override {
        WebBrowserEventArgs args;
        args.progress = progress;
        args.progressMax = progressMax;
        Fire(DISPID_PROGRESSCHANGE, args);
    }
    void OnDownloadBegin() override { Fire(DISPID_DOWNLOADBEGIN, CString()); }
    void OnDownloadComplete() override { Fire(DISPID_DOWNLOADCOMPLETE, CString()); }
    void OnCommandStateChange(long command, BOOL enable) override {
        WebBrowserEventArgs args;
        args.command = command;
        args.enable = enable;
        Fire(DISPID_COMMANDSTATECHANGE, args);
    }
    // A page's new window opens in this browser unless a receiver cancels
    // it on either of the two events.
    void OnNewWindow3(LPCTSTR url, BOOL* cancel) override {
        *cancel = FALSE;
        // Both events share these arguments and so one cancel flag. text is the address the new
        // window wants, context the address of the page open now.
        WebBrowserEventArgs args;
        args.text = url;
        args.cancel = cancel;
        args.context = CHtmlView::GetLocationURL();
        Fire(DISPID_NEWWINDOW2, args);
        // A receiver that cancelled the first event is not asked a second time.
        if (*cancel == FALSE) {
            Fire(DISPID_NEWWINDOW3, args);
        }
    }
    // Content the engine cannot show is saved unless a receiver cancels.
    void OnFileDownload(LPCTSTR url, BOOL* cancel) override {
        *cancel = FALSE;
        Fire(DISPID_FILEDOWNLOAD, url, cancel);
    }
    void OnQuit() override { Fire(DISPID_ONQUIT, CString()); }

    IWebBrowserEvents* m_pSink = nullptr;
    std::map<std::wstring, CString> m_properties;
};

// The media player: the engine's media page of the address (the engine
// plays media with GStreamer), filling the host window.
class CMediaPlayerObject final : public IMediaPlayer, private CHtmlView {
public:
    explicit CMediaPlayerObject(const CString& engineFolder) { SetEngineFolder(engineFolder); }
    ~CMediaPlayerObject() override { DestroyPlayerWindow(); }

    DWORD GetMiscStatus() const override { return 0; }

    HRESULT InPlaceActivate(HWND host) override { return ActivatePageIn(*this, host); }

    void SetObjectRects(int width, int height) override {
        if (m_hWnd != nullptr) {
            CWnd::MoveWindow(0, 0, width, height, TRUE);
        }
    }

    void Close() override { DestroyPlayerWindow(); }

    // Puts a blank page in place of the media but keeps the window, so a later SetURL can go on
    // using it. GetURL is empty from here on.
    HRESULT CloseMedia() override {
        if (!HasBrowser()) {
            return E_FAIL;
        }
        m_strURL.Empty();
        Navigate2(L"about:blank");
        return S_OK;
    }

    // The address is recorded only once a browser is there, so after E_FAIL GetURL still returns
    // the former one.
    HRESULT SetURL(const CString& url) override {
        if (!HasBrowser()) {
            return E_FAIL;
        }
        m_strURL = url;
        Navigate2(url);
        return S_OK;
    }
    CString GetURL() const override { return m_strURL; }

    // Only "invisible", in any letter case, hides the window; another mode such as "full" shows
    // it. Without a window the mode is refused and not remembered for later.
    HRESULT SetUiMode(const CString& mode) override {
        if (m_hWnd == nullptr) {
            return E_FAIL;
        }
        m_bVisible = mode.CompareNoCase(L"invisible") != 0;
        CWnd::ShowWindow(m_bVisible ? SW_SHOW : SW_HIDE);
        return S_OK;
    }
    // m_bVisible starts out true, so the window test is what makes this false before activation.
    bool IsPlayerVisible() const override { return m_hWnd != nullptr && m_bVisible; }

private:
    // Shared by Close and the destructor, so it must cope with a window that has already been
    // destroyed.
    void DestroyPlayerWindow() {
        if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
            CWnd::DestroyWindow();
        }
    }

    CString m_strURL;
    bool m_bVisible = true;
};

}  // namespace

// Accepts only the braced form of 38 characters. The result is set to GUID_NULL before parsing and
// overwritten only once every group has been read, so a malformed string never leaves half an id
// behind.
HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid) {
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    *clsid = GUID_NULL;
    // A null text becomes an empty string and then fails the length test below.
    const std::wstring value = text != nullptr ? text : L"";
    // {8-4-4-4-12}
    if (value.size() != 38 || value[0] != L'{' || value[37] != L'}' || value[9] != L'-' ||
        value[14] != L'-' || value[19] != L'-' || value[24] != L'-') {
        return CO_E_CLASSSTRING;
    }
    std::uint64_t part = 0;
    CLSID parsed;
    if (!ParseHex(value, 1, 8, part)) {
        return CO_E_CLASSSTRING;
    }
    parsed.Data1 = static_cast<std::uint32_t>(part);
    if (!ParseHex(value, 10, 4, part)) {
        return CO_E_CLASSSTRING;
    }
    parsed.Data2 = static_cast<std::uint16_t>(part);
    if (!ParseHex(value, 15, 4, part)) {
        return CO_E_CLASSSTRING;
    }
    parsed.Data3 = static_cast<std::uint16_t>(part);
    // Offsets of the last eight bytes; the jump from 22 to 25 skips the hyphen at 24. In
    // {6BF52A52-394A-11D3-B153-00C04F79FAA6} offset 20 reads B1, 22 reads 53 and 25 reads 00.
    const std::size_t bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ParseHex(value, bytes[i], 2, part)) {
            return CO_E_CLASSSTRING;
        }
        parsed.Data4[i] = static_cast<std::uint8_t>(part);
    }
    *clsid = parsed;
    return S_OK;
}

// Compares without regard to case. A null or unknown name leaves GUID_NULL in the result and
// returns CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCWSTR progId, CLSID* clsid) {
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    *clsid = GUID_NULL;
    const CString name = progId != nullptr ? progId : L"";
    for (const ProgIdEntry& entry : kProgIds) {
        if (name.CompareNoCase(entry.progId) == 0) {
            *clsid = *entry.clsid;
            return S_OK;
        }
    }
    return CO_E_CLASSSTRING;
}

CString StringFromCLSID(const CLSID& clsid) {
    CString text;
    // The zero-padded groups always add up to 38 characters, the form CLSIDFromString accepts, so
    // an id survives the trip through text and back.
    text.Format(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", clsid.Data1, clsid.Data2, clsid.Data3,
                clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4],
                clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
    return text;
}

// Only constructs the object; its window waits for InPlaceActivate. The reset comes first, so an
// object the caller still held is destroyed, and the pointer is null when the class is unknown.
HRESULT CoCreateInstance(const CLSID& clsid, const CString& engineFolder,
                         std::unique_ptr<IActiveXObject>& object) {
    object.reset();
    if (clsid == CLSID_WebBrowser) {
        object = std::make_unique<CWebBrowserObject>(engineFolder);
        return S_OK;
    }
    if (clsid == CLSID_WindowsMediaPlayer) {
        object = std::make_unique<CMediaPlayerObject>(engineFolder);
        return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
}
