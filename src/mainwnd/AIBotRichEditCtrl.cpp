/*
 * Hosts a native rich edit window inside a toolkit control and shows it by printing it into the
 * control's own picture. SetAttribute only stores the font key and colour tokens; OnInit turns
 * them into m_charFormat and the window, so they have to be set before it runs. From then on
 * SetText, GetText and DrawControl work on that window and do nothing, or give an empty text,
 * while it is missing. The blink goes through SetText as well, so the timer and outside callers
 * change the same text.
 */
#include "mainwnd/AIBotRichEditCtrl.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "core/centres/ParamCenter.h"
#include "core/color/Color.h"
#include "core/color/ColorRef.h"
#include "mainwnd/DuiRichEditCtrl.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace {

DuiControlRegistration<CAIBotRichEditCtrl> g_richEditSlot(DuiControlTable::Application);

constexpr DWORD kRichEditStyle = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
constexpr LONG kTwipsPerPixel = 15;
constexpr wchar_t kBlinkMark[] = L"●";
constexpr DWORD kOpaqueBlack = 0xFF000000u;

// The rich edit takes a COLORREF, whose bytes run 0x00BBGGRR, while kOpaqueBlack is written with
// its alpha in the top byte. The value therefore goes through ToColorRef and is not simply cast.
COLORREF GdiColourOf(const CString& token) {
    CColorRef colour = ParseColor(token, kOpaqueBlack).ToColorRef();
    return static_cast<COLORREF>(colour.GetColor());
}

}  // namespace

// Looks up the default key at once, so that m_fontInfo goes with m_strFontKey even if the layout
// names no font.
CAIBotRichEditCtrl::CAIBotRichEditCtrl(HWND hWnd, CDuiObject* parent) : CDuiNativeWnd(hWnd, parent) {
    DuiSystem::Instance()->GetFontInfo(m_strFontKey, m_fontInfo);
}

CAIBotRichEditCtrl::~CAIBotRichEditCtrl() {
    // The host part ends the window and deletes its object.
    m_pRichEdit = nullptr;
}

BOOL CAIBotRichEditCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"richeditctrl") {
        return TRUE;
    }
    return CDuiNativeWnd::IsClassName(className);
}

HRESULT CAIBotRichEditCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base gets every attribute first; the names below are reached only when it answers
    // E_FAIL. Accepted values give 1 while loading and 0 afterwards.
    const HRESULT hr = CDuiNativeWnd::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    const HRESULT accepted = loading ? 1 : 0;
    if (name == L"font") {
        // Looked up into a local, so that the key and its font data are replaced together or not
        // at all.
        DuiFontInfo info;
        if (value.IsEmpty() || !DuiSystem::Instance()->GetFontInfo(value, info)) {
            return E_FAIL;  // the font so far stays
        }
        m_strFontKey = value;
        m_fontInfo = info;
        return accepted;
    }
    // Only the token's text is kept here. It is parsed in PrepareCharFormat and OnInit, so a token
    // that names no colour is still accepted at this point.
    if (name == L"crtext" || name == L"crback") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        (name == L"crtext" ? m_strTextToken : m_strBackToken) = value;
        return accepted;
    }
    return E_FAIL;
}

// ---- Creation --------------------------------------------------------------------

void CAIBotRichEditCtrl::PrepareCharFormat() {
    m_charFormat = CHARFORMAT2W{};
    // The mask says which fields count. CFM_BOLD together with dwEffects 0 switches bold off;
    // without that bit the text would keep whatever weight it had.
    m_charFormat.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD;
    m_charFormat.dwEffects = 0;
    m_charFormat.crTextColor = GdiColourOf(m_strTextToken);
    DuiSystem::Instance()->GetFontInfo(m_strFontKey, m_fontInfo);
    // wcsncpy adds no terminator when the name fills all 31 characters, hence the NUL written
    // after it.
    std::wcsncpy(m_charFormat.szFaceName, m_fontInfo.strFont.GetString(), LF_FACESIZE - 1);
    m_charFormat.szFaceName[LF_FACESIZE - 1] = L'\0';
    // A pixel is 1440 / 96 = 15 twips at 96 dpi: a size of 14 gives 210 twips, or 10.5 points.
    m_charFormat.yHeight = m_fontInfo.nSize * kTwipsPerPixel;
}

int CAIBotRichEditCtrl::OnInit() {
    // Has to come first: it also refreshes m_fontInfo, whose size gives the window its starting
    // height.
    PrepareCharFormat();
    auto richEdit = std::make_unique<CDuiRichEditCtrl>(this);
    const RECT rect{0, 0, m_nWidth, m_fontInfo.nSize};
    if (!richEdit->Create(kRichEditStyle, rect, GetParentDialogWnd(), GetID())) {
        return 1;
    }
    // Added to the mask already there, so other notifications stay on. With this bit the window
    // reports when its content needs another height.
    richEdit->SetEventMask(richEdit->GetEventMask() | ENM_REQUESTRESIZE);
    richEdit->SetBackgroundColor(FALSE, GdiColourOf(m_strBackToken));
    CDuiRichEditCtrl* window = richEdit.get();
    // The unique_ptr gives up the window only once the host has accepted it. If the host refuses,
    // the window is deleted on return and m_pRichEdit stays null.
    if (SetNativeWnd(richEdit.get())) {
        richEdit.release();  // the host owns it now
        m_pRichEdit = window;
    }
    return 1;
}

bool CAIBotRichEditCtrl::IsWindowAlive() const {
    // Both tests are needed: the object can still exist after its window handle has been
    // destroyed.
    return m_pRichEdit != nullptr && ::IsWindow(m_pRichEdit->GetSafeHwnd());
}

// ---- Text and height ---------------------------------------------------------------

void CAIBotRichEditCtrl::SetText(const CString& text) {
    if (!IsWindowAlive()) {
        return;
    }
    // The order matters: select everything, give the selection the box's format, then replace it,
    // so that the new text takes that format. FALSE keeps the change out of the undo list.
    m_pRichEdit->SetSel(0, -1);
    m_pRichEdit->SetSelectionCharFormat(m_charFormat);
    m_pRichEdit->ReplaceSel(text.GetString(), FALSE);
    // The box paints the rich edit's picture: the old one is stale.
    UpdateControl(TRUE);
}

CString CAIBotRichEditCtrl::GetText() const {
    CString text;
    if (IsWindowAlive()) {
        m_pRichEdit->GetWindowText(text);
    }
    return text;
}

int CAIBotRichEditCtrl::GetLineHeight() const {
    // Uses the face name from m_charFormat, so PrepareCharFormat must have run. The measured
    // height is raised by a fifth and rounded down: 19 pixels give 22.8, so 22.
    const Gdiplus::Font font(m_charFormat.szFaceName, static_cast<Gdiplus::REAL>(m_fontInfo.nSize),
                             m_fontInfo.nStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap |
                                 Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    SIZE size{0, 0};
    MeasureStringPath(size, font, &format, L"字體");
    return static_cast<int>(std::floor(size.cy * 1.2));
}

void CAIBotRichEditCtrl::FitHeightToText(int lineCount) {
    CString height;
    // Counts below 1 are taken as one line. With a line height of 22, three lines set "66" and
    // zero lines set "22". The message follows the attribute, so handlers already find the new
    // height.
    height.Format(L"%d", std::max(lineCount, 1) * GetLineHeight());
    SetAttribute(L"height", height, FALSE);
    SendMessage(kHeightChangedMessage, 0, 0);
}

// ---- Blinking and painting -----------------------------------------------------------

BOOL CAIBotRichEditCtrl::OnControlTimer() {
    if (!m_bAnimation || !m_bIsVisible) {
        return FALSE;
    }
    ++m_nBlinkCount;
    // Read at every tick, so a changed period takes effect without a restart. With a period of 10
    // the text flips on the tenth tick and the count starts again at 0.
    const int period = CParamCenter().GetInt(kBlinkPeriodParameter);
    // Without a period the box does not blink.
    if (period > 0 && m_nBlinkCount >= period) {
        m_nBlinkCount = 0;
        SetText(GetText().IsEmpty() ? CString(kBlinkMark) : CString());
    }
    return TRUE;
}

void CAIBotRichEditCtrl::DrawControl(CDC& dc, CRect rcUpdate) {
    CRect overlap;
    if (!overlap.IntersectRect(&rcUpdate, &m_rc) || !IsWindowAlive()) {
        return;
    }
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // The picture holds only what the target shows of the box.
    if (PrepareShownFrames(dc)) {
        // WM_PRINT is sent, not posted, so the window has finished painting into m_memDC before
        // DrawShownFrame puts the picture out.
        SelectShownFrame(0);
        AlphaGradientV(m_memDC.GetSafeHdc(), dc.GetSafeHdc(), RECT{0, 0, width, height},
                       POINT{m_rc.left, m_rc.top}, 0, 0);
        ::SendMessageW(m_pRichEdit->GetSafeHwnd(), WM_PRINT, reinterpret_cast<WPARAM>(m_memDC.GetSafeHdc()),
                       PRF_CLIENT | PRF_CHILDREN | PRF_OWNED);
    }
    DrawShownFrame(dc, 0);
}
