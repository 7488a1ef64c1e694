/*
 * Runs a button that is checked by mouse, key or attribute and then unchecks the others of its
 * group under the same parent. Check and look live in m_state; the methods that change them call
 * NoteGroupState, which files the button in a shared register of members that are not plain, so a
 * check need not change the rest. A custom skin is a strip of frames drawn into m_pImage. The
 * round rectangle skin can be dropped to save memory and is made again from m_roundSkinSource when
 * a paint needs it.
 */
#include "ui/controls/DuiRadioButton.h"

#include <memory>

#include "core/color/Color.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/CheckFrames.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiCheckGroups.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiRadioButton> g_radioButtonSlot(DuiControlTable::Builtin);

constexpr int kRadioTitleShift = 3;

// The children of a parent: a dialog's or a popup's controls, or a
// control's children.
const std::vector<CControlBase*>* SiblingsOf(CDuiObject* parent) {
    // The class name picks the kind of parent and the cast confirms it; a parent that fails its
    // cast gives null, which UncheckGroup treats as having no siblings.
    if (parent->IsClassName(L"dlg")) {
        auto* dialog = dynamic_cast<CDlgBase*>(parent);
        return dialog != nullptr ? &dialog->GetBodyControls() : nullptr;
    }
    if (parent->IsClassName(L"popup")) {
        auto* popup = dynamic_cast<CDlgPopup*>(parent);
        return popup != nullptr ? &popup->GetControls() : nullptr;
    }
    auto* control = dynamic_cast<CControlBase*>(parent);
    return control != nullptr ? &control->GetControls() : nullptr;
}

// The radio buttons that a check of another may change.
CDuiCheckGroups& RadioGroups() {
    // Left to the end of the process: controls may outlive the statics.
    static auto* groups = new CDuiCheckGroups;
    return *groups;
}

// Replaces the alpha byte and keeps the colour: 0xFF336699 with alpha 0x66 becomes 0x66336699.
Gdiplus::Color WithAlpha(Gdiplus::ARGB color, BYTE alpha) {
    return Gdiplus::Color((static_cast<Gdiplus::ARGB>(alpha) << 24) | (color & 0x00FFFFFF));
}

}  // namespace

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_bTabStop = TRUE;
    m_uVAlignment = 0x1000;
    m_nImagePicCount = kCheckFrameCount;
}

CDuiRadioButton::~CDuiRadioButton() {
    // The register outlives the button and holds its pointer, so the entry must go before the
    // button does.
    RadioGroups().Forget(this);
}

void CDuiRadioButton::SetParent(CDuiObject* parent) {
    CControlBaseFont::SetParent(parent);
    // Notes are filed by parent, so this comes after the base has stored the new one.
    NoteGroupState();
}

BOOL CDuiRadioButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"radiobtn") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiRadioButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const HRESULT done = loading ? 1 : 0;
    if (name == L"check") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Only "true" checks the button; other text that is not empty unchecks it.
        SetCheck(value == L"true");
        return done;
    }
    if (m_state.SetLookAttribute(name, value) >= 0) {
        return 1;
    }
    if (name == L"group" || name == L"value") {
        CString text = value;
        DuiSystem::Instance()->ParseDuiString(text);
        (name == L"group" ? m_strGroup : m_strValue) = text;
        // The group name is part of the note, so a new name has to be filed again.
        NoteGroupState();
        return 1;
    }
    if (name == L"custom_skin") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_state.m_strCustomSkin = value;
        // The skin is drawn at once, from the title, font, size and colours as they stand now.
        ApplySkin();
        return done;
    }
    return E_FAIL;
}

// ---- Check and group ---------------------------------------------------------------------------------

BOOL CDuiRadioButton::SetCheck(BOOL checked) {
    // The group is unchecked through a callback, which leaves it to the shared state to decide
    // whether and when that is due.
    const BOOL result = m_state.SetCheck(checked, [this] { UncheckGroup(); });
    NoteGroupState();
    return result;
}

// FALSE means only that there is no parent; a parent whose children cannot be listed still gives
// TRUE.
BOOL CDuiRadioButton::UncheckGroup() {
    if (m_pParent == nullptr) {
        return FALSE;
    }
    const std::vector<CControlBase*>* siblings = SiblingsOf(m_pParent);
    if (siblings == nullptr) {
        return TRUE;
    }
    // Only a member that is checked or shows another look changes; those are
    // the noted ones.
    RadioGroups().VisitNoted(this, m_pParent, m_strGroup, *siblings, [](CControlBase* member) {
        // The cast is unchecked and relies on radio buttons being the only controls noted in this
        // register.
        auto* radio = static_cast<CDuiRadioButton*>(member);
        // A hidden or disabled member keeps its check, and true reports that it still differs from
        // the plain look.
        if (!radio->IsControlVisible() || radio->GetDisable()) {
            return true;
        }
        return radio->UncheckByGroup();
    });
    return TRUE;
}

// Clears check and look directly, without SetCheck, so unchecking a member does not start another
// round through the group. The false result says that the member is plain now.
bool CDuiRadioButton::UncheckByGroup() {
    m_state.m_bChecked = FALSE;
    m_state.m_nFrameIndex = 0;
    UpdateControl(FALSE);
    return false;
}

void CDuiRadioButton::NoteGroupState() {
    // Plain means unchecked and showing frame 0. An unchecked button in another frame is noted
    // too, so that a check elsewhere resets its look. A disabled one is not, as the group leaves
    // it alone.
    const bool plain = !m_state.m_bChecked && m_state.m_nFrameIndex == 0;
    RadioGroups().Note(this, m_pParent, m_strGroup, !plain && !m_bIsDisable);
}

// ---- Mouse and keys ------------------------------------------------------------------------------

BOOL CDuiRadioButton::OnControlMouseMove(UINT, CPoint point) {
    const BOOL changed = m_state.OnMouseMove(point);
    // The move may have changed the frame, and the note depends on the frame.
    NoteGroupState();
    return changed;
}

BOOL CDuiRadioButton::OnControlLButtonDown(UINT, CPoint point) {
    const BOOL changed = m_state.OnLButtonDown(point);
    NoteGroupState();
    return changed;
}

BOOL CDuiRadioButton::OnControlLButtonUp(UINT, CPoint point) {
    // The callback checks this button before it clears the group, so a handler of the click finds
    // the group settled.
    const BOOL changed = m_state.OnLButtonUp(point, [this] {
        m_state.m_bChecked = TRUE;
        UncheckGroup();
        NoteGroupState();  // before the click reaches a handler that may check another
    });
    // Noted once more, for a frame changed after the callback or a release that did not run it.
    NoteGroupState();
    return changed;
}

BOOL CDuiRadioButton::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    // FALSE leaves keys that do not toggle to others.
    if (!m_state.IsToggleKey(key, modifier)) {
        return FALSE;
    }
    if (!m_bIsDisable) {
        const BOOL wasChecked = m_state.m_bChecked;
        const int frame = CheckFrameIndex(true, false, false);
        const bool looks = frame != m_state.m_nFrameIndex;  // a hover look goes too
        m_state.m_bChecked = TRUE;
        m_state.m_nFrameIndex = frame;
        // An already checked button stays checked, since a key cannot clear it, and the group
        // needs no new pass.
        if (!wasChecked) {
            UncheckGroup();
        }
        if (!wasChecked || looks) {
            UpdateControl(FALSE);
        }
        NoteGroupState();
    }
    // A disabled radio button still reports its (unchanged) value.
    SendMessage(MSG_CHECK_CHANGE, 0, m_state.m_bChecked);
    // The key counts as used even when the button is disabled.
    return TRUE;
}

// ---- State -----------------------------------------------------------------------------------------

void CDuiRadioButton::SetDisable(BOOL disabled) {
    // Brought to TRUE or FALSE first, because the next line compares values: 5 against a stored
    // TRUE would pass for a change.
    disabled = disabled ? TRUE : FALSE;
    if (disabled == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disabled;
    m_state.ShowDisabledChange(m_rc);
    // Disabling takes a checked button out of the noted ones, and enabling brings it back.
    NoteGroupState();
}

BOOL CDuiRadioButton::SetControlFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    // The base result is dropped; the answer comes from the shared state, which is told whether
    // the button is visible and enabled.
    return m_state.TakeFocus(focus, m_bIsVisible && !m_bIsDisable);
}

void CDuiRadioButton::RefreshSkin() {
    if (!m_state.m_strCustomSkin.IsEmpty()) {
        ApplySkin();  // the token colours follow the theme
    }
    CControlBaseFont::RefreshSkin();
}

// ---- Skins -----------------------------------------------------------------------------------------

void CDuiRadioButton::ApplySkin() {
    if (m_state.m_strCustomSkin == L"default_skin") {
        DrawDefaultSkin();
    } else if (m_state.m_strCustomSkin == L"round_rectangle_skin") {
        // The title becomes part of the picture, and this keeps DrawControl from drawing it a
        // second time.
        m_bTitleInSkin = TRUE;
        DrawRoundRectSkin();
    }
    // Any other name is kept and draws nothing.
}

// Takes ownership of the picture and deletes the one before. The cell size is stored with it, as
// the strip holds several frames side by side.
void CDuiRadioButton::TakeSkin(Gdiplus::Image* skin, int cellWidth, int cellHeight) {
    // Released first: its callback would delete m_pImage, which is about to be another picture.
    m_keptSkin.Release();
    m_bSkinDue = false;
    delete m_pImage;
    m_pImage = skin;
    m_sizeImage = SIZE{cellWidth, cellHeight};
    SetUpdate(FALSE);
}

void CDuiRadioButton::DrawDefaultSkin() {
    constexpr int kCell = 25;
    auto skin =
        std::make_unique<Gdiplus::Bitmap>(kCell * kCheckFrameCount, kCell, Gdiplus::PixelFormat32bppARGB);
    {
        // The graphics ends with this block, before the bitmap it draws on is handed over.
        Gdiplus::Graphics graphics(skin.get());
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const Gdiplus::ARGB ring = CColor(L"標誌 Icon/Default").GetColor();
        const Gdiplus::ARGB dot = CColor(L"標誌 Icon/Focused").GetColor();
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            Gdiplus::Color ringColor(ring);
            if (frame == 0) {
                // 0xE5 of 0xFF is about 90 percent opaque; the 0x66 used for frames 3 and 5 is 40
                // percent.
                ringColor = WithAlpha(ring, 0xE5);
            } else if (frame == 3 || frame == 5) {
                ringColor = WithAlpha(ring, 0x66);
            }
            const Gdiplus::Pen pen(ringColor, 1.0f);
            const float left = static_cast<float>(frame * kCell);
            // For frame 2 the cell starts at 50, the ring spans 55 to 70 and the dot 57.5 to 67.5,
            // so both share the centre 62.5.
            graphics.DrawEllipse(&pen, left + 5, 5.0f, 15.0f, 15.0f);
            // Frames 2, 4 and 5 carry the dot; in frame 5 it is faded like its ring.
            if (frame == 2 || frame == 4 || frame == 5) {
                const Gdiplus::SolidBrush fill(frame == 5 ? WithAlpha(dot, 0x66) : Gdiplus::Color(dot));
                graphics.FillEllipse(&fill, left + 7.5f, 7.5f, 10.0f, 10.0f);
            }
        }
    }
    TakeSkin(skin.release(), kCell, kCell);
}

// Copies all that the picture depends on into m_roundSkinSource. A picture made again after being
// dropped then matches the first, even if the title or font of the control has changed in between.
void CDuiRadioButton::DrawRoundRectSkin() {
    m_keptSkin.Release();
    // Token colours too: a theme change applies the skin again.
    m_roundSkinSource = RoundRectSkinSource{m_strTitle,
                                            m_strFont,
                                            m_nFontWidth,
                                            m_fontStyle,
                                            m_uAlignment,
                                            m_uVAlignment,
                                            m_state.m_clrText.GetColor(),
                                            CColor(L"按鈕 Button/Gray/Default").GetColor(),
                                            CColor(L"按鈕 Button/Gray/Actived").GetColor(),
                                            m_nWidth,
                                            m_nHeight};
    MakeRoundRectSkin();
    // Without a window the area stays 0 by 0 and the budget is told of no shown pixels.
    CRect client(0, 0, 0, 0);
    if (m_hWnd != nullptr) {
        ::GetClientRect(m_hWnd, &client);
    }
    // Not pinned, since no drawing is using the skin at this point.
    KeepRoundRectSkin(std::int64_t{client.Width()} * client.Height(), false);
    SetUpdate(FALSE);
}

// Enters the skin in the drawing budget with its size in pixels over all frames, counted in 64
// bits so that large cells do not overflow. The budget gets a callback through which the picture
// can be dropped.
void CDuiRadioButton::KeepRoundRectSkin(std::int64_t shownPixels, bool pinned) {
    if (m_pImage == nullptr) {
        return;
    }
    m_keptSkin = CDrawingBudget::Keep(CDrawingBudget::ForWindow(m_hWnd),
                                      std::int64_t{kCheckFrameCount} * m_sizeImage.cx * m_sizeImage.cy,
                                      shownPixels, pinned, [this] { DropRoundRectSkin(); });
}

// The frames drawn from the skin stay right: only the skin goes.
void CDuiRadioButton::DropRoundRectSkin() {
    // Serves both the budget's callback and the end of a drawing that had no room to keep the
    // skin. The source stays, and the flag set below makes the next drawing that needs the skin
    // build it again.
    m_keptSkin.Release();
    delete m_pImage;
    m_pImage = nullptr;
    m_sizeImage = SIZE{0, 0};
    m_bSkinDue = true;
}

void CDuiRadioButton::MakeRoundRectSkin() {
    // Cleared before the size test, so a size that cannot be drawn is not tried again and again.
    m_bSkinDue = false;
    const RoundRectSkinSource& source = m_roundSkinSource;
    const int cellWidth = source.cellWidth;
    const int cellHeight = source.cellHeight;
    // Each frame is drawn 2 pixels smaller than its cell: 3 by 3 is the least that leaves
    // anything, a 1 by 1 shape.
    if (cellWidth <= 2 || cellHeight <= 2) {
        return;  // no size to draw into
    }
    auto skin = std::make_unique<Gdiplus::Bitmap>(cellWidth * kCheckFrameCount, cellHeight,
                                                  Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(skin.get());
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const Gdiplus::Font font(source.font.GetString(), static_cast<Gdiplus::REAL>(source.fontSize),
                                 source.fontStyle, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        POINT offset{0, 0};
        // The title box is only 2 pixels smaller than the cell, so alignment has little room to
        // move it; within the box the format centres the text.
        GetAlignOffset(offset, cellWidth, cellHeight, cellWidth - 2, cellHeight - 2,
                       static_cast<UINT>(ToHorzAlignIndex(source.align)),
                       static_cast<UINT>(ToVertAlignFlag(source.valign)));
        const Gdiplus::ARGB normal = source.normal;
        const Gdiplus::ARGB active = source.active;
        const Gdiplus::SolidBrush text{Gdiplus::Color(source.text)};
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            // Frames 2 and 4 take the active colour, the others the normal one.
            const Gdiplus::Color color((frame == 2 || frame == 4) ? active : normal);
            const Gdiplus::SolidBrush fill(color);
            const Gdiplus::Pen pen(color, 1.0f);
            // With cells 80 wide, frame 2 starts at 160 and is 78 wide; the gap keeps its outline
            // out of the next frame.
            DrawRoundRect(graphics,
                          Gdiplus::RectF(static_cast<Gdiplus::REAL>(frame * cellWidth), 0,
                                         static_cast<Gdiplus::REAL>(cellWidth - 2),
                                         static_cast<Gdiplus::REAL>(cellHeight - 2)),
                          1, &fill, &pen);
            // The title is repeated in every frame, shifted by the frame's left edge; -1 has the
            // text read up to its terminating null.
            graphics.DrawString(source.title.GetString(), -1, &font,
                                Gdiplus::RectF(static_cast<Gdiplus::REAL>(frame * cellWidth + offset.x),
                                               static_cast<Gdiplus::REAL>(offset.y),
                                               static_cast<Gdiplus::REAL>(cellWidth - 2),
                                               static_cast<Gdiplus::REAL>(cellHeight - 2)),
                                &format, &text);
        }
    }
    // The old picture is deleted only when the new one is finished.
    delete m_pImage;
    m_pImage = skin.release();
    m_sizeImage = SIZE{cellWidth, cellHeight};
}

// ---- Painting ---------------------------------------------------------------------------------------

void CDuiRadioButton::DrawControl(CDC& dc, CRect) {
    CheckTitleLook look;
    look.textColor = m_state.m_clrText.GetColor();
    look.titleShift = kRadioTitleShift;
    look.drawTitle = !m_bTitleInSkin;
    look.focusFrame = m_state.m_bFocus && m_state.m_bShowFocus;
    const int skinWidth = m_roundSkinSource.cellWidth;
    const int skinHeight = m_roundSkinSource.cellHeight;
    // A dropped skin leaves m_sizeImage at 0 by 0, so the cell size is passed on separately. The
    // limit of 2 is the one MakeRoundRectSkin uses.
    if (m_bSkinDue && skinWidth > 2 && skinHeight > 2) {
        // The skin let go of is made again before the frame renders.
        look.dueCellWidth = skinWidth;
        look.dueCellHeight = skinHeight;
    }
    bool skinForThisDrawing = false;
    // Handed to DrawCheckControl to call when it needs the skin: a present skin is marked as used,
    // a dropped one is made again.
    const auto drawSkin = [&] {
        if (!m_bSkinDue) {
            m_keptSkin.Touch();
            return;
        }
        const std::int64_t pixels = std::int64_t{kCheckFrameCount} * skinWidth * skinHeight;
        MakeRoundRectSkin();
        // With room the new skin is kept for later paints; without it the skin serves this drawing
        // and is then dropped.
        if (HasRoomToKeep(dc, pixels)) {
            BITMAP target{};
            const HGDIOBJ bitmap = GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP);
            // GetObjectW returns the bytes it filled in, so a full BITMAP proves the size is
            // known; otherwise 0 shown pixels are reported.
            const bool known =
                bitmap != nullptr && GetObjectW(bitmap, sizeof(target), &target) == sizeof(target);
            // Pinned from the start, because the drawing under way is about to read from it.
            KeepRoundRectSkin(known ? std::int64_t{target.bmWidth} * target.bmHeight : 0, true);
        } else {
            skinForThisDrawing = true;
        }
    };
    // The frames' own picture, made first, must not displace the skin.
    m_keptSkin.SetPinned(true);
    DrawCheckControl(dc, *this, m_rc,
                     CheckFrameCache{m_memDC, m_bUpdate, m_nDCWidth, m_nDCHeight, m_state.m_lookRendered},
                     m_state.m_nFrameIndex, look, drawSkin);
    // The drawing is over, so the skin may be dropped again, whether it was there before or made
    // during the call.
    m_keptSkin.SetPinned(false);
    // Waits until DrawCheckControl has returned, as the frames are drawn from m_pImage until then.
    if (skinForThisDrawing) {
        DropRoundRectSkin();
    }
}
