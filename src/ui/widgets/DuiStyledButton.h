#pragma once
// CDuiStyledButton: the base of the styled buttons. A CDuiButton whose image
// strip is not loaded from a file but drawn from its styled components, four
// frames (normal, hover, pressed, disabled) side by side. The strip is made
// again after its preset, after loading, on every change of the button's
// rectangle and on a skin refresh, so token-bound colours follow the theme; it is drawn when
// the button is next painted (or its strip asked for), so that buttons laid
// out beyond the view cost no picture. What it is drawn from is a copy of
// the components taken when it was made again: a component changed from
// code since shows only once the strip is made again, however often the
// window lets go of the strip and it is drawn anew. Each subclass
// creates its components, names its XML tag and applies its "btn-type"
// preset; XML child elements named after a component configure it after the
// preset. UI thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ScratchPicture.h"

class CStyledComponent;

// The opacity of a state's title: parameter 5 for hover, parameter 6 for
// disabled (an absent parameter reads as 0), 1.0 otherwise.
float GetStyledStateOpacity(int state);

// The class-name test of the styled buttons: their own tag, then "button",
// "controlfont" and "control".
BOOL IsStyledButtonClassName(LPCTSTR className, LPCTSTR tag);

class CDuiStyledButton : public CDuiButton {
public:
    CDuiStyledButton(HWND hWnd, CDuiObject* parent);
    ~CDuiStyledButton() override;

    // Attributes, preset (through OnInit), child elements, then the strip.
    int Load(DuiXmlNode element) override;
    // The preset, then the strip made again with it.
    int OnInit() override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void RefreshSkin() override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // An image given takes the strip's place until the strip is made again.
    BOOL SetImage(const CString& file) override;
    BOOL SetImageResource(UINT resourceId, const CString& resourceType) override;

    // The subclass's "btn-type" preset.
    virtual void ApplyBtnType() = 0;

    // Takes ownership; the first component under a name is the one found.
    void AddComponent(const CString& name, CStyledComponent* component);
    CStyledComponent* GetComponent(const CString& name) const;
    // A component of the name that is also of class T, or null.
    template <typename T>
    T* GetComponentAs(const CString& name) const {
        return dynamic_cast<T*>(GetComponent(name));
    }
    void RemoveAllComponents();
    std::size_t GetComponentCount() const { return m_vecComponents.size(); }
    // The strip, drawn first if the button changed since it was drawn; null
    // for a button without a size.
    Gdiplus::Image* GetStrip();
    // Hands each attribute of the child element to the component of the
    // element's name; an element naming no component is skipped.
    void LoadComponentNode(DuiXmlNode node);
    // How many times the strip has been drawn.
    int GetRenderCount() const { return m_nRenderCount; }

protected:
    // Makes the strip again from the components as they are now; it is
    // drawn when next needed.
    void InvalidateStrip();
    // The strip is made for the frames drawn here: kept, charged to the
    // window, while the window has room for it, else made for this drawing
    // only (the same pixels, drawn again the next time frames are drawn).
    void RenderFrames(CDC& dc, int first, int last, bool strip, const CRect& shown) override;
    // "btn-type" as one of `words`: `type` becomes the word's place plus
    // `firstCode` (result 1); E_FAIL for any other word, `type` unchanged.
    template <std::size_t N>
    static HRESULT SetStyledTypeWord(int& type, const CString& value, const wchar_t* const (&words)[N],
                                     int firstCode = 0) {
        for (std::size_t i = 0; i < N; ++i) {
            if (value == words[i]) {
                type = static_cast<int>(i) + firstCode;
                return 1;
            }
        }
        return E_FAIL;
    }
    // The attributes of a button whose "btn-type" is a text: the styled
    // button's own first, then "btn-type" into `type` after the toolkit's
    // string substitution (result 1); E_FAIL for any other name.
    HRESULT SetAttributeWithTypeText(const CString& name, const CString& value, BOOL loading, CString& type);

private:
    // Draws states first..last of the strip from the components (the other
    // frames stay clear). A strip for one draw (`scratchCap` above 0, its
    // bound in pixels) is drawn over scratch memory when it fits.
    void RenderComponents(int firstState, int lastState, std::int64_t scratchCap = 0);
    // Charges the strip just drawn to the window's budget.
    void KeepStrip(std::int64_t shownPixels, bool pinned);
    // Lets go of the strip without marking the button changed: the frames
    // drawn from it stay right.
    void DropStrip();
    void LetGoOfStrip();

    std::vector<std::unique_ptr<CStyledComponent>> m_vecComponents;  // drawing order
    std::map<CString, CStyledComponent*> m_mapComponents;
    // The components as they were when the strip was last made again: what
    // it is drawn from, whenever that is.
    std::vector<std::unique_ptr<CStyledComponent>> m_vecStripComponents;
    int m_nRenderCount = 0;
    bool m_bStripStale = true;  // not drawn since the button last changed
    CDrawingBudget::Kept m_keptStrip;
    // The memory under a strip drawn for one draw past the budget.
    CScratchPicture m_stripScratch;
};
