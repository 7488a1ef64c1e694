/*
 * Shows a windowless rich edit inside a panel control. Attributes are gathered in fields, and Load
 * then builds the text host from them once, so the order is attributes first, host second. From
 * then on text, keys, focus and drawing pass through the host to its ITextServices, which has no
 * window of its own and must be told of each by a call. Image state and control state pick the
 * frames to draw; mouse, focus and disabling change them through ChangeStates. Methods that reach
 * for the host first check m_pTwh, which stays null until the host was created.
 */
#include "ui/controls/DuiRichEdit.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/file/FileSystem.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiEdit.h"
#include "ui/controls/EditFrames.h"
#include "ui/controls/TxtWinHost.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiClipScope.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiInputMethod.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiRichEdit> g_richEditSlot(DuiControlTable::Builtin);

// The file is UTF-16 text of the length read; no terminator is assumed. Only
// the start that the limit can keep is decoded, so that a large file costs
// each control its limit rather than the whole text. A character takes at
// most two units and stays at least one once breaks become "\r\n": past the
// limit by one character, the insertion cuts (and reports the cut) as it does
// for the whole text, and past three it is never taken for a keystroke.
std::wstring FileTextKept(const std::vector<BYTE>& bytes, std::size_t limit) {
    // With a limit of 100 this gives 101 characters, so at most 404 bytes, or 202 UTF-16 units,
    // are decoded. The floor of 2 keeps three characters even for a limit of 0 or 1.
    const std::size_t characters = std::max<std::size_t>(limit, 2) + 1;
    const std::size_t length = std::min(bytes.size(), characters * 4);
    return platform::FromUtf16LeBytes(bytes.data(), length);
}

// Copies one cell of a horizontal strip unscaled, since source and target have the same size. No
// image or an empty cell size draws nothing, so callers need not test for a strip that was not
// set.
void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, SIZE frame, int count, int state,
                    int x, int y) {
    if (image == nullptr || frame.cx <= 0 || frame.cy <= 0) {
        return;
    }
    graphics.DrawImage(image, Gdiplus::Rect(x, y, frame.cx, frame.cy), FrameOf(state, count) * frame.cx, 0,
                       frame.cx, frame.cy, Gdiplus::UnitPixel);
}

// The character a key gives in the active keyboard layout, the way the rich
// edit derives it from the key code; 0 with the answer in `answer` when none.
wchar_t CharacterOfKey(UINT key, bool shift, const BYTE* keyState, LRESULT& answer) {
    // The answer matters to the caller only when 0 is returned: 1 says the key was an editing key
    // and is taken, 0 that it is left to others.
    answer = 1;
    // The numeric keypad types what its keys show.
    if (key >= static_cast<UINT>(VK_NUMPAD0) && key <= static_cast<UINT>(VK_NUMPAD0) + 9) {
        return static_cast<wchar_t>(L'0' + (key - VK_NUMPAD0));
    }
    // These keys type a fixed character whatever the layout, so the decimal key gives a full stop
    // even where the layout would show a comma.
    switch (key) {
        case VK_MULTIPLY:
            return L'*';
        case VK_ADD:
            return L'+';
        case VK_SUBTRACT:
            return L'-';
        case VK_DECIMAL:
            return L'.';
        case VK_DIVIDE:
            return L'/';
        default:
            break;
    }
    // Below "0" only the space bar types; the rest are editing keys.
    if (key < '0' && key != VK_SPACE) {
        return 0;
    }
    // Works on a copy, because the Shift, Caps Lock and Ctrl entries are adjusted below and the
    // caller's snapshot must stay as it was.
    BYTE state[256];
    std::copy_n(keyState, 256, state);
    if (shift) {
        state[VK_SHIFT] |= 0x80;
    }
    if (state[VK_CAPITAL] != 0) {
        state[VK_CAPITAL] |= 0x01;  // held counts as on
    }
    // Ctrl alone leaves the key its own character; with Alt it is AltGr.
    if (!(state[VK_MENU] & 0x80)) {
        state[VK_CONTROL] = 0;
    }
    wchar_t text[4] = {};
    // Only a result of exactly one character counts. A dead key gives a negative result and a
    // ligature more than one, and both end as no character. Control codes below 0x20 and 0x7F are
    // refused too, since they are not text to insert.
    if (ToUnicode(key, 0, state, text, 4, 0) == 1 && text[0] >= 0x20 && text[0] != 0x7F) {
        return text[0];
    }
    // Keys past the letters and digits without a character are not ours.
    if (key >= 129) {
        answer = 0;
    }
    return 0;
}

}  // namespace

CDuiRichEdit::CDuiRichEdit(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {
    m_bTabStop = TRUE;
    // The states used below run from 0 to 3: plain, under the mouse, active and disabled, one
    // picture for each.
    m_nImagePicCount = 4;
}

// The services are deactivated while the host still exists, since they call back into it; only
// then is the reference given up. Both strip images belong to this control.
CDuiRichEdit::~CDuiRichEdit() {
    if (m_pTwh != nullptr) {
        if (ITextServices* services = m_pTwh->GetTextServices()) {
            services->OnTxInPlaceDeactivate();
        }
        m_pTwh->Release();
        m_pTwh = nullptr;
    }
    delete m_pLeftImage;
    delete m_pSmallImage;
}

BOOL CDuiRichEdit::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    return (name == L"richedit" || name == L"div" || name == L"controlfont" || name == L"control") ? TRUE
                                                                                                   : FALSE;
}

HRESULT CDuiRichEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The panel has the first say: a name it accepts never reaches the tests below. Names known
    // here answer 1, which also counts as success because callers test for a value of at least 0.
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    struct Flag {
        const wchar_t* name;
        BOOL CDuiRichEdit::*field;
    };
    static const Flag flags[] = {
        {L"password", &CDuiRichEdit::m_bPassword},
        {L"multiline", &CDuiRichEdit::m_bMultiLine},
        {L"wantreturn", &CDuiRichEdit::m_bWantReturn},
        {L"wantctrlreturn", &CDuiRichEdit::m_bWantCtrlReturn},
        {L"hscrollbar", &CDuiRichEdit::m_bHScrollBar},
        {L"vscrollbar", &CDuiRichEdit::m_bVScrollBar},
        {L"autohscroll", &CDuiRichEdit::m_bAutoHScroll},
        {L"autovscroll", &CDuiRichEdit::m_bAutoVScroll},
        {L"readonly", &CDuiRichEdit::m_bReadOnly},
        {L"number", &CDuiRichEdit::m_bNumber},
        {L"rich", &CDuiRichEdit::m_bRich},
        {L"wordwrap", &CDuiRichEdit::m_bWordWrap},
    };
    for (const Flag& flag : flags) {
        if (name == flag.name) {
            // Only the field is stored. StyleBits and CreateTextHost read most of these when the
            // host is built, while the two Return flags are looked up at each key press and so
            // take effect at once.
            this->*flag.field = ParseBoolValue(value) ? TRUE : FALSE;
            return 1;
        }
    }
    if (name == L"file") {
        CString file = value;
        DuiSystem::Instance()->ParseDuiString(file);
        m_strFile = file;
        return 1;
    }
    if (name == L"maxchar") {
        // Below 1 no limit of its own; above 2^24 (far more than a person
        // types or an edit shows) held there rather than wrapped.
        m_nMaxChar = ParseLayoutCount(name, value, -1, kLayoutNumberBound);
        return 1;
    }
    if (name == L"startchar") {
        // Kept until CreateTextHost selects the range, after the text is in place.
        m_nStartChar = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"endchar") {
        m_nEndChar = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, 0xFF000000);
        return 1;
    }
    if (name == L"left-image") {
        return SetLeftImage(value, loading);
    }
    if (name == L"small-image") {
        return SetSmallImage(value, loading);
    }
    return E_FAIL;
}

HRESULT CDuiRichEdit::SetLeftImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(LoadEditStripImage(value, loading, m_nImageEcm, false, m_pLeftImage, m_sizeLeftImage,
                                            m_nLeftImageCount),
                         loading);
}

HRESULT CDuiRichEdit::SetSmallImage(const CString& value, BOOL loading) {
    const HRESULT hr = LoadEditStripImage(value, loading, m_nImageEcm, false, m_pSmallImage, m_sizeSmallImage,
                                          m_nSmallImageCount);
    // A failed load leaves the flag as it was. SmallImageRect needs both the flag and the image
    // before it answers a real area.
    if (hr >= 0) {
        m_bIsSmallImage = true;
    }
    return MarkAfterLoad(hr, loading);
}

COLORREF CDuiRichEdit::GetTextColorRef() {
    // The colour is held as ARGB while COLORREF keeps red in the lowest byte, so the parts are
    // taken out one by one and alpha is dropped: 0xFF336699 becomes RGB(0x33, 0x66, 0x99), which
    // is 0x00996633.
    const DWORD argb = m_clrText.GetColor();
    return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

int CDuiRichEdit::Load(DuiXmlNode element) {
    const int result = CDuiPanel::Load(element);
    // Comes after the panel's own load, because the host is built once from the fields and a style
    // flag set later would not reach it.
    OnInit();
    return result;
}

int CDuiRichEdit::OnInit() {
    // May run again: once a host exists, creation returns at once and only the text area is handed
    // over anew.
    CreateTextHost();
    if (m_pTwh != nullptr) {
        m_pTwh->SetClientRect(m_rcText);
    }
    return 1;
}

DWORD CDuiRichEdit::StyleBits() const {
    DWORD style = m_dwStyle;
    if (m_bVScrollBar) {
        style |= WS_VSCROLL | ES_DISABLENOSCROLL;
    }
    if (m_bHScrollBar) {
        style |= WS_HSCROLL | ES_DISABLENOSCROLL;
    }
    style |= m_bAutoVScroll ? ES_AUTOVSCROLL : 0;
    style |= m_bAutoHScroll ? ES_AUTOHSCROLL : 0;
    // The flag can only take the multiline bit away; the bit itself has to come from m_dwStyle.
    if (!m_bMultiLine) {
        style &= ~ES_MULTILINE;
    }
    style |= m_bReadOnly ? ES_READONLY : 0;
    style |= m_bPassword ? ES_PASSWORD : 0;
    // Both alignment bits are cleared first, so an alignment other than the two tested below ends
    // up left aligned, whatever m_dwStyle held.
    style &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT);
    if (m_uAlignment == 0x4000) {
        style |= ES_CENTER;
    } else if (m_uAlignment == 0x8000) {
        style |= ES_RIGHT;
    }
    return style;
}

// Builds the host, then sets each property in two steps: first the value in the host, then
// OnTxPropertyBitsChange. The services fetch the value from the host during that call, so the
// reverse order would leave them with the old one.
void CDuiRichEdit::CreateTextHost() {
    if (m_bInited) {
        return;
    }
    // 1-2.
    auto* host = new CTxtWinHost();
    // On failure m_pTwh stays null and m_bInited false, so a later OnInit tries again and the
    // other methods act as if there were no text.
    if (!host->Init(this, StyleBits(), m_rc, m_strTitle.GetString())) {
        delete host;
        return;
    }
    m_pTwh = host;
    ITextServices* services = host->GetTextServices();
    // 5.
    host->SetTransparent(true);
    services->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
    LRESULT options = 0;
    services->TxSendMessage(EM_GETLANGOPTIONS, 0, 0, &options);
    // The current options are read first so that the bits not named here survive.
    options = (options | IMF_AUTOKEYBOARD | IMF_DUALFONT) & ~IMF_AUTOFONT;
    services->TxSendMessage(EM_SETLANGOPTIONS, 0, options, nullptr);
    // The host must already say it is active when the services activate, as they may call back
    // during the activation; a refusal takes it back.
    host->SetInPlaceActive(true);
    if (services->OnTxInPlaceActivate(&m_rcText) != S_OK) {
        host->SetInPlaceActive(false);
    }
    host->SetRichText(m_bRich != FALSE);
    services->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, m_bRich ? TXTBIT_RICHTEXT : 0);
    // Wrapping is off only when "wordwrap" is off and a horizontal scroll style is set. With
    // "wordwrap" and both horizontal attributes off, and no such bit in m_dwStyle, lines still
    // wrap, as the text could not be scrolled sideways.
    host->SetWordWrap(m_bWordWrap != FALSE || (StyleBits() & (WS_HSCROLL | ES_AUTOHSCROLL)) == 0);
    services->OnTxPropertyBitsChange(TXTBIT_WORDWRAP, TXTBIT_WORDWRAP);
    host->CharFormat().crTextColor = GetTextColorRef();
    services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    // Without a limit of its own the control takes 0x7FFF, that is 32767 characters. This has to
    // precede LoadTextFile, which asks the services for the limit to decide how much of the file
    // to decode.
    host->SetMaxLength(m_nMaxChar < 1 ? 0x7FFF : m_nMaxChar);
    services->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
    // 7-8.
    LoadTextFile();
    // Selected last, because replacing the text would move the selection; the positions count in
    // the final text.
    CHARRANGE range;
    range.cpMin = m_nStartChar;
    range.cpMax = m_nEndChar;
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
    m_bInited = true;
}

void CDuiRichEdit::LoadTextFile() {
    if (m_strFile.IsEmpty()) {
        return;
    }
    // A path relative to the program's folder wins over the same text taken as it stands. If
    // neither exists, the text given to the host at Init, the title, remains.
    CString path = DuiSystem::GetExePath() + m_strFile;
    if (!PathFileExistsW(path.GetString())) {
        path = m_strFile;
        if (!PathFileExistsW(path.GetString())) {
            return;
        }
    }
    ITextServices* services = m_pTwh->GetTextServices();
    CHARRANGE none;
    none.cpMin = -1;
    none.cpMax = -1;
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none), nullptr);
    services->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L""), nullptr);
    if (!DuiSystem::Instance()->LoadFileData(path, m_pFileData)) {
        return;
    }
    LRESULT limit = 0;
    services->TxSendMessage(EM_GETLIMITTEXT, 0, 0, &limit);
    const std::wstring text = FileTextKept(*m_pFileData, static_cast<std::size_t>(limit));
    CHARRANGE all;
    // 0 to -1 selects the whole text, so the file replaces the title instead of being added to it.
    // The text is passed as a terminated string, so a zero character in the file ends it there.
    all.cpMin = 0;
    all.cpMax = -1;
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), nullptr);
    services->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()), nullptr);
}

CString CDuiRichEdit::GetText() const {
    if (m_pTwh == nullptr) {
        return CString();
    }
    wchar_t* text = nullptr;
    if (m_pTwh->GetTextServices()->TxGetText(&text) != S_OK || text == nullptr) {
        return CString();
    }
    CString result(text);
    delete[] text;
    return result;
}

HRESULT CDuiRichEdit::SendTextMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (m_pTwh == nullptr) {
        return S_FALSE;
    }
    ITextServices* services = m_pTwh->GetTextServices();
    // Return is turned into a character here, so that the two attributes decide about it. With
    // "wantreturn" on and "wantctrlreturn" off, Return breaks the line and Ctrl+Return is
    // swallowed; with "wantreturn" off both are. A swallowed key still answers S_OK, with a result
    // of 0.
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (!m_bWantReturn || (control && !m_bWantCtrlReturn)) {
            if (result != nullptr) {
                *result = 0;
            }
            return S_OK;
        }
        return services->TxSendMessage(WM_CHAR, VK_RETURN, lParam, result);
    }
    return services->TxSendMessage(message, wParam, lParam, result);
}

void CDuiRichEdit::OnTxNotify(DWORD code, void* data) {
    // Only codes whose data begins with an NMHDR may pass, since the header is written to below.
    // Codes under EN_MSGFILTER, such as EN_CHANGE, end here.
    if (code < EN_MSGFILTER || code > EN_DRAGDROPDONE || code == EN_REQUESTRESIZE || code == EN_CORRECTTEXT ||
        code == EN_IMECHANGE || data == nullptr) {
        return;
    }
    auto* header = static_cast<NMHDR*>(data);
    // The services have no window, so the notification is given the host window's handle and id,
    // as if that window were the sender.
    header->hwndFrom = m_hWnd;
    header->idFrom = static_cast<UINT_PTR>(::GetWindowLongPtrW(m_hWnd, GWLP_ID));
    header->code = code;
    ::SendMessageW(m_hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(data));
}

void CDuiRichEdit::SetTitleText(const CString& title) {
    // Stored even without a host, because CreateTextHost passes the title to Init; a title set
    // before loading is thus not lost.
    m_strTitle = title;
    if (m_pTwh == nullptr) {
        return;
    }
    CHARRANGE all;
    all.cpMin = 0;
    all.cpMax = -1;
    ITextServices* services = m_pTwh->GetTextServices();
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), nullptr);
    services->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(title.GetString()), nullptr);
}

void CDuiRichEdit::SetControlRect(int left, int top, int right, int bottom) {
    CDuiPanel::SetControlRect(left, top, right, bottom);
    // The text keeps clear of both images. For a control at 0, 0, 200, 30 with a left image 16
    // wide and a small image 20 wide, the text area is 22, 4, 177, 26, while the small image is
    // drawn from 178 to 198.
    m_rcText = RECT{left + m_sizeLeftImage.cx + 6, top + 4, right - m_sizeSmallImage.cx - 3, bottom - 4};
    if (m_pTwh != nullptr) {
        m_pTwh->SetClientRect(m_rcText);
    }
}

bool CDuiRichEdit::ChangeStates(int imageState, int controlState) {
    // Compared before the fields are overwritten; callers repaint only when this answers true,
    // which keeps mouse moves over an unchanged control from redrawing it.
    const bool changed = imageState != m_enImageState || controlState != m_enControlState;
    m_enImageState = imageState;
    m_enControlState = controlState;
    return changed;
}

BOOL CDuiRichEdit::RepaintOnStateChange(int imageState, int controlState) {
    if (!ChangeStates(imageState, controlState)) {
        return FALSE;
    }
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiRichEdit::SetDisable(BOOL disable) {
    if (disable == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disable;
    // Enabling returns to the active look if the control was active before, else to the plain one.
    const int state = disable ? 3 : (m_bIsActive ? 2 : 0);
    ChangeStates(state, state);
    InvalidateRect(&m_rc, FALSE);
    if (m_pTwh != nullptr) {
        // This is the host's own format, changed in place; the services notice it only through the
        // property change sent below.
        CHARFORMAT2W& format = m_pTwh->CharFormat();
        format.dwMask |= CFM_COLOR | CFM_DISABLED;
        format.dwEffects |= CFE_AUTOCOLOR;
        if (disable) {
            format.dwEffects |= CFE_DISABLED;
        } else {
            format.dwEffects &= ~CFE_DISABLED;
        }
        m_pTwh->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    }
}

BOOL CDuiRichEdit::SetControlFocus(BOOL focus) {
    CDuiPanel::SetControlFocus(focus);
    m_bIsActive = focus != FALSE;
    const bool changed = ChangeStates(focus ? 2 : 0, focus ? 2 : 0);
    if (m_pTwh != nullptr) {
        ITextServices* services = m_pTwh->GetTextServices();
        // Activation is repeated on both gaining and losing focus, with the present text area,
        // before the focus message is sent. The message is sent by hand because no window delivers
        // it to the services.
        m_pTwh->SetInPlaceActive(true);
        if (services->OnTxInPlaceActivate(&m_rcText) != S_OK) {
            m_pTwh->SetInPlaceActive(false);
        }
        services->TxSendMessage(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, nullptr);
    }
    if (changed) {
        InvalidateRect(&m_rc, FALSE);
        return TRUE;
    }
    return FALSE;
}

CRect CDuiRichEdit::SmallImageRect() const {
    if (!m_bIsSmallImage || m_pSmallImage == nullptr) {
        return CRect(0, 0, 0, 0);
    }
    // Centred in height and 2 pixels from the right edge, the same place DrawControl uses, so hits
    // match what is seen. An image 20 high in a control 30 high starts 5 below the top.
    const int top = m_rc.top + (m_rc.bottom - m_rc.top - m_sizeSmallImage.cy) / 2;
    return CRect(m_rc.right - m_sizeSmallImage.cx - 2, top, m_rc.right - 2, top + m_sizeSmallImage.cy);
}

BOOL CDuiRichEdit::HitTestRightImage(CPoint point) {
    if (m_enImageState == 2) {
        return FALSE;
    }
    const bool on = SmallImageRect().PtInRect(point) != FALSE;
    // Tells whether the point calls for a different image state, not merely whether it is on the
    // image: from state 0 it is true on the image, from the others true off it. The active state 2
    // does not follow the mouse.
    return (m_enImageState == 0 ? on : !on) ? TRUE : FALSE;
}

BOOL CDuiRichEdit::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    int imageState = m_enImageState;
    int controlState = m_enControlState;
    if (CRect(m_rc).PtInRect(point)) {
        controlState = 1;
        // An active image keeps state 2 wherever the mouse goes. When the mouse leaves such a
        // control, the control state is kept as well.
        if (m_enImageState != 2) {
            imageState = SmallImageRect().PtInRect(point) ? 1 : 0;
        }
    } else if (m_enImageState != 2) {
        imageState = 0;
        controlState = 0;
    }
    return RepaintOnStateChange(imageState, controlState);
}

BOOL CDuiRichEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    int imageState = m_enImageState;
    int controlState = m_enControlState;
    if (CRect(m_rc).PtInRect(point)) {
        if (m_bIsSmallImage && SmallImageRect().PtInRect(point)) {
            m_bDown = true;
            // Each press on the small image switches between active and not, as for a button that
            // opens and closes something. In MSG_EDIT_MOUSE the first value is 1 for the image and
            // 2 for the rest of the control, the second 1 for a press and 2 for a release.
            m_bIsActive = !m_bIsActive;
            imageState = m_bIsActive ? 2 : 1;
            SendMessage(MSG_EDIT_MOUSE, 1, 1);
        } else {
            // A press beside the image ends the active state, but the image goes to 1, not to 0;
            // the release then sets it to 0.
            if (m_bIsActive) {
                m_bIsActive = false;
                imageState = 1;
            }
            SendMessage(MSG_EDIT_MOUSE, 2, 1);
        }
    } else {
        imageState = 0;
        controlState = 0;
    }
    return RepaintOnStateChange(imageState, controlState);
}

BOOL CDuiRichEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    int imageState = m_enImageState;
    int controlState = m_enControlState;
    if (CRect(m_rc).PtInRect(point)) {
        controlState = 1;
        if (m_bIsSmallImage && SmallImageRect().PtInRect(point)) {
            imageState = m_bIsActive ? 2 : 1;
            SendMessage(MSG_EDIT_MOUSE, 1, 2);
        } else {
            imageState = m_bIsActive ? 2 : 0;
            SendMessage(MSG_EDIT_MOUSE, 2, 2);
        }
    } else if (!m_bIsActive) {
        imageState = 0;
        controlState = 0;
    }
    m_bDown = false;
    return RepaintOnStateChange(imageState, controlState);
}

BOOL CDuiRichEdit::OnControlKeyDown(UINT key, UINT, UINT flags) {
    if (!IsFocusControl()) {
        return FALSE;
    }
    // 1. The keys held with this one, before later keys come in.
    BYTE keyState[256];
    GetKeyboardState(keyState);
    // The Shift key's own press counts as shifted, even if the snapshot does not show it yet.
    const bool shift = (keyState[VK_SHIFT] & 0x80) != 0 || key == VK_SHIFT;
    // 2. A simplified-Chinese input method takes the function keys and the
    // keys past the letters itself.
    if (DuiPrcInputMethodTakesKey(key)) {
        return FALSE;
    }
    // 3: function keys.
    if (key >= 112 && key <= 127) {
        // The services get the key, yet the answer is FALSE, so the caller may still use it for
        // something else.
        SendTextMessage(WM_KEYDOWN, key, flags, nullptr);
        if (key == 116 && m_hWnd != nullptr) {
            // The flag makes OnControlTextInput refuse this message when it comes back to the
            // control; without it, code 116 would be typed as the letter "t". The send is
            // synchronous, so the flag covers the whole round trip.
            m_bForwardingKey = true;
            ::SendMessageW(m_hWnd, WM_CHAR, key, 0);
            m_bForwardingKey = false;
        }
        return FALSE;
    }
    // 4-5.
    SendTextMessage(WM_KEYDOWN, key, flags, nullptr);
    // The character is worked out and sent below, so the WM_CHAR already queued for this key has
    // to go, or the letter would appear twice.
    DropKeyTranslation();
    LRESULT answer = 1;
    const wchar_t character = CharacterOfKey(key, shift, keyState, answer);
    if (character == 0) {
        return static_cast<BOOL>(answer);
    }
    SendTextMessage(WM_CHAR, character, flags, nullptr);
    return TRUE;
}

void CDuiRichEdit::DropKeyTranslation() {
    // The translation is queued first, ahead of everything else.
    MSG next;
    // The first look takes nothing off the queue. If another message is ahead, there is no
    // translation of this key, and a WM_CHAR further back must stay.
    if (m_hWnd != nullptr && ::PeekMessageW(&next, m_hWnd, 0, 0, PM_NOREMOVE) && next.message == WM_CHAR) {
        ::PeekMessageW(&next, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE);
    }
}

BOOL CDuiRichEdit::OnControlTextInput(UINT message, WPARAM wParam, LPARAM lParam) {
    // Takes text that does not come from a key press handled above, such as input method results.
    // FALSE means the message was not used.
    if (m_pTwh == nullptr || m_bIsDisable || m_bForwardingKey || !IsFocusControl()) {
        return FALSE;
    }
    if (message == WM_CHAR) {
        // Control characters come from keys, which arrive as key presses.
        const auto character = static_cast<wchar_t>(wParam);
        if (character < 0x20 || character == 0x7F) {
            return FALSE;
        }
    }
    SendTextMessage(message, wParam, lParam, nullptr);
    return TRUE;
}

void CDuiRichEdit::DrawControl(CDC& dc, CRect rcUpdate) {
    const int height = m_rc.bottom - m_rc.top;
    // A rich edit narrower or lower than its frame's corners or its images
    // would draw them past its own edges, as an edit would.
    const CDuiClipScope within(dc, m_rc);
    {
        // The inner block ends the GDI+ object before the services draw with plain GDI on the same
        // device context; the two must not use it at the same time.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        if (m_pImage != nullptr && m_sizeImage.cx > 0) {
            // The pictures lie side by side, so frame 2 of cells 30 wide starts at 60.
            const int frame = FrameOf(m_enControlState, m_nImagePicCount);
            DrawImageNineGrid(graphics, m_pImage, m_rc, frame * m_sizeImage.cx, 0, m_sizeImage.cx,
                              m_sizeImage.cy, 4);
        }
        DrawStripFrame(graphics, m_pLeftImage, m_sizeLeftImage, m_nLeftImageCount, m_enImageState,
                       m_rc.left + 2, m_rc.top + (height - m_sizeLeftImage.cy) / 2);
        DrawStripFrame(graphics, m_pSmallImage, m_sizeSmallImage, m_nSmallImageCount, m_enImageState,
                       m_rc.right - m_sizeSmallImage.cx - 2, m_rc.top + (height - m_sizeSmallImage.cy) / 2);
    }
    CRect meets;
    // The text goes last, over the frame and images, and is skipped when the update area misses
    // the control. The host was set transparent, so the frame shows behind the letters.
    if (m_pTwh != nullptr && meets.IntersectRect(&rcUpdate, &m_rc)) {
        RECT client;
        m_pTwh->TxGetClientRect(&client);
        m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, dc.GetSafeHdc(), &client, &rcUpdate,
                                          TXTVIEW_ACTIVE);
    }
}
