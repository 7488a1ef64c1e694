/*
 * Draws an edit box as a plain control and lays a real edit window over it only when the user is
 * to type. Focus, a click on the text or SetWindowVisible leads to ShowEditWnd, which reuses the
 * window or has CreateEditWnd build one from the current fields; losing focus hides it. Both forms
 * take their text from m_strTitle. A change that a living window cannot follow, such as a new font
 * or rectangle, destroys it, and the next show builds another. Two states, one for the images and
 * one for the background, choose the frames that are drawn.
 */
#include "ui/controls/DuiEdit.h"

#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "ui/controls/ColorEdit.h"
#include "ui/controls/EditFrames.h"
#include "ui/controls/ScrollEdit.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiClipScope.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiStateValue.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiEdit> g_editSlot(DuiControlTable::Builtin);

constexpr DWORD kOpaqueBlack = 0xFF000000;

}  // namespace

// Replaces the caller's image and works out how its strip is cut into frames. Everything that can
// fail comes before the first write to the output arguments, so on E_FAIL the caller keeps its old
// image, frame size and count.
HRESULT LoadEditStripImage(const CString& value, BOOL loading, int embeddedColorManagement, bool singleFrame,
                           Gdiplus::Image*& image, SIZE& frame, int& count) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString file;
    if (!DuiSystem::ResolveImageReference(value, file) || file.IsEmpty()) {
        return E_FAIL;
    }
    Gdiplus::Image* loaded = nullptr;
    // A reference without a dot is taken as a resource number, tried as PNG and then as BMP; one
    // with a dot is loaded as a file.
    if (file.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(file.GetString()));
        if (!LoadImageFromResource(id, L"PNG", embeddedColorManagement, loaded)) {
            LoadImageFromResource(id, L"BMP", embeddedColorManagement, loaded);
        }
    } else {
        DuiSystem::Instance()->LoadImageFile(file, embeddedColorManagement, loaded);
    }
    if (loaded == nullptr) {
        return E_FAIL;
    }
    // The caller owns the image, so the old one is freed here, once the new one is known to be
    // loaded.
    delete image;
    image = loaded;
    const int width = static_cast<int>(loaded->GetWidth());
    const int height = static_cast<int>(loaded->GetHeight());
    if (singleFrame) {
        frame = SIZE{width, height};
        count = 1;
    } else if (height > 0 && width / height >= 3) {
        // The whole-number ratio decides: a 100 x 25 strip gives four frames of 25. One of 75 x 25
        // has a ratio of 3 and is still cut in four, each 18 wide, with the last 3 columns unused.
        frame = SIZE{width / 4, height};
        count = 4;
    } else {
        // A shorter strip is cut into square cells: 50 x 25 gives two frames. An image narrower
        // than it is high gives a count of 0, and the test on height avoids dividing by zero.
        frame = SIZE{height, height};
        count = height > 0 ? width / height : 0;
    }
    return loading ? 1 : 0;
}

HRESULT CDuiEdit::LoadEditImage(const CString& value, BOOL loading, Gdiplus::Image*& image, SIZE& frame,
                                int& count, bool smallImage) {
    // The single-frame choice applies only to the small image and is read at load time, so
    // "smallImg-click" has to be set before "small-image" to have an effect on it.
    return LoadEditStripImage(value, loading, m_nImageEcm, smallImage && m_bSmallImageClick, image, frame,
                              count);
}

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_strTitle.Empty();
    StoreRect(RECT{0, 0, 0, 0});
    m_nImagePicCount = 4;
    m_bTabStop = TRUE;
}

CDuiEdit::~CDuiEdit() {
    // The native window goes first, since it still uses m_hFont, which is deleted next.
    DestroyEditWnd();
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
    }
    delete m_pLeftImage;
    delete m_pRightImage;
    delete m_pSmallImage;
}

BOOL CDuiEdit::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"edit") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// ---- Attributes --------------------------------------------------------------

HRESULT CDuiEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    struct Flag {
        const wchar_t* name;
        BOOL CDuiEdit::*field;
    };
    // Each entry ties an attribute name to the member it sets. CreateEditWnd reads flags such as
    // multiline, number and password when it builds the window, so a window that already exists
    // keeps its old style until it is rebuilt.
    static const Flag flags[] = {
        {L"password", &CDuiEdit::m_bPassword},       {L"multiline", &CDuiEdit::m_bMultiLine},
        {L"wantreturn", &CDuiEdit::m_bWantReturn},   {L"autohscroll", &CDuiEdit::m_bAutoHScroll},
        {L"autovscroll", &CDuiEdit::m_bAutoVScroll}, {L"hscroll", &CDuiEdit::m_bShowHScroll},
        {L"vscroll", &CDuiEdit::m_bShowVScroll},     {L"number", &CDuiEdit::m_bNumber},
        {L"readonly", &CDuiEdit::m_bReadOnly},       {L"smallImg-click", &CDuiEdit::m_bSmallImageClick},
        {L"selfont", &CDuiEdit::m_bSelFont},         {L"select_all", &CDuiEdit::m_bSelectAll},
    };
    for (const Flag& flag : flags) {
        if (name == flag.name) {
            this->*flag.field = ParseBoolValue(value) ? TRUE : FALSE;
            return 1;
        }
    }
    if (name == L"maxchar") {
        // Below 1 no limit of its own; above 2^24 (far more than a person
        // types or an edit shows) held there rather than wrapped.
        m_nMaxChar = ParseLayoutCount(name, value, -1, kLayoutNumberBound);
        return 1;
    }
    if (name == L"left-image") {
        return SetLeftImage(value, loading);
    }
    if (name == L"small-image") {
        return SetSmallImage(value, loading);
    }
    if (name == L"right-image") {
        return SetRightImage(value, loading);
    }
    if (name == L"crtext") {
        // Besides the drawing, this colour affects the kind of native edit: anything but opaque
        // black makes CreateEditWnd choose a coloured one.
        m_clrText = ParseColor(value, kOpaqueBlack);
        return 1;
    }
    if (name == L"crtip") {
        m_clrTooltip = ParseColor(value, 0xFFFFFFFF);
        return 1;
    }
    if (name == L"crback" || name == L"crframe") {
        // An empty value is refused and changes nothing, so these attributes can switch a colour
        // on but not off again.
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        if (name == L"crback") {
            m_clrBack = ParseColor(value, 0xFFFFFFFF);
            m_bBackColor = true;
        } else {
            m_clrFrame = ParseColor(value, 0xFFFFFFFF);
            m_bFrameColor = true;
        }
        return loading ? 1 : 0;
    }
    if (name == L"editalign") {
        CString align = value;
        DuiSystem::Instance()->ParseDuiString(align);
        // Only the exact words "center" and "right" are looked for later; any other text aligns to
        // the left.
        m_strAlign = align;
        return 1;
    }
    if (name == L"filter") {
        struct Filter {
            const wchar_t* value;
            EditInputFilter filter;
        };
        static const Filter filters[] = {{L"floatD", FILTER_FLOAT_D},
                                         {L"number", FILTER_NUMBER},
                                         {L"specialchar", FILTER_SPECIAL_CHAR},
                                         {L"trade_price", FILTER_TRADE_PRICE},
                                         {L"auto_upper", FILTER_AUTO_UPPER}};
        for (const Filter& filter : filters) {
            if (value == filter.value) {
                m_enFilter = filter.filter;
                // Answers 0 even while loading, unlike the other attributes here. An unknown
                // filter name fails and leaves the earlier filter in force.
                return 0;
            }
        }
        return E_FAIL;
    }
    return E_FAIL;
}

HRESULT CDuiEdit::SetLeftImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(
        LoadEditImage(value, loading, m_pLeftImage, m_sizeLeftImage, m_nLeftImageCount, false), loading);
}

HRESULT CDuiEdit::SetRightImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(
        LoadEditImage(value, loading, m_pRightImage, m_sizeRightImage, m_nRightImageCount, false), loading);
}

HRESULT CDuiEdit::SetSmallImage(const CString& value, BOOL loading) {
    const HRESULT hr =
        LoadEditImage(value, loading, m_pSmallImage, m_sizeSmallImage, m_nSmallImageCount, true);
    if (hr >= 0) {
        // Set only after a successful load and not cleared on failure, so a bad value leaves the
        // earlier small image shown and clickable.
        m_bIsSmallImage = TRUE;
    }
    return MarkAfterLoad(hr, loading);
}

void CDuiEdit::SetBackColor(Gdiplus::ARGB color) {
    // Read before the flag is set below, because it decides whether the existing native edit can
    // stay or has to be rebuilt.
    const bool wasSet = m_bBackColor;
    m_clrBack = CColor(static_cast<DWORD>(color));
    m_bBackColor = true;
    UpdateControl(TRUE);
    if (!m_pEdit || !::IsWindow(m_pEdit->GetSafeHwnd())) {
        return;
    }
    if (wasSet) {
        m_pEdit->Invalidate();
    } else {
        // The plain kind cannot take a colour: the next show makes the colour kind.
        DestroyEditWnd();
    }
}

// ---- Geometry and state --------------------------------------------------------

CRect CDuiEdit::SmallImageRect() const {
    if (!m_bIsSmallImage || m_pSmallImage == nullptr) {
        // An empty rectangle contains no point, so the hit tests fail by themselves when there is
        // no small image.
        return CRect(0, 0, 0, 0);
    }
    const int height = m_rc.bottom - m_rc.top;
    // Centred vertically, 2 pixels in from the right edge. For a control of 0, 0, 200, 30 and a 16
    // x 16 image the top is 7 and the rectangle 182, 7, 198, 23.
    const int top = m_rc.top + (height - m_sizeSmallImage.cy) / 2;
    return CRect(m_rc.right - m_sizeSmallImage.cx - 2, top, m_rc.right - 2, top + m_sizeSmallImage.cy);
}

void CDuiEdit::SetControlRect(int left, int top, int right, int bottom) {
    // Compared before the base class call, which is given the new rectangle to store. The text box
    // is worked out on every call, but only a real change costs the native edit its window.
    const bool changed = m_rc.left != left || m_rc.top != top || m_rc.right != right || m_rc.bottom != bottom;
    CControlBaseFont::SetControlRect(left, top, right, bottom);
    // Leaves room for the left and small images. With both 16 wide, a control of 0, 0, 200, 30
    // gets a text box of 22, 4, 181, 26.
    m_rcText = RECT{left + m_sizeLeftImage.cx + 6, top + 4, right - m_sizeSmallImage.cx - 3, bottom - 4};
    if (changed && m_pEdit) {
        DestroyEditWnd();
    }
}

void CDuiEdit::SetWindowVisible(BOOL visible) {
    if (visible) {
        // This does more than show: it may create the window, and it gives it the focus. For a
        // read-only or disabled control it does nothing.
        ShowEditWnd();
    } else {
        HideEditWnd();
    }
}

void CDuiEdit::InvalidateControl() {
    InvalidateRect(&m_rc, FALSE);
}

// The image state picks the frame of the left, right and small images, the control state that of
// the background. The answer tells callers whether a repaint is needed, so both fields should be
// changed together through here where possible.
bool CDuiEdit::ChangeStates(int imageState, int controlState) {
    const bool changed = imageState != m_enImageState || controlState != m_enControlState;
    m_enImageState = imageState;
    m_enControlState = controlState;
    return changed;
}

void CDuiEdit::SetDisable(BOOL disable) {
    if (disable == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disable;
    // An edit that is enabled again while still active goes back to the down look, not to normal.
    const int state = disable ? enBSDisable : (m_bIsActive ? enBSDown : enBSNormal);
    ChangeStates(state, state);
    InvalidateControl();
}

// Shared by the two focus calls, which differ only when focus is lost on a disabled control:
// SetControlFocus keeps the disabled look, ClearChildFocus resets it to normal. The native edit is
// shown or hidden in either case, and TRUE means that the look changed.
BOOL CDuiEdit::ChangeFocus(BOOL focus, bool evenWhenDisabled) {
    bool changed = false;
    if (focus) {
        m_bIsActive = true;
        changed = ChangeStates(enBSDown, enBSDown);
        ShowEditWnd();
    } else {
        m_bIsActive = false;
        if (!m_bIsDisable || evenWhenDisabled) {
            changed = ChangeStates(enBSNormal, enBSNormal);
        }
        HideEditWnd();
    }
    if (changed) {
        InvalidateControl();
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiEdit::SetControlFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    return ChangeFocus(focus, false);
}

BOOL CDuiEdit::ClearChildFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    return ChangeFocus(focus, true);
}

bool CDuiEdit::IsEditing() {
    // Judged by the image state alone, not by whether a native edit exists or is visible.
    return m_enImageState == enBSDown;
}

// Tests the small image's rectangle and answers whether the hover look is out of date, not simply
// whether the point is on the image. In the normal state TRUE means the point is on it; in the
// hover state TRUE means the point has left it. The down state always gives FALSE.
BOOL CDuiEdit::HitTestRightImage(CPoint point) {
    if (m_enImageState == enBSDown) {
        return FALSE;
    }
    const bool on = SmallImageRect().PtInRect(point) != FALSE;
    return (m_enImageState == enBSNormal ? on : !on) ? TRUE : FALSE;
}

// ---- Mouse and keys --------------------------------------------------------------

BOOL CDuiEdit::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const int imageBefore = m_enImageState;
    int imageState = m_enImageState;
    // New states are gathered in locals and stored at the end, so a handler called by the leave
    // message still sees the old ones.
    int controlState = m_enControlState;
    if (CRect(m_rc).PtInRect(point)) {
        controlState = enBSHover;
        // The down look belongs to an active edit and must outlast pointer movement, so only the
        // other states follow the pointer on and off the small image.
        if (m_enImageState != enBSDown) {
            imageState = SmallImageRect().PtInRect(point) ? enBSHover : enBSNormal;
            if (imageState == enBSNormal && imageBefore != enBSNormal) {
                SendMessage(MSG_EDIT_SMALL_IMAGE_LEAVE, 1, 2);
            }
        }
    } else {
        if (m_enImageState != enBSNormal) {
            SendMessage(MSG_EDIT_SMALL_IMAGE_LEAVE, 1, 2);
        }
        if (m_enImageState != enBSDown) {
            imageState = enBSNormal;
            controlState = enBSNormal;
        }
    }
    if (ChangeStates(imageState, controlState)) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    // Kept for the comparison at the end, since the branches below write the state fields directly
    // instead of going through ChangeStates.
    const int imageBefore = m_enImageState;
    const int controlBefore = m_enControlState;
    if (CRect(m_rc).PtInRect(point)) {
        if (m_bIsSmallImage && SmallImageRect().PtInRect(point)) {
            m_bDown = true;
            // Each press on the small image flips the active flag: the first gives the down look,
            // the next goes back to hover. The native edit is hidden both times.
            m_bIsActive = !m_bIsActive;
            m_enImageState = m_bIsActive ? enBSDown : enBSHover;
            // In this message the first argument is 1 for the small image and 2 for the rest of
            // the control; the second is 1 for a press and 2 for a release.
            SendMessage(MSG_EDIT_MOUSE, 1, 1);
            HideEditWnd();
        } else {
            // A press on the text ends the active state that the small image or the focus had set,
            // before the native edit comes up.
            if (m_bIsActive) {
                m_bIsActive = false;
                m_enImageState = enBSHover;
            }
            ShowEditWnd();
            SendMessage(MSG_EDIT_MOUSE, 2, 1);
        }
    } else {
        m_enImageState = enBSNormal;
        m_enControlState = enBSNormal;
    }
    if (imageBefore != m_enImageState || controlBefore != m_enControlState) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const int imageBefore = m_enImageState;
    const int controlBefore = m_enControlState;
    if (CRect(m_rc).PtInRect(point)) {
        // Done on release because the press is what creates and focuses the native edit. The range
        // 0 to -1 selects the whole text.
        if (m_bSelectAll && m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd())) {
            m_pEdit->SetSel(0, -1);
        }
        m_enControlState = enBSHover;
        if (m_bIsSmallImage && SmallImageRect().PtInRect(point)) {
            m_enImageState = m_bIsActive ? enBSDown : enBSHover;
            SendMessage(MSG_EDIT_MOUSE, 1, 2);
        } else {
            m_enImageState = m_bIsActive ? enBSDown : enBSNormal;
            SendMessage(MSG_EDIT_MOUSE, 2, 2);
        }
    } else if (!m_bIsActive) {
        // Reached only when the button is released outside an inactive control; an active one
        // keeps its look.
        m_enImageState = enBSNormal;
        m_enControlState = enBSNormal;
    }
    m_bDown = false;
    if (imageBefore != m_enImageState || controlBefore != m_enControlState) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiEdit::OnControlScroll(BOOL, UINT, CPoint, UINT) {
    return FALSE;
}

BOOL CDuiEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_events[EventKeyDown]) {
        // The handler's answer is not used here: OnControlKeyDown alone decides whether the key
        // counts as handled. OnKeyUp differs, as there a result other than zero is enough.
        SendMessage(MSG_KEY_DOWN, key, flags);
    }
    return OnControlKeyDown(key, repeat, flags);
}

BOOL CDuiEdit::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    LRESULT result = 0;
    if (m_events[EventKeyUp]) {
        result = CallDuiHandler(MSG_KEY_UP, key, flags);
    }
    // A result other than zero from the handler ends the evaluation, so the base class does not
    // see that key.
    return (result != 0 || CControlBaseFont::OnControlKeyUp(key, repeat, flags)) ? TRUE : FALSE;
}

BOOL CDuiEdit::OnControlKeyDown(UINT key, UINT, UINT) {
    // Return is claimed only while a native edit exists and "wantreturn" is set; otherwise FALSE
    // leaves the key to the caller.
    if (key == VK_RETURN && m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd())) {
        return m_bWantReturn;
    }
    return FALSE;
}

BOOL CDuiEdit::EnableEvent(const CString& name) {
    if (CControlBaseFont::EnableEvent(name)) {
        return TRUE;
    }
    if (name == L"edittextchange") {
        m_bTextChangeEvent = TRUE;
        return TRUE;
    }
    return FALSE;
}

LRESULT CDuiEdit::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    return CControlBaseFont::OnControlEvent(id, message, wParam, lParam);
}

// ---- Title, font and layout state ----------------------------------------------

void CDuiEdit::SetTitleText(const CString& title) {
    m_strTitle = title;
    if (m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd())) {
        m_pEdit->SetWindowText(title.GetString());
        // Start and end are both the text length, which selects nothing and puts the caret behind
        // the last character.
        m_pEdit->SetSel(title.GetLength(), title.GetLength());
    }
}

void CDuiEdit::OnEditTextChanged() {
    // The title is what a repaint draws: typed text asks for it as a
    // program's SetTitle does.
    UpdateControl(TRUE);
}

void CDuiEdit::SetFont(const CString& face, int size, int style) {
    // The window must be gone before its font is deleted. Clearing the handle makes the next
    // CreateEditWnd build a font from the new settings.
    DestroyEditWnd();
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    CControlBaseFont::SetFont(face, size, style);
}

void CDuiEdit::SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    // A password is never written anywhere.
    if (!IsControlVisible() || m_bPassword) {
        return;
    }
    if (!value.IsObject()) {
        value.SetObject();
    }
    rapidjson::Value state(rapidjson::kObjectType);
    state.AddMember("text", StateText(m_strTitle, allocator), allocator);
    // The text is nested under the control's name: a control named "user" holding "abc" adds
    // {"user":{"text":"abc"}}. AddMember does not look for duplicates, so names should be unique
    // within one saved object.
    value.AddMember(StateText(m_strName, allocator), state, allocator);
}

void CDuiEdit::LoadState(const rapidjson::Value& value) {
    if (!value.IsObject() || m_bPassword) {
        return;
    }
    const auto found = FindStateMember(value, m_strName);
    // The end check has to come first, as the iterator may not be read there. A missing entry or
    // one of the wrong type leaves the title as it is.
    if (found == value.MemberEnd() || !found->value.IsObject()) {
        return;
    }
    const auto text = found->value.FindMember("text");
    if (text == found->value.MemberEnd() || !text->value.IsString()) {
        return;
    }
    CControlBaseFont::SetTitle(StateString(text->value));
}

// ---- Drawing ---------------------------------------------------------------------

void CDuiEdit::DrawEditImage(Gdiplus::Graphics& graphics, Gdiplus::Image* image, SIZE frame, int count, int x,
                             int y, int width, int height) {
    if (image == nullptr || frame.cx <= 0 || frame.cy <= 0) {
        return;
    }
    // Frames lie side by side, so the offset is the frame number times the width: frame 2 of a
    // strip with 16 pixel cells starts at 32. The cell is scaled if the target size differs from
    // it.
    const int source = FrameOf(m_enImageState, count) * frame.cx;
    graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), source, 0, frame.cx, frame.cy,
                       Gdiplus::UnitPixel);
}

void CDuiEdit::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // An edit narrower or lower than the padding around its text would draw
    // the text, and the images, past its own edges.
    const CDuiClipScope within(dc, m_rc);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    const Gdiplus::ARGB back = m_clrBack.GetColor();
    // 1-2: the background.
    if (!m_bFrameColor) {
        if (m_pImage != nullptr && m_sizeImage.cx > 0) {
            // The background follows the control state, while the images drawn later follow the
            // image state, so the two can show different looks at once.
            const int frame = FrameOf(m_enControlState, m_nImagePicCount);
            DrawImageNineGrid(graphics, m_pImage, m_rc, frame * m_sizeImage.cx, 0, m_sizeImage.cx,
                              m_sizeImage.cy, 4);
        }
        if (m_bBackColor) {
            Gdiplus::SolidBrush fill{Gdiplus::Color(back)};
            // Painted over the skin but 2 pixels inside it, so the skin's border stays visible.
            graphics.FillRectangle(&fill, m_rc.left + 2, m_rc.top + 2, width - 4, height - 4);
        }
    } else {
        Gdiplus::SolidBrush fill{Gdiplus::Color(back)};
        Gdiplus::Pen pen(Gdiplus::Color(m_clrFrame.GetColor()), 2);
        // With a frame colour the skin image is not drawn at all, and the inside is filled only if
        // a back colour was set. The pen is 2 wide and centred on its path, so starting 1 pixel in
        // keeps the line within the control.
        DrawRoundRect(graphics,
                      Gdiplus::RectF(
                          static_cast<Gdiplus::REAL>(m_rc.left + 1), static_cast<Gdiplus::REAL>(m_rc.top + 1),
                          static_cast<Gdiplus::REAL>(width - 2), static_cast<Gdiplus::REAL>(height - 3)),
                      2, m_bBackColor ? &fill : nullptr, &pen);
    }
    // 3-5: the images.
    DrawEditImage(graphics, m_pLeftImage, m_sizeLeftImage, m_nLeftImageCount, m_rc.left + 4,
                  m_rc.top + (height - m_sizeLeftImage.cy) / 2, m_sizeLeftImage.cx, m_sizeLeftImage.cy);
    DrawEditImage(graphics, m_pRightImage, m_sizeRightImage, m_nRightImageCount,
                  m_rc.right - m_sizeRightImage.cx - 10, m_rc.top + (height - m_sizeRightImage.cy) / 2,
                  m_sizeRightImage.cx, m_sizeRightImage.cy);
    if (m_pSmallImage != nullptr) {
        const int bandTop = m_rc.top + 2;
        const int band = height - 4;
        // A control too low for the small image squeezes it instead of cutting it: at height 16
        // the band is 12, so a 16 pixel image is drawn 12 high. At height 30 it keeps its size and
        // starts at 7, where SmallImageRect puts it too.
        const bool fits = band >= m_sizeSmallImage.cy;
        DrawEditImage(graphics, m_pSmallImage, m_sizeSmallImage, m_nSmallImageCount,
                      m_rc.right - m_sizeSmallImage.cx - 2,
                      fits ? bandTop + (band - m_sizeSmallImage.cy) / 2 : bandTop, m_sizeSmallImage.cx,
                      fits ? m_sizeSmallImage.cy : band);
    }
    // 6-9: the text, or the hint.
    const Gdiplus::Font font(m_strFont.GetString(),
                             static_cast<Gdiplus::REAL>(m_nFontWidth + (m_bSelFont ? 2 : 0)), m_fontStyle,
                             Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(m_strAlign == L"center"  ? Gdiplus::StringAlignmentCenter
                        : m_strAlign == L"right" ? Gdiplus::StringAlignmentFar
                                                 : Gdiplus::StringAlignmentNear);
    if (m_bMultiLine) {
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    } else {
        // Single-line text is centred vertically and does not wrap. Trailing spaces are measured
        // so that they count when the text is centred or aligned to the right.
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(m_rcText.left),
                                static_cast<Gdiplus::REAL>(m_rcText.top + 2),
                                static_cast<Gdiplus::REAL>(m_rcText.right - m_rcText.left),
                                static_cast<Gdiplus::REAL>(m_rcText.bottom - m_rcText.top - 2));
    if (!m_strTitle.IsEmpty()) {
        CString shown = m_strTitle;
        if (m_bPassword) {
            // One star for each character of the title, so the password itself is not passed to
            // DrawString.
            shown = CString(L'*', m_strTitle.GetLength());
        }
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrText.GetColor())};
        graphics.DrawString(shown.GetString(), -1, &font, layout, &format, &brush);
    } else if (!m_strTooltip.IsEmpty()) {
        // The tooltip text serves as the hint and appears only while the title is empty.
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrTooltip.GetColor())};
        graphics.DrawString(m_strTooltip.GetString(), -1, &font, layout, &format, &brush);
    }
}

// ---- The native edit ---------------------------------------------------------------

CRect CDuiEdit::EditWindowRect() {
    CRect rect(m_rcText);
    if (m_bMultiLine) {
        rect.top += 2;
    } else {
        rect.top += (m_rc.bottom - m_rc.top - 24) / 2 - (m_nFontWidth > 12 ? 1 : 0);
    }
    if (auto* parent = dynamic_cast<CControlBase*>(m_pParent)) {
        CPoint corner = rect.TopLeft();
        parent->TransformPoint(corner);
        // Moves the rectangle by the opposite of what TransformPoint did to its corner: if 10, 50
        // became 10, 80, the window goes up by 30 and its top is at 20.
        rect.OffsetRect(rect.left - corner.x, rect.top - corner.y);
    }
    return rect;
}

bool CDuiEdit::CreateEditWnd(const CRect& rect) {
    TestMainThread();
    // The plain edit kind serves only for opaque black text without a back colour; anything else
    // needs a kind that is given its colours on construction.
    const bool colored = m_bBackColor || m_clrText.GetColor() != kOpaqueBlack;
    if (colored || m_bScrollEdit) {
        const CColorRef backColor = m_clrBack.ToColorRef();
        const CColorRef textColor = m_clrText.ToColorRef();
        // The top byte of the colour is its alpha, so 0x00FFFFFF counts as transparent and
        // 0xFFFFFFFF does not.
        const BOOL transparent = (m_clrBack.GetColor() >> 24) == 0 ? TRUE : FALSE;
        if (m_bScrollEdit && colored) {
            m_pEdit = std::make_unique<CScrollEdit>(this, backColor, textColor, transparent);
        } else if (colored) {
            m_pEdit = std::make_unique<CColorEdit>(this, backColor, textColor, transparent);
        }
    }
    // Covers the uncoloured case, including a scroll edit that has no colours.
    if (!m_pEdit) {
        m_pEdit = std::make_unique<CVornelEdit4Dui>(this);
    }
    DWORD style = 0x50010000;  // child, visible, tab stop
    style |= m_bWantReturn ? ES_WANTRETURN : 0;
    style |= m_bMultiLine ? ES_MULTILINE : 0;
    style |= m_bAutoHScroll ? ES_AUTOHSCROLL : 0;
    style |= m_bAutoVScroll ? ES_AUTOVSCROLL : 0;
    style |= m_bNumber ? ES_NUMBER : 0;
    style |= m_bReadOnly ? ES_READONLY : 0;
    if (m_strAlign == L"center") {
        style |= ES_CENTER;
    } else if (m_strAlign == L"right") {
        style |= ES_RIGHT;
    }
    if (!m_pEdit->Create(style, rect, m_hWnd, static_cast<UINT>(m_uID))) {
        // Dropping the object keeps the pointer null after a failure, so the next show tries again
        // from the start.
        m_pEdit.reset();
        return false;
    }
    if (m_hFont == nullptr) {
        // One and a half times the font size, less 2 above size 12: 12 gives 18, and 14 gives 21 -
        // 2 = 19. Multiplying before dividing keeps the fraction from being lost early.
        const int height = m_nFontWidth * 18 / 12 - (m_nFontWidth > 12 ? 2 : 0);
        // The style bits are 1 bold, 2 italic, 4 underline and 8 strikeout, so a style of 3 gives
        // a bold italic font.
        m_hFont = CreateFontW(height, 0, 0, 0, (m_fontStyle & 1) ? 700 : 400, (m_fontStyle & 2) ? 1 : 0,
                              (m_fontStyle & 4) ? 1 : 0, (m_fontStyle & 8) ? 1 : 0, 134, 0, 0, 0, 0x20,
                              m_strFont.GetString());
    }
    m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    m_pEdit->SetWindowText(m_strTitle.GetString());
    if (m_bPassword) {
        m_pEdit->SetPasswordChar(L'*');
    }
    if (m_nMaxChar > 0) {
        m_pEdit->LimitText(m_nMaxChar);
    }
    if (m_bScrollEdit) {
        // A later limit replaces the earlier one, so a scroll edit takes 2000 characters whatever
        // m_nMaxChar says.
        m_pEdit->LimitText(2000);
    }
    m_pEdit->SetSel(m_strTitle.GetLength(), -1);
    return true;
}

void CDuiEdit::ShowEditWnd() {
    // 1: read-only and disabled edits never get a native edit.
    if (m_bReadOnly || m_bIsDisable) {
        return;
    }
    const CRect rect = EditWindowRect();
    if (m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd())) {
        m_pEdit->ShowWindow(SW_SHOWNOACTIVATE);
        CRect current;
        m_pEdit->GetWindowRect(&current);
        // GetWindowRect answers in screen coordinates, while rect is relative to the parent
        // window. Both corners are converted so that the comparison below is like with like and
        // the window moves only when it has to.
        if (HWND parent = ::GetParent(m_pEdit->GetSafeHwnd())) {
            ::ScreenToClient(parent, reinterpret_cast<POINT*>(&current.left));
            ::ScreenToClient(parent, reinterpret_cast<POINT*>(&current.right));
        }
        if (current != rect) {
            m_pEdit->MoveWindow(&rect, TRUE);
        }
    } else if (!CreateEditWnd(rect)) {
        return;
    }
    // 8: every time.
    ShowScrollBar(m_pEdit->GetSafeHwnd(), SB_VERT, m_bShowVScroll);
    ShowScrollBar(m_pEdit->GetSafeHwnd(), SB_HORZ, m_bShowHScroll);
    // The check at the top let only enabled, writable controls through, so these two calls clear
    // any disabled or read-only state left on a reused window.
    m_pEdit->EnableWindow(!m_bIsDisable);
    m_pEdit->SetReadOnly(m_bReadOnly);
    // Comes last, because a window that is hidden or disabled cannot properly take the keyboard
    // focus.
    m_pEdit->SetFocus();
}

void CDuiEdit::HideEditWnd() {
    if (m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd())) {
        TestMainThread();
        // Hiding keeps the window with its text and settings, so the next ShowEditWnd can reuse it
        // instead of creating one.
        m_pEdit->ShowWindow(SW_HIDE);
    }
}

void CDuiEdit::DestroyEditWnd() {
    if (!m_pEdit) {
        return;
    }
    TestMainThread();
    // The member is emptied before the window is destroyed, so messages that arrive during
    // DestroyWindow and lead back into this class find no edit and do nothing. The object itself
    // is freed at the end of the function, after its window is gone.
    std::unique_ptr<CVornelEdit4Dui> edit = std::move(m_pEdit);
    if (::IsWindow(edit->GetSafeHwnd())) {
        edit->DestroyWindow();
    }
}
