/*
 * Turns attributes and mouse, key and timer input into one frame number, and paints that frame
 * from rendered pictures. DrawControl decides how many fade frames fit, renders the cache through
 * RenderFrames when its size, visible part, frame count or focus look no longer match, then copies
 * the frame that GetShownFrame picks. Input handlers change m_enButtonState and the fade position
 * m_nIndex and ask for a repaint from the cache; the timer then moves m_nIndex towards the end
 * that fits the state. Cache frames 0 to 3 are the button states, and fade frames follow from 4.
 */
#include "ui/controls/DuiButton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageDecoder.h"
#include "platform/string/Numeric.h"
#include "platform/window/Metrics.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgVol.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace {

DuiControlRegistration<CDuiButton> g_buttonSlot(DuiControlTable::Builtin);

// Doubles as a marker: a hover or pressed background set to exactly opaque black is not filled by
// RenderIcon, so a black fill needs a value that differs slightly, such as 0xFF000001.
constexpr Gdiplus::ARGB kNoBackground = 0xFF000000;
constexpr Gdiplus::ARGB kDisabledText = 0xFF808080;
constexpr Gdiplus::ARGB kFocusFrame = 0xFF808080;

// Fade steps beyond one per level of an 8-bit alpha draw frames that no
// pixel tells apart.
constexpr int kMostFadeSteps = 255;
// The widest and the largest memory bitmap the platform makes.
constexpr int kWidestFadeStrip = 32767;
// The fade frames hold no more pixels than one decoded picture may.
constexpr std::int64_t kMostFadePixels = platform::gdiplus::kMaxPicturePixels;

// ParseDuiString rewrites the string it is given, so it works on a copy and the attribute value
// stays as the caller passed it.
CString Substituted(const CString& value) {
    CString text = value;
    DuiSystem::Instance()->ParseDuiString(text);
    return text;
}

}  // namespace

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_bTabStop = TRUE;
    // Both alignment values stay in this raw form until RenderFrames converts them with
    // ToHorzAlignIndex and ToVertAlignFlag.
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
}

// Unlike the other constructor, this one starts with a dark grey, slightly translucent title
// colour (alpha 0xE1) instead of opaque black.
CDuiButton::CDuiButton(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, const CString& title, BOOL visible,
                       BOOL disabled)
    : CControlBaseFont(hWnd, parent, id, rc.left, rc.top, rc.right, rc.bottom, title, visible, disabled, TRUE,
                       CString(), 12, 0),
      m_clrText(0xE1404040),
      m_clrHoverBack(),
      m_clrFocusBack() {
    m_bTabStop = TRUE;
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
}

CDuiButton::~CDuiButton() {
    delete m_pImageBtn;
}

// The null test must come before the comparison. Names other than "button" go to the base, so the
// control also answers to the names the base accepts.
BOOL CDuiButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"button") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// The base sees the attribute first, and a result of zero or more ends the call. A name the base
// accepts therefore never reaches the comparisons below, and adding such a name here would have no
// effect.
HRESULT CDuiButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, 0xFF000000);
        return 1;
    }
    if (name == L"animate") {
        m_bTimer = StrToIntW(value.GetString());
        return 0;
    }
    if (name == L"maxindex") {
        m_nMaxIndex = ParseLayoutCount(name, value, 0, kMostFadeSteps);
        // Keeps the fade position within 0 .. m_nMaxIndex when the step count shrinks during a
        // fade: position 8 with a new maximum of 5 becomes 5. GetShownFrame and OnControlTimer
        // rely on this range.
        m_nIndex = std::min(m_nIndex, m_nMaxIndex);
        return 0;
    }
    if (name == L"img-btn") {
        return SetButtonImage(value, loading);
    }
    if (name == L"showfocus") {
        m_bShowFocus = ParseBoolValue(value) ? TRUE : FALSE;
        return 1;
    }
    if (name == L"img_frame_side") {
        m_nImgFrameSide = ParseLayoutCount(name, value, 0, kLayoutNumberBound);
        return 0;
    }
    if (name == L"btn-type") {
        if (value == L"round-solid") {
            m_nBtnType = 1;
        } else if (value == L"round-border") {
            m_nBtnType = 2;
        } else {
            // An unknown type is refused and the earlier m_nBtnType stays.
            return E_FAIL;
        }
        return 0;
    }
    if (name == L"btn-color") {
        m_clrBtn = ParseColor(value, 0xFFFFFFFF);
        return 1;
    }
    if (name == L"pop_xml") {
        // Substitution happens once, when the attribute is set; OpenPopup later tests the prefix
        // on the finished text.
        m_strPopXml = Substituted(value);
        return 1;
    }
    if (name == L"pop_item") {
        m_strPopItem = Substituted(value);
        return 1;
    }
    if (name == L"hover-background") {
        m_clrHoverBack = ParseColor(value, kNoBackground);
        return 1;
    }
    if (name == L"focus-background") {
        m_clrFocusBack = ParseColor(value, kNoBackground);
        return 1;
    }
    return E_FAIL;
}

// ---- Icon -------------------------------------------------------------------

void CDuiButton::TakeButtonImage(Gdiplus::Image* image) {
    // Takes ownership of a non-null image without freeing the icon held before, so callers delete
    // that one first. The size is stored beside it because the layout code reads m_sizeBtnImage,
    // not the image.
    m_pImageBtn = image;
    m_sizeBtnImage.cx = static_cast<int>(image->GetWidth());
    m_sizeBtnImage.cy = static_cast<int>(image->GetHeight());
}

// The old icon is dropped before the new one is tried, so a failed load leaves the button without
// an icon. Pointer and size are reset together, which keeps the null test in the drawing code
// valid.
BOOL CDuiButton::LoadButtonImageResource(UINT resourceId, const CString& resourceType) {
    delete m_pImageBtn;
    m_pImageBtn = nullptr;
    m_sizeBtnImage = SIZE{0, 0};
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_nImageEcm, image) || image == nullptr) {
        return FALSE;
    }
    TakeButtonImage(image);
    return TRUE;
}

HRESULT CDuiButton::SetButtonImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(LoadButtonImage(value, loading), loading);
}

// An empty value or a reference that does not resolve fails before the current icon is touched, so
// that icon stays. Once loading has begun, the old icon is gone whether or not the new one
// arrives.
HRESULT CDuiButton::LoadButtonImage(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString source;
    if (!DuiSystem::ResolveImageReference(value, source)) {
        return E_FAIL;
    }
    BOOL loaded = FALSE;
    // A dot decides between file and resource: "ok.png" is loaded as a file, "1234" as resource id
    // 1234. Text with neither a dot nor leading digits becomes id 0 through _wtoi.
    if (source.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(source.GetString()));
        loaded = LoadButtonImageResource(id, L"PNG") || LoadButtonImageResource(id, L"BMP");
    } else {
        delete m_pImageBtn;
        m_pImageBtn = nullptr;
        m_sizeBtnImage = SIZE{0, 0};
        Gdiplus::Image* image = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(source, m_nImageEcm, image) && image != nullptr) {
            TakeButtonImage(image);
            loaded = TRUE;
        }
    }
    if (!loaded) {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// ---- Rendering --------------------------------------------------------------

// A frame of the cache holds the shown part of its frame of the whole
// button strip. The drawing below places frame c at x = c x W as in a whole
// strip; for a button the target cuts, or one frame drawn alone, a
// transform moves that part into the frame's place, and a clip keeps the
// rest of the strip out (a title wider than the button would otherwise
// show again in the next frame). The passes run over every frame in turn,
// as a whole strip is drawn. Drawn straight into the paint, the target
// holds the background already.
void CDuiButton::RenderFrames(CDC& dc, int first, int last, bool strip, const CRect& shown) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const bool whole = strip && shown == CRect(0, 0, width, height);
    // With a strip, frame c starts at c times the visible width; a frame drawn alone goes to 0,
    // whatever its number.
    const auto slotLeft = [&](int c) { return (strip ? c : 0) * shown.Width(); };
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // Example: a button 100 wide shows only x 20 to 100, so a slot is 80 wide. Frame 2 is drawn at
    // 200 and its visible part starts at 220; the shift is 160 - 20 - 200 = -60, which brings that
    // part to 160, the start of slot 2. Drawn alone, the shift is -220 and the part starts at 0.
    // The clip is set after the transform, because GDI+ reads it in the shifted coordinates.
    const auto aim = [&](int c) {
        graphics.ResetClip();
        graphics.ResetTransform();
        if (!whole) {
            graphics.TranslateTransform(static_cast<Gdiplus::REAL>(slotLeft(c) - shown.left - c * width),
                                        static_cast<Gdiplus::REAL>(-shown.top));
        }
        graphics.SetClip(Gdiplus::Rect(c * width + shown.left, shown.top, shown.Width(), shown.Height()));
    };
    for (int c = first; c <= last; ++c) {
        // The parent's background under the button.
        if (!DrawsStraight()) {
            m_memDC.BitBlt(slotLeft(c), 0, shown.Width(), shown.Height(), &dc, m_rc.left + shown.left,
                           m_rc.top + shown.top, SRCCOPY);
        }
        aim(c);
        if (c < 4) {
            RenderStateFrame(graphics, c, width, height, m_bFocusRendered);
        } else {
            RenderFadeFrame(graphics, c, width, height);
        }
    }
    // Icons get a pass of their own after the state pictures, so the icon and its hover or pressed
    // background lie over them and under the title, which is drawn last.
    if (m_pImageBtn != nullptr) {
        for (int c = first; c <= last; ++c) {
            aim(c);
            RenderIcon(graphics, c, width, height);
        }
    }
    if (m_strTitle.IsEmpty()) {
        return;
    }
    Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                       Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const StringPathMeasurer& measurer = DefaultStringPathMeasurer();
    // The title is measured once, since its size and place within the button are the same for
    // every frame apart from the pressed shift.
    const Gdiplus::RectF bounds = measurer.PathBounds(font, &format, Gdiplus::RectF(0, 0, 0, 0), m_strTitle);
    const int textWidth = static_cast<int>(bounds.Width);
    const int textHeight = static_cast<int>(std::ceil(measurer.FontHeight(font))) + 1;
    POINT offset{0, 0};
    GetAlignOffset(offset, width, height, textWidth, textHeight, ToHorzAlignIndex(m_uAlignment),
                   ToVertAlignFlag(m_uVAlignment));
    // With an icon the title moves down by half the icon's height; RenderIcon in turn moves the
    // icon up to leave room for the text.
    if (m_pImageBtn != nullptr) {
        offset.y += m_sizeBtnImage.cy / 2;
    }
    for (int c = first; c <= last; ++c) {
        aim(c);
        // The pressed frame moves its title one pixel right and down. RenderIcon uses the same
        // shift, so icon and title move together.
        const int shift = c == 2 ? 1 : 0;
        Gdiplus::SolidBrush brush{Gdiplus::Color(GetStateTextColor(c))};
        const Gdiplus::PointF origin(static_cast<Gdiplus::REAL>(c * width + offset.x + shift),
                                     static_cast<Gdiplus::REAL>(offset.y + shift));
        graphics.DrawString(m_strTitle.GetString(), -1, &font, origin, &format, &brush);
    }
}

// The source offset is m_sizeImage.cx times the frame number, so m_sizeImage must be the size of
// one state picture, not of the whole image strip. Without an image the focus frame is still
// drawn.
void CDuiButton::RenderStateFrame(Gdiplus::Graphics& graphics, int frame, int width, int height, BOOL focus) {
    const int x = frame * width;
    if (m_pImage != nullptr) {
        DrawImageNineGrid(graphics, m_pImage, RECT{x, 0, x + width, height}, m_sizeImage.cx * frame, 0,
                          m_sizeImage.cx, m_sizeImage.cy, m_nImgFrameSide);
    }
    if (focus && m_bShowFocus) {
        Gdiplus::Pen focusPen(Gdiplus::Color(kFocusFrame), 1.0f);
        focusPen.SetDashStyle(Gdiplus::DashStyleDot);
        // GDI+ draws the right and bottom lines at start plus size, so a width of 100 gives lines
        // at 3 and 96: three pixels stay free on either side.
        graphics.DrawRectangle(&focusPen, x + 3, 3, width - 7, height - 7);
    }
}

// Draws the normal picture and then the hover picture over it, with opacities 1 - t and t. With 10
// fade frames, frame 4 has t = 0.1 and frame 13 has t = 1, where the hover picture alone counts.
// The pictures are stretched whole here, without the nine-grid split of the state frames.
void CDuiButton::RenderFadeFrame(Gdiplus::Graphics& graphics, int frame, int width, int height) {
    if (m_pImage == nullptr) {
        return;
    }
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i) {
        matrix.m[i][i] = 1.0f;
    }
    const Gdiplus::REAL t = static_cast<Gdiplus::REAL>(frame - 3) / static_cast<Gdiplus::REAL>(m_nFadeFrames);
    const Gdiplus::RectF destination(static_cast<Gdiplus::REAL>(frame * width), 0.0f,
                                     static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
    for (int strip = 0; strip < 2; ++strip) {
        // Entry [3][3] of the colour matrix scales alpha; the other diagonal entries stay 1, so
        // the colours are unchanged.
        matrix.m[3][3] = strip == 0 ? 1.0f - t : t;
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&matrix);
        graphics.DrawImage(m_pImage, destination, static_cast<Gdiplus::REAL>(m_sizeImage.cx * strip), 0.0f,
                           static_cast<Gdiplus::REAL>(m_sizeImage.cx), static_cast<Gdiplus::REAL>(m_sizeImage.cy),
                           Gdiplus::UnitPixel, &attributes);
    }
}

void CDuiButton::RenderIcon(Gdiplus::Graphics& graphics, int frame, int width, int height) {
    if (m_pImageBtn == nullptr) {
        return;
    }
    // In a button 60 high, an icon 32 high starts at (60 - 32) / 2 = 14, or at (60 - 32 - 20) / 2
    // = 4 with a title. An icon larger than the button gets a negative offset and is cut by the
    // clip.
    const int xOffset = (width - m_sizeBtnImage.cx) / 2;
    // Leave one line of text under the icon when there is a title.
    const int yOffset =
        m_strTitle.IsEmpty() ? (height - m_sizeBtnImage.cy) / 2 : (height - m_sizeBtnImage.cy - 20) / 2;
    const Gdiplus::ARGB hoverBack = m_clrHoverBack.GetColor();
    const Gdiplus::ARGB pressedBack = m_clrFocusBack.GetColor();
    const int x = frame * width;
    // The fill covers the whole frame, including the state picture and focus frame already drawn
    // there. Since this method draws nothing without an icon, the two backgrounds need an icon to
    // appear. Fade frames get none.
    if (frame == 1 && hoverBack != kNoBackground) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(hoverBack)};
        graphics.FillRectangle(&brush, x, 0, width, height);
    } else if (frame == 2 && pressedBack != kNoBackground) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(pressedBack)};
        graphics.FillRectangle(&brush, x, 0, width, height);
    }
    const int shift = frame == 2 ? 1 : 0;
    graphics.DrawImage(m_pImageBtn, x + xOffset + shift, yOffset + shift, 0, 0, m_sizeBtnImage.cx,
                       m_sizeBtnImage.cy, Gdiplus::UnitPixel);
}

// The width bound subtracts the four state frames: at width 1000, 32767 / 1000 - 4 = 28, so 50
// steps get at most 28 fade frames. From width 8192 the bound is negative and the clamp makes it
// 0, meaning no fade. The pixel count is computed in 64 bits because width times height can exceed
// an int.
int CDuiButton::FadeFramesThatFit(int steps, int width, int height) {
    if (steps <= 0 || width <= 0 || height <= 0) {
        return 0;
    }
    const std::int64_t byWidth = kWidestFadeStrip / width - 4;
    const std::int64_t byMemory = kMostFadePixels / (std::int64_t{width} * height);
    return static_cast<int>(std::clamp<std::int64_t>(std::min(byWidth, byMemory), 0, steps));
}

void CDuiButton::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const int fadeFrames = FadeFramesThatFit(m_nMaxIndex, width, height);
    // Compared with the previous draw's count before that is overwritten, so a cut is reported
    // when the count changes and not at every paint.
    if (fadeFrames < m_nMaxIndex && fadeFrames != m_nFadeFrames) {
        CDuiBoundLog::Cut(DuiLogger::LevelError, L"button fade frames",
                          L"Button %s of %d x %d draws %d of its %d fade frames: the frames make one bitmap",
                          GetName(), width, height, fadeFrames, m_nMaxIndex);
    }
    // Must be set before GetShownFrame and RenderFrames run, as the frame choice and the blend
    // factor both depend on it.
    m_nFadeFrames = fadeFrames;
    const int frameCount = m_nFadeFrames + 4;
    // Only what the target shows is drawn and kept.
    const CRect shown = GetShownPart(dc);
    if (shown.IsRectEmpty()) {
        return;
    }
    const int shownFrame = GetShownFrame();
    // The focus frame is drawn into every state frame: a focus taken or
    // lost since the frames were rendered renders them again.
    if (!m_bUpdate || shown != m_rcCachedPart || m_sizeCachedFor != CSize(width, height) ||
        frameCount != m_nCachedFrameCount || m_bFocusRendered != m_bIsFocus) {
        // These four values describe what the cache was rendered for, and the test above compares
        // them at the next paint. Anything new that changes the rendered picture needs either a
        // value here or a call of RepaintRendered.
        m_rcCachedPart = shown;
        m_sizeCachedFor = CSize(width, height);
        m_nCachedFrameCount = frameCount;
        m_bFocusRendered = m_bIsFocus;
        // The strip is kept while the window has room; a frame is drawn when
        // shown otherwise.
        ReleaseMemDC();
        // A fully visible button of 100 x 30 with 10 fade frames asks for 14 frames, or 42,000
        // pixels.
        if (HasRoomToKeep(dc, std::int64_t{frameCount} * shown.Width() * shown.Height())) {
            PrepareMemDC(dc, frameCount * shown.Width(), shown.Height());
            RenderFrames(dc, 0, frameCount - 1, true, shown);
            m_nCachedFrame = -1;
        } else if (ChoosePicturePlace(dc, std::int64_t{shown.Width()} * shown.Height(), &shown) !=
                       PicturePlace::Straight ||
                   !BeginStraightDraw(dc, shown)) {
            // Reached when a place other than the paint is chosen, or when BeginStraightDraw
            // refuses. The short-circuit means BeginStraightDraw is called for
            // PicturePlace::Straight alone.
            PrepareMemDC(dc, shown.Width(), shown.Height());
            RenderFrames(dc, shownFrame, shownFrame, false, shown);
            m_nCachedFrame = shownFrame;
        } else {
            // No room for a frame either: drawn straight into the paint,
            // and again at the next.
            RenderFrames(dc, shownFrame, shownFrame, false, shown);
            // The frame is already in the paint, so the method leaves before the BitBlt below,
            // which would copy from a cache that was not filled.
            m_nCachedFrame = -1;
            return;
        }
    } else if (m_nCachedFrame >= 0 && m_nCachedFrame != shownFrame) {
        // The window keeps no strip for this button: the frame is drawn now.
        RenderFrames(dc, shownFrame, shownFrame, false, shown);
        m_nCachedFrame = shownFrame;
    }
    // A frame held alone lies at 0. In a strip, frame 2 of a part 80 wide starts at 160.
    const int sourceX = m_nCachedFrame >= 0 ? 0 : shownFrame * shown.Width();
    dc.BitBlt(m_rc.left + shown.left, m_rc.top + shown.top, shown.Width(), shown.Height(), &m_memDC, sourceX, 0,
              SRCCOPY);
}

// A running fade comes first, then the selected look, then the plain state. When the fade stops,
// the state frame takes over; it matches the fade's end, as position 0 belongs to normal and the
// last position to hover.
int CDuiButton::GetShownFrame() const {
    if (m_nIndex != 0 && m_bRunTime && m_bTimer) {
        // Before the first draw, or with one frame per step, position 1 maps to frame 4, the first
        // after the state frames.
        if (m_nFadeFrames < 0 || m_nFadeFrames == m_nMaxIndex) {
            return m_nIndex + 3;
        }
        if (m_nFadeFrames > 0) {
            // Fewer frames than steps: the drawn frame nearest above the step.
            const std::int64_t frame =
                (std::int64_t{m_nIndex} * m_nFadeFrames + m_nMaxIndex - 1) / m_nMaxIndex;
            return static_cast<int>(frame) + 3;
        }
        return m_enButtonState;
    }
    if (m_bSelected) {
        return enBSDown;
    }
    return m_enButtonState;
}

// RenderFrames passes the cache frame number, so values from 4 up arrive for fade frames too and
// take the normal text colour.
Gdiplus::ARGB CDuiButton::GetStateTextColor(int state) {
    if (state == enBSDisable) {
        return kDisabledText;
    }
    return m_clrText.GetColor();
}

// ---- State ------------------------------------------------------------------

void CDuiButton::RepaintRendered() {
    // For changes to the picture itself; a mere change of state uses RepaintFromCache.
    UpdateControl(TRUE);
}

void CDuiButton::SetSelected(BOOL selected) {
    // Compares truth values, because two nonzero BOOLs may differ as numbers and yet mean the
    // same.
    if ((selected != FALSE) != (m_bSelected != FALSE)) {
        m_bSelected = selected ? TRUE : FALSE;
        RepaintFromCache();
    }
}

void CDuiButton::SetDisable(BOOL disabled) {
    const BOOL flag = disabled ? TRUE : FALSE;
    if (flag == (m_bIsDisable ? TRUE : FALSE)) {
        return;
    }
    m_bIsDisable = flag;
    // Enabling goes back to normal even with the mouse over the button; the next mouse move sets
    // hover.
    m_enButtonState = flag ? enBSDisable : enBSNormal;
    RepaintFromCache();
}

BOOL CDuiButton::SetControlFocus(BOOL focus) {
    CControlBase::SetControlFocus(focus);
    if (!IsControlVisible() || m_bIsDisable) {
        return FALSE;
    }
    m_bIsFocus = focus ? TRUE : FALSE;
    RepaintRendered();  // the focus frame is part of the cache
    return TRUE;
}

BOOL CDuiButton::OnControlMouseMove(UINT, CPoint point) {
    // A pressed button keeps its pressed look while the mouse moves, also outside it, until the
    // button-up handler decides.
    if (m_bIsDisable || m_enButtonState == enBSDown) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    m_enButtonState = PtInRect(point) ? enBSHover : enBSNormal;
    if (m_enButtonState == oldState) {
        return FALSE;
    }
    // A new fade starts from rest at either end. During a fade a state change merely turns it
    // around, since OnControlTimer takes its direction from the state.
    const bool atEnd = m_nIndex == 0 || m_nIndex == m_nMaxIndex;
    if (m_bTimer && m_bIsVisible && atEnd && (oldState == enBSNormal || oldState == enBSHover)) {
        if (m_nIndex == 0) {
            // Fading in starts halfway, so hover shows quickly: with 10 steps the position jumps
            // to 5 and five ticks finish it. Fading out starts at 10 and takes ten ticks.
            m_nIndex = m_nMaxIndex / 2;
        }
        m_bRunTime = TRUE;
    }
    RepaintFromCache();
    return TRUE;
}

BOOL CDuiButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !PtInRect(point)) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    m_enButtonState = enBSDown;
    if (m_bTimer) {
        // A press ends the fade at its hover end, so leaving the button after the release fades
        // back from the full hover look.
        m_nIndex = m_nMaxIndex;
        m_bRunTime = FALSE;
    }
    // DrawControl compares this flag with m_bFocusRendered, so the next paint renders the frames
    // again when the press brought the focus.
    m_bIsFocus = TRUE;
    if (oldState != m_enButtonState) {
        RepaintFromCache();
    }
    SendMessage(MSG_BUTTON_DOWN, 0, 0);
    // Runs on this button's members after the press message returns, so a handler of that message
    // must leave the button alive.
    OpenPopup();
    return TRUE;
}

void CDuiButton::SetButtonState(int state) {
    if (state == m_enButtonState) {
        return;
    }
    m_enButtonState = state;
    RepaintFromCache();
}

BOOL CDuiButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    const bool inside = PtInRect(point) != FALSE;
    if (inside) {
        m_enButtonState = enBSHover;
    } else {
        m_enButtonState = enBSNormal;
        if (m_bTimer) {
            m_nIndex = m_nMaxIndex;  // fade back from the full hover look
            m_bRunTime = TRUE;
        }
    }
    // No change of state means the release belongs to no press here, and the event is left
    // unhandled.
    if (m_enButtonState == oldState) {
        return FALSE;
    }
    RepaintFromCache();
    // A click needs both a press that began on this button and a release inside it. A release
    // inside after a press elsewhere only brings the hover look. The message goes out last, so its
    // handler finds the button already in its hover state.
    if (inside && oldState == enBSDown) {
        SendMessage(MSG_BUTTON_UP, 0, 0);
    }
    return TRUE;
}

BOOL CDuiButton::OnControlKeyDown(UINT key, UINT repeat, UINT flags) {
    // Space sends press and click together without passing through the pressed state, and does not
    // open the value list. With nonzero flags or without focus the key goes to the base.
    if (m_bIsFocus && key == VK_SPACE && flags == 0) {
        SendMessage(MSG_BUTTON_DOWN, 0, 0);
        SendMessage(MSG_BUTTON_UP, 0, 0);
        return TRUE;
    }
    return CControlBase::OnControlKeyDown(key, repeat, flags);
}

BOOL CDuiButton::OnControlTimer() {
    if (!m_bRunTime) {
        return FALSE;
    }
    // The state sets the direction: normal counts down to 0, hover up to m_nMaxIndex. In the
    // pressed and disabled states the position stays where it is.
    if (m_enButtonState == enBSNormal) {
        m_nIndex = m_nIndex > 0 ? m_nIndex - 1 : 0;
    } else if (m_enButtonState == enBSHover) {
        m_nIndex = m_nIndex < m_nMaxIndex ? m_nIndex + 1 : m_nMaxIndex;
    }
    // Cleared before the repaint, so that GetShownFrame picks the state frame once an end is
    // reached.
    if (m_nIndex == 0 || m_nIndex == m_nMaxIndex) {
        m_bRunTime = FALSE;
    }
    RepaintFromCache();
    return TRUE;
}

// ---- Value list ---------------------------------------------------------------

void CDuiButton::OpenPopup() {
    const CString prefix = L"dlg_vol:";
    if (m_strPopXml.Left(prefix.GetLength()) != prefix) {
        return;
    }
    CString layout = m_strPopXml;
    layout.Replace(prefix, L"");
    auto* popup = new CDlgVol(m_strPopItem, std::vector<int>());
    popup->SetParent(this);
    popup->LoadXmlFile(layout);
    // An empty file name after loading is taken as failure. The list has not been handed to a
    // dialog yet, so it is deleted here.
    if (popup->GetXmlFileName().IsEmpty()) {
        delete popup;  // no layout: nothing to show
        return;
    }

    // Right of the button; on the right or lower half of the screen the list
    // turns back over the button so it stays on the screen.
    const CSize size = popup->GetPopupSize();
    const int width = m_rc.right - m_rc.left;
    CRect beside(m_rc.right, m_rc.top, m_rc.right + width, m_rc.bottom);
    CPoint place = beside.TopLeft();
    auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE));
    if (dialog != nullptr) {
        POINT corner = beside.TopLeft();
        // Converts a copy: the screen position only chooses the side, while the final place stays
        // in the same coordinates as m_rc.
        ClientToScreen(corner);
        // Example: a button at x 100 to 200, y 50 to 80 with a list of 150 x 200. In the left and
        // upper half the list starts at (200, 80). In the right half x becomes 300 - 150 = 150,
        // and in the lower half y becomes 50 - 200 = -150, so the list ends at the button's top
        // edge.
        place.x = corner.x < GetSystemMetrics(SM_CXFULLSCREEN) / 2 ? beside.left : beside.right - size.cx;
        place.y = corner.y < GetSystemMetrics(SM_CYFULLSCREEN) / 2 ? beside.bottom : beside.top - size.cy;
    }
    const CRect rect(place.x, place.y, place.x + size.cx, place.y + size.cy);
    if (dialog != nullptr) {
        dialog->OpenDlgPopup(popup, rect, MSG_POPUP_VALUE_LIST, FALSE);
        // A popup that failed to open is already gone.
        if (dialog->GetOpenPopup() == popup) {
            popup->ShowWindow(SW_SHOW);
        }
    } else {
        OpenDlgPopup(popup, rect, MSG_POPUP_VALUE_LIST, TRUE);
    }
}
