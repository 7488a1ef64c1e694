/*
 * Keeps a window's layout text for a toolbar button and hands it to the parent dialog's drag when
 * the button is pressed. SetAttribute takes in the layout, division and type; the layout ends up
 * either in m_strXml or in m_pLayoutText, a decoded text shared through one cache. A press fills
 * in the placeholders, records the division in the badge file and then starts the drag. The
 * division is therefore both a layout value and the key under which ReadBadge later finds that the
 * button was used. RenderFrames paints four state frames side by side, with the badge in the
 * first.
 */
#include "ui/controls/FunctionButton.h"

#include <memory>
#include <string>
#include <vector>

#include "core/system/AppFolder.h"
#include "net/BehaviorAnalysis.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSharedFileResults.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

DuiControlRegistration<CFunctionButton> g_functionButtonSlot(DuiControlTable::Application);

constexpr const wchar_t* kBadgeSection = L"Toolbar";
// The count of characters passed to the profile call; ReadBadge allocates one more.
constexpr DWORD kBadgeValueLength = 2048;
constexpr Gdiplus::ARGB kBadgeColor = 0xFFFF0000;
constexpr int kTitleIndent = 5;

CString DecodeUtf8(const char* bytes, std::size_t length) {
    return CString(platform::FromUtf8(std::string_view(bytes, length)).c_str());
}

// Layout texts that buttons name, decoded once per version of the file: 8 MB,
// far above the toolbar layouts of the program.
constexpr std::size_t kMaxKeptLayoutTextBytes = std::size_t{8} << 20;

using SharedLayoutText = CDuiSharedFileResults<CString>;

SharedLayoutText& SharedLayoutTexts() {
    // Built on first use, so it doesn't depend on the order in which static objects of other
    // source files are constructed.
    static SharedLayoutText texts(kMaxKeptLayoutTextBytes);
    return texts;
}

// The file's length bounds the text, not a terminating zero.
SharedLayoutText::Made DecodedLayoutText(const BYTE* bytes, std::size_t length) {
    auto text = std::make_shared<const CString>(DecodeUtf8(reinterpret_cast<const char*>(bytes), length));
    // The size is given in bytes, like the cache's bound: 1,000 characters of two bytes make
    // 2,000.
    return SharedLayoutText::Made{text, static_cast<std::size_t>(text->GetLength()) * sizeof(wchar_t)};
}

// A layout file's text from the program folder (or an absolute path): the
// first that exists, if it is a regular file within the bound.
std::shared_ptr<const CString> ReadLayoutFile(const CString& name) {
    // Only a missing file moves the search on to the plain name. A file that exists but is refused
    // is logged and ends it, so a different file of the same name can't silently take its place.
    for (const CString& path : {DuiSystem::GetExePath() + name, name}) {
        platform::FileReadResult read = platform::FileReadResult::Read;
        std::shared_ptr<const CString> text = SharedLayoutTexts().FromFile(path, DecodedLayoutText, read);
        if (read == platform::FileReadResult::Read) {
            return text;
        }
        if (read != platform::FileReadResult::Missing) {
            DuiSystem::LogFileRefusal(L"CFunctionButton::ReadLayoutFile", path, read);
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

CFunctionButton::CFunctionButton(HWND hWnd, CDuiObject* parent) : CTextButton(hWnd, parent) {}

BOOL CFunctionButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"funcbtn") {
        return TRUE;
    }
    return CTextButton::IsClassName(className);
}

CString CFunctionButton::GetBadgeFilePath() {
    CString path;
    path.Format(L"%s\\USER\\UPDATE\\%s", GetAppFolder().GetString(), L"User_Instructions.Ini");
    return path;
}

HRESULT CFunctionButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class goes first; the names below are looked at only when it returns a negative
    // result.
    const HRESULT hr = CTextButton::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // "xml" and "div" return 1 while loading and 0 later; the other names handled here return 1 in
    // both cases.
    const HRESULT done = loading ? 1 : 0;
    if (name == L"crline") {
        m_clrLineColor = ParseColor(value, m_clrLineColor.GetColor());
        return 1;
    }
    if (name == L"xml") {
        SetWindowXml(value);
        return done;
    }
    if (name == L"div") {
        m_strDiv = value;
        if (!m_strDiv.IsEmpty()) {
            // The division must be stored first, since it is the key ReadBadge looks up. An
            // "isnew" set after "div" overrides what was read.
            ReadBadge();
        }
        return done;
    }
    if (name == L"type") {
        CString text = value;
        DuiSystem::Instance()->ParseDuiString(text);
        m_strType = text;
        return 1;
    }
    if (name == L"isnew") {
        // Accepts a number above zero or exactly "true". "2" gives TRUE; "True" converts to 0 and
        // doesn't match the word, so it gives FALSE.
        m_bIsNew = (StrToIntW(value.GetString()) > 0 || value == L"true") ? TRUE : FALSE;
        return 1;
    }
    return E_FAIL;
}

void CFunctionButton::ReadBadge() {
    std::vector<wchar_t> buffer(kBadgeValueLength + 1, L'\0');
    const CString path = GetBadgeFilePath();
    GetPrivateProfileStringW(kBadgeSection, m_strDiv.GetString(), L"", buffer.data(), kBadgeValueLength,
                             path.GetString());
    // Only a stored "1", the value OnLButtonDown writes, clears the badge; anything else leaves
    // m_bIsNew as it was.
    if (CString(buffer.data()) == L"1") {
        m_bIsNew = FALSE;
    }
}

// GetWindowXml prefers m_pLayoutText over m_strXml, so a path that stores into m_strXml must also
// reset the pointer, or the old file's text would still be returned. For example, "win:abc" stores
// "abc" and drops any shared text.
void CFunctionButton::SetWindowXml(const CString& value) {
    if (value.Left(4) == L"win:") {
        m_strXml = value.Mid(4);
        m_pLayoutText.reset();
        return;
    }
    DuiSystem* system = DuiSystem::Instance();
    const CString path = system->GetXmlFile(value);
    // With a resource archive, the layout comes from there alone and the shared file cache isn't
    // used.
    if (system->HasResourceZip()) {
        UINT size = 0;
        const BYTE* bytes = system->ReadZipFile(path, size);
        // A member the archive does not hold leaves the layout empty.
        m_strXml = bytes != nullptr ? DecodeUtf8(reinterpret_cast<const char*>(bytes), size) : CString();
        m_pLayoutText.reset();
        return;
    }
    std::shared_ptr<const CString> text = path.IsEmpty() ? nullptr : ReadLayoutFile(path);
    if (!text) {
        return;  // the layout stays as it was
    }
    m_strXml.Empty();
    m_pLayoutText = std::move(text);
}

// ---- Mouse -----------------------------------------------------------------------------------------

void CFunctionButton::SubstituteLayoutValues() {
    // The shared text is const and may serve other buttons, so the button takes its own copy
    // before replacing anything. After the first press the placeholders are gone, and later
    // presses pass the same text on unless a new layout is set.
    if (m_pLayoutText) {
        m_strXml = *m_pLayoutText;
        m_pLayoutText.reset();
    }
    m_strXml.Replace(L"${TITLE}", m_strTitle.GetString());
    m_strXml.Replace(L"${DIV}", m_strDiv.GetString());
}

BOOL CFunctionButton::OnLButtonDown(UINT flags, CPoint point) {
    if (m_bIsVisible && m_bRresponse && !m_bIsDisable && PtInRect(point)) {
        SubstituteLayoutValues();
        // Written before the dialog is looked up, so a press outside a dialog also counts as use.
        // Section, key and value must match what ReadBadge reads.
        WritePrivateProfileStringW(kBadgeSection, m_strDiv.GetString(), L"1", GetBadgeFilePath().GetString());
        m_bIsNew = FALSE;  // the cached normal frame keeps the badge until it is re-rendered
        // Computed from the text with its values filled in, so it has to follow
        // SubstituteLayoutValues.
        const CString behaviorKey = CBehaviorAnalysis::GetWindowBehaviorKey(m_strXml);
        // Outside a dialog there is nothing to drag into; the press stays a press.
        if (auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE))) {
            dialog->m_ptPress = point;
            dialog->BeginDragControl(this, m_strXml, m_strDiv, m_strType, behaviorKey);
        }
    }
    return CTextButton::OnLButtonDown(flags, point);
}

BOOL CFunctionButton::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    // Changes the point in place; the hit tests, messages and child calls below use the
    // transformed position.
    TransformPoint(point);
    // Kept so that a move off a child still returns TRUE at the end, even when no child is hit
    // now.
    CControlBase* oldHot = m_pControl;
    m_pControl = nullptr;
    // The owner check stops the tooltip from being shown again on each move while this control
    // already owns it.
    if (!m_strTooltip.IsEmpty() && PtInRect(point) && OnCheckMouseResponse(flags, point) &&
        GetTooltipOwnerId() != m_uID) {
        const CRect rect(m_rc.left - m_ptOffset.x, m_rc.top - m_ptOffset.y, m_rc.right - m_ptOffset.x,
                         m_rc.bottom - m_ptOffset.y);
        ShowTooltip(this, m_strTooltip, rect, FALSE, m_nTipWidth);
        SetTooltipOwnerId(m_uID);
    }
    OnControlSetCursor(flags, point);
    BOOL result = OnControlMouseMove(flags, point);
    if (m_events[EventMouseMove]) {
        if (PtInRect(point)) {
            SendMessage(MSG_MOUSE_MOVE, flags, reinterpret_cast<LPARAM>(&point));
            m_bMouseLeave = FALSE;
        } else if (!m_bMouseLeave) {
            // m_bMouseLeave makes the leave message go out once per exit instead of on each move
            // outside.
            SendMessage(MSG_MOUSE_LEAVE, flags, reinterpret_cast<LPARAM>(&point));
            m_bMouseLeave = TRUE;
        }
    }
    // While the button is held, children get no moves and m_pControl stays null. Otherwise, if
    // several children contain the point and react, the last one wins.
    if (!m_bMouseDown) {
        for (CControlBase* child : m_vecControl) {
            if (child->OnMouseMove(flags, point)) {
                result = TRUE;
                if (child->PtInRect(point)) {
                    m_pControl = child;
                }
            }
        }
    }
    return (m_pControl != nullptr || oldHot != nullptr) ? TRUE : result;
}

// ---- Painting --------------------------------------------------------------------------------------

void CFunctionButton::DrawControl(CDC& dc, CRect) {
    DrawCachedFrames(dc);
}

// Frame i occupies the pixels from i * width in the shared memory bitmap. Frames that RendersFrame
// declines are skipped in both passes.
void CFunctionButton::RenderFrames(int width, int height) {
    Gdiplus::ARGB colors[4];
    ResolveTextColors(colors);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // The bar is 3 pixels wide in the normal frame and covers the whole of
    // the other three.
    const Gdiplus::SolidBrush line{Gdiplus::Color(m_clrLineColor.GetColor())};
    for (int i = 0; i < 4; ++i) {
        if (!RendersFrame(i)) {
            continue;
        }
        graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
        // The third argument is a width, not a right edge. With frames 100 wide, frame 0 gets a
        // 3-pixel bar, while frame 1 asks for 103 pixels from x = 100 and the clip cuts that to
        // its own 100.
        graphics.FillRectangle(&line, i * width, 2, i * width + 3, height - 6);
    }
    graphics.ResetClip();
    const Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                             Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    for (int i = 0; i < 4; ++i) {
        if (!RendersFrame(i)) {
            continue;
        }
        const Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i])};
        graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
        // The text box starts 5 pixels in but keeps the full width, so for frame 1 of width 100 it
        // runs from 105 to 205; the clip at 200 keeps a long title out of frame 2.
        graphics.DrawString(
            m_strTitle.GetString(), -1, &font,
            Gdiplus::RectF(static_cast<Gdiplus::REAL>(i * width + kTitleIndent), 0,
                           static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
            &format, &brush);
        // Frame 0 starts at x = 0, so the badge needs no frame offset: a title measured 40 wide
        // puts the 8-pixel dot at 42 to 50.
        if (i == 0 && m_bIsNew) {
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            SIZE title{0, 0};
            MeasureStringPathKept(title, font, &format, m_strTitle);
            const Gdiplus::SolidBrush badge{Gdiplus::Color(kBadgeColor)};
            graphics.FillEllipse(&badge, static_cast<Gdiplus::REAL>(title.cx + 2), 0.0f, 8.0f, 8.0f);
        }
    }
    graphics.ResetClip();
}
