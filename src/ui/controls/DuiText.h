#pragma once
// CDuiText ("text"): the toolkit's static text. It renders its whole title
// into its rendering cache and copies the visible part to the window, so a
// text taller than the control scrolls with its own vertical scroll bar
// (child id 1). The title may carry colour markup: "<#RRGGBB>" (or
// "<#AARRGGBB>", or "<key:token>") colours the text that follows it up to the
// next tag or the end of the line; text before the first tag is not shown.
// Besides it offers a highlighted substring ("mask"), a one-pixel shadow, a
// hover colour, an icon before the text, a solid or see-through background
// and font-size fitting. UI thread only.

#include <map>
#include <memory>
#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiScrollVertical;

namespace Gdiplus {
class Font;
class Graphics;
class StringFormat;
class StringLayout;
}  // namespace Gdiplus

class CDuiText : public CControlBaseFont {
public:
    // One coloured run of the title: the colour text as the markup gave it
    // (hexadecimal digits, or "key:" and a design token) and its text.
    struct Segment {
        CString color;
        CString text;
    };

    CDuiText(HWND hWnd, CDuiObject* parent);
    ~CDuiText() override;

    static LPCTSTR GetClassNameStatic() { return L"text"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"text"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Repaints only when the text differs from the last one set.
    void SetTitle(const CString& title) override;
    // Parses the markup: the title becomes the segments' texts run together
    // (the text itself when it holds no tag).
    void SetTitleText(const CString& title) override;

    // The height of the title laid out at the control's width (8 less with
    // scrolling), in the control's font and alignment.
    int GetTextHeight();
    // The scroll bar's image (image value grammar); on success the text
    // scrolls.
    HRESULT SetScrollImage(const CString& value, BOOL loading);

    const std::vector<Segment>& GetSegments() const { return m_vecSegments; }
    const CString& GetRawTitle() const { return m_strRawTitle; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScrollV; }
    BOOL IsScrollEnabled() const { return m_bEnableScroll; }
    // The greater of the last measured text height and the control height.
    int GetStoredTextHeight() const { return m_nTextHeight; }
    // 0 normal, 1 pointer over the control, 2 left button pressed on it.
    int GetHoverState() const { return m_nHoverState; }

private:
    // What the title was laid out with: it is laid out again only when one
    // of these changed, never merely because it is painted again.
    struct LayoutKey {
        CString rawTitle;
        CString title;
        CString face;
        int size = 0;
        int style = 0;
        int align = 0;
        int valign = 0;
        int flags = 0;
        bool ellipsis = false;
        float left = 0;  // the layout rectangle
        float width = 0;
        float height = 0;
        int controlWidth = 0;
        CString mask;  // the highlighted part and where it was found
        int maskAt = -1;
        bool operator==(const LayoutKey&) const = default;
    };
    // A character of the segments where it is drawn, in the memory DC.
    struct PlacedCharacter {
        float left = 0;
        float top = 0;
        wchar_t character = 0;
        int segment = 0;
    };
    // A character laid out alone from a point, and its measured size.
    struct CharacterLayout {
        float width = 0;
        float height = 0;
        std::unique_ptr<Gdiplus::StringLayout> layout;
    };

    HRESULT SetFlaggedColor(CColor& color, BOOL& flag, const CString& value, BOOL loading);
    // SetScrollImage's work: the bar's image, and on success scrolling on.
    HRESULT TakeScrollImage(const CString& value, BOOL loading);
    // The text height for the paint: shows the scroll bar when the text is
    // taller than the control and gives it the height as its range.
    int MeasureForPaint();
    BOOL SetHoverState(int state);
    // The background of the label's rows [top, bottom), the picture's rows.
    void DrawBackground(CDC& dc, int drawHeight, int offset, int top, int bottom);
    // Draws what shows of the title in the rows [bandTop, bandBottom).
    void DrawTitle(int drawHeight, int bandTop, int bandBottom);
    LayoutKey KeyOf(int flags, bool ellipsis, const Gdiplus::RectF& layout) const;
    // The whole title laid out in the rectangle (kept until the key changes).
    const Gdiplus::StringLayout& TitleLayout(const LayoutKey& key, const Gdiplus::Font& font,
                                             const Gdiplus::StringFormat& format,
                                             const Gdiplus::RectF& layout);
    // Every character of the segments placed from the corner of the title's
    // box, wrapped at the control's width (kept until the key changes).
    void PlaceSegments(const LayoutKey& key, const Gdiplus::Font& font,
                       const Gdiplus::StringFormat& pointFormat, const Gdiplus::RectF& box);
    const CharacterLayout& Character(wchar_t character, const Gdiplus::Font& font,
                                     const Gdiplus::StringFormat& pointFormat);
    void DrawSegments(Gdiplus::Graphics& graphics, int bandTop, int bandBottom);
    // The three parts around the mask laid out from (0, 0), and the widths
    // of the first two (kept until the key changes).
    void LayOutMaskParts(const LayoutKey& key, const Gdiplus::Font& font,
                         const Gdiplus::StringFormat& pointFormat, int maskAt);
    // The title fitted into the rectangle (moved by the shift) as
    // DrawTextLayout fits it; null when the font's family is unknown.
    const Gdiplus::StringLayout* FittedLayout(const LayoutKey& key, const Gdiplus::PointF& shift,
                                              Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect,
                                              const Gdiplus::Font& font, const Gdiplus::StringFormat& format);

    CDuiScrollVertical* m_pScrollV = nullptr;  // child id 1, owned through the child list
    BOOL m_bEnableScroll = FALSE;
    int m_nScrollWidth = 8;
    int m_nSingleLine = 0;
    BOOL m_bHoverColorSet = FALSE;
    BOOL m_bShadowColorSet = FALSE;
    BOOL m_bBackColorSet = FALSE;
    CColor m_clrBack{0xFF008000u};
    CColor m_clrText{0xFE000000u};
    CColor m_clrHover{0xFF805050u};
    CColor m_clrShadow{0xFF505050u};
    CColor m_clrMark{0xFFED801Bu};
    CString m_strMask;
    int m_nMaskStart = 0;
    int m_nHoverState = 0;
    int m_nTextHeight = 0;
    int m_nBkTransparent = 0;  // percent
    std::vector<Segment> m_vecSegments;
    CString m_strRawTitle;
    bool m_bAdaptiveSize = false;

    // Kept layouts; all made and used on the UI thread.
    bool m_bHeightKnown = false;
    LayoutKey m_heightKey;
    int m_nLaidOutHeight = 0;
    std::unique_ptr<Gdiplus::StringLayout> m_pHeightLayout;  // the title measured at m_heightKey
    LayoutKey m_titleKey;
    std::unique_ptr<Gdiplus::StringLayout> m_pTitleLayout;
    bool m_bSegmentsPlaced = false;
    LayoutKey m_segmentKey;
    std::vector<PlacedCharacter> m_vecPlaced;  // in drawing order, tops never decreasing
    float m_fTallestCharacter = 0;
    LayoutKey m_characterKey;  // only the font and the flags count
    std::map<wchar_t, CharacterLayout> m_mapCharacters;
    bool m_bMaskLaidOut = false;
    LayoutKey m_maskKey;
    std::unique_ptr<Gdiplus::StringLayout> m_pMaskParts[3];
    float m_fMaskFirstWidth = 0;
    float m_fMaskWidth = 0;
    // The fitted title per shift (the shadow's and the text's).
    struct FittedTitle {
        float shiftX = 0;
        float shiftY = 0;
        std::unique_ptr<Gdiplus::StringLayout> layout;
    };
    LayoutKey m_fittedKey;
    std::vector<FittedTitle> m_vecFitted;
    // The picture holds the rows of the label from this one down: those
    // that show and a few lines around them.
    int m_nPictureTop = 0;
    int m_nLineHeight = 0;  // of the font the text height was measured in
};
