/*
 * Keeps the title, font, alignment and picture settings of a control and turns markup attributes
 * into them. SetAttribute offers each name to the base class first and then tries its own. Picture
 * values pass through LoadImageText to SetImage or SetImageResource, which drop the old picture,
 * load the new one and finish in TakeImage or ShowImageGone. The frame count divides the picture
 * width at load time, so it has to be set before the picture. SetTitle, SetFont and the alignment
 * setters compare with the stored value first, so setting the same alignment twice asks for no
 * second repaint.
 */
#include "ui/toolkit/ControlBaseFont.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiFontInfo.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"

// Takes the values SetAttribute stores for "align": 0x4000 (center) gives 1 and 0x8000 (right)
// gives 2. Anything else, 0 included, falls back to 0 for left.
int ToHorzAlignIndex(int horizontalAlignment) {
    return horizontalAlignment == 0x4000 ? 1 : (horizontalAlignment == 0x8000 ? 2 : 0);
}

// The vertical counterpart: 0x1000 (middle) gives 4, 0x2000 (bottom) gives 8, and any other value
// counts as top.
int ToVertAlignFlag(int verticalAlignment) {
    return verticalAlignment == 0x1000 ? 4 : (verticalAlignment == 0x2000 ? 8 : 0);
}

CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* parent)
    : CControlBase(hWnd, parent), m_strFont(DuiSystem::GetDefaultFont(CString())) {}

// Despite its name, m_nFontWidth holds the font size: MeasureTitle hands it to GDI+ as a size in
// pixels.
CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* parent, UINT id, int left, int top, int right,
                                   int bottom, const CString& title, BOOL visible, BOOL disabled, BOOL response,
                                   const CString& fontFace, int fontSize, int fontStyle)
    : CControlBase(hWnd, parent, id, left, top, right, bottom, visible, disabled, response),
      m_strTitle(title),
      m_strFont(DuiSystem::GetDefaultFont(fontFace)),
      m_nFontWidth(fontSize),
      m_fontStyle(fontStyle) {}

// The control owns its picture, so a pointer obtained from GetImage is valid only until the next
// load or the end of the control.
CControlBaseFont::~CControlBaseFont() { delete m_pImage; }

BOOL CControlBaseFont::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    return (name == L"controlfont" || name == L"control") ? TRUE : FALSE;
}

// The mark for a new rendering is set even for a hidden or parentless control; only the notice to
// the parent depends on both.
void CControlBaseFont::RepaintIfVisible() {
    SetUpdate(FALSE);  // title, font, alignment or image changed: render again
    if (m_bIsVisible && m_pParent != nullptr) {
        m_pParent->OnControlUpdate(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, TRUE, this);
    }
}

// The answers differ by attribute. "image" and "skin" give 1 while loading and 0 afterwards,
// "align" and "valign" give 0, and plain settings such as "fontwidth" give 1. An unknown name or a
// refused value gives E_FAIL.
HRESULT CControlBaseFont::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // Any negative answer of the base means "not taken": try the names here.
    HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const HRESULT done = loading ? 1 : 0;
    if (name == L"title") {
        return SetTitleMarkup(value, loading);
    }
    if (name == L"font") {
        return SetFontByName(value, loading);
    }
    if (name == L"fontname") {
        // ParseDuiString changes its argument in place, so it works on a copy of the constant
        // value.
        CString face = value;
        ParseDuiString(face);
        m_strFont = face;
        return 1;
    }
    if (name == L"fontwidth") {
        m_nFontWidth = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"valign") {
        if (value == L"top") {
            m_uVAlignment = 0;
        } else if (value == L"middle") {
            m_uVAlignment = 0x1000;
        } else if (value == L"bottom") {
            m_uVAlignment = 0x2000;
        } else {
            return E_FAIL;
        }
        return 0;
    }
    if (name == L"align") {
        if (value == L"left") {
            m_uAlignment = 0;
        } else if (value == L"center") {
            m_uAlignment = 0x4000;
        } else if (value == L"right") {
            m_uAlignment = 0x8000;
        } else {
            return E_FAIL;
        }
        return 0;
    }
    if (name == L"image") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        CString file;
        if (!DuiSystem::ResolveImageReference(value, file)) {
            return E_FAIL;
        }
        return LoadImageText(file) ? done : E_FAIL;
    }
    if (name == L"skin") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // The name is kept before the lookup, so RefreshSkin can try it again even if the current
        // skin has no entry for it.
        m_strSkinName = value;
        const CString file = DuiSystem::Instance()->GetSkin(value);
        if (file.IsEmpty()) {
            return E_FAIL;
        }
        return LoadImageText(file) ? done : E_FAIL;
    }
    if (name == L"img-count") {
        // Only stored here: TakeImage reads it at the next load, so in markup this attribute must
        // come before "image" or "skin".
        m_nImagePicCount = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"ellipsis") {
        m_bEllipsis = ParseBoolValue(value);
        return 1;
    }
    if (name == L"auto-changeline") {
        m_bAutoChangeLine = ParseBoolValue(value);
        return 1;
    }
    return E_FAIL;
}

BOOL CControlBaseFont::LoadImageText(const CString& text) {
    // The dot alone decides: "201" is resource 201, while "back.png" is a file. Text with neither
    // a dot nor leading digits becomes resource 0.
    if (text.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(text.GetString()));
        if (SetImageResource(id, L"PNG")) {
            return TRUE;
        }
        return SetImageResource(id, L"BMP");
    }
    return SetImage(text);
}

// Takes ownership of a non-null picture. The pointer is simply overwritten, so the caller must
// have deleted the old picture already.
BOOL CControlBaseFont::TakeImage(Gdiplus::Image* image) {
    m_pImage = image;
    // A frame count of 0 or less would divide by zero: one frame then.
    const int count = m_nImagePicCount > 0 ? m_nImagePicCount : 1;
    // Integer division drops a remainder: a picture 202 wide with 4 frames gives frames of 50, and
    // with a count of 0 the single frame is 202 wide.
    m_sizeImage.cx = static_cast<int>(image->GetWidth()) / count;
    m_sizeImage.cy = static_cast<int>(image->GetHeight());
    RepaintIfVisible();
    return TRUE;
}

// m_sizeImage still holds the size of the last loaded picture here, so test GetImage, not the
// frame width, to learn whether there is a picture.
BOOL CControlBaseFont::ShowImageGone() {
    // The old picture was deleted before the load: the window must stop
    // showing it, as it shows a new one.
    RepaintIfVisible();
    return FALSE;
}

BOOL CControlBaseFont::SetImage(const CString& file) {
    delete m_pImage;
    // Cleared at once, because the load below may fail and the repaint that follows must not meet
    // a deleted picture.
    m_pImage = nullptr;
    // Through the toolkit's image loader, so that a file under "skins\" comes
    // from the light theme's folder as the buttons' images do.
    Gdiplus::Image* image = nullptr;
    if (!DuiSystem::Instance()->LoadImageFile(file, m_nImageEcm, image) || image == nullptr) {
        return ShowImageGone();
    }
    return TakeImage(image);
}

BOOL CControlBaseFont::SetImageResource(UINT resourceId, const CString& resourceType) {
    delete m_pImage;
    m_pImage = nullptr;
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_nImageEcm, image) || image == nullptr) {
        return ShowImageGone();
    }
    return TakeImage(image);
}

// Runs the "skin" attribute again, since the same name may now lead to another file. Pictures set
// without a skin name are not reloaded here.
void CControlBaseFont::RefreshSkin() {
    if (!m_strSkinName.IsEmpty()) {
        SetAttribute(L"skin", m_strSkinName, FALSE);
    }
    CControlBase::RefreshSkin();
}

void CControlBaseFont::SetTitle(const CString& title) {
    if (title != m_strTitle) {
        // Stored through the virtual SetTitleText, as SetTitleMarkup does, so a derived class that
        // overrides it sees both ways of changing the title.
        SetTitleText(title);
        RepaintIfVisible();
    }
}

void CControlBaseFont::SetAlignment(int horizontal, int vertical) {
    if (horizontal != m_uAlignment || vertical != m_uVAlignment) {
        m_uAlignment = horizontal;
        m_uVAlignment = vertical;
        RepaintIfVisible();
    }
}

void CControlBaseFont::SetAlign(int horizontal) {
    if (horizontal != m_uAlignment) {
        m_uAlignment = horizontal;
        RepaintIfVisible();
    }
}

void CControlBaseFont::SetVAlign(int vertical) {
    if (vertical != m_uVAlignment) {
        m_uVAlignment = vertical;
        RepaintIfVisible();
    }
}

void CControlBaseFont::SetFont(const CString& face, int size, int style) {
    if (face != m_strFont || size != m_nFontWidth || style != m_fontStyle) {
        m_strFont = DuiSystem::GetDefaultFont(face);
        m_nFontWidth = size;
        m_fontStyle = style;
        RepaintIfVisible();
    }
}

void CControlBaseFont::SetFontStyle(int style) {
    if (style != m_fontStyle) {
        m_fontStyle = style;
        RepaintIfVisible();
    }
}

HRESULT CControlBaseFont::SetFontByName(const CString& fontName, BOOL loading) {
    return MarkAfterLoad(TakeFontByName(fontName, loading), loading);
}

// Face, size and style are replaced together, and only after the lookup succeeded; on E_FAIL the
// old font stays whole.
HRESULT CControlBaseFont::TakeFontByName(const CString& fontName, BOOL loading) {
    if (fontName.IsEmpty()) {
        return E_FAIL;
    }
    DuiFontInfo info;
    if (!DuiSystem::Instance()->GetFontInfo(fontName, info)) {
        return E_FAIL;
    }
    m_strFont = info.strFont;
    m_nFontWidth = info.nSize;
    m_fontStyle = info.nStyle;
    return loading ? 1 : 0;
}

HRESULT CControlBaseFont::SetTitleMarkup(const CString& text, BOOL loading) {
    CString title = text;
    ParseDuiString(title);
    SetTitleText(title);
    return MarkAfterLoad(loading ? 1 : 0, loading);
}

// Measures on a single line, whatever the "auto-changeline" setting says.
SIZE CControlBaseFont::MeasureTitle() {
    Gdiplus::FontFamily family(m_strFont.GetString());
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
    SIZE size{0, 0};
    MeasureStringNoWrap(size, font, m_strTitle);
    return size;
}

void CControlBaseFont::FitSizeToTitle() {
    const SIZE size = MeasureTitle();
    // Bold text gets 5 spare pixels and other styles 3. A bold title measured at 40 by 16 makes
    // the control 45 by 19. The test is for style 1 exactly, so bold combined with italic gets 3.
    const int width = size.cx + (m_fontStyle == 1 ? 5 : 3);
    const int height = size.cy + 3;
    CString text;
    text.Format(L"%d", width);
    SetAttribute(L"width", text, FALSE);
    text.Format(L"%d", height);
    SetAttribute(L"height", text, FALSE);
}
