#include "ui/widgets/DuiStyledButton.h"

#include <algorithm>

#include "core/centres/ParamCenter.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlNode.h"
#include "ui/widgets/StyledComponent.h"

namespace {

// The pixels of the bitmap `dc` draws into, what the window shows (0 when
// it draws into none).
std::int64_t TargetPixels(CDC& dc) {
    BITMAP target{};
    const HGDIOBJ bitmap = GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP);
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(target), &target) != sizeof(target)) {
        return 0;
    }
    return std::int64_t{target.bmWidth} * target.bmHeight;
}

}  // namespace

float GetStyledStateOpacity(int state) {
    const CParamCenter params;
    if (state == enBSHover) {
        return params.GetFloat(5);
    }
    if (state == enBSDisable) {
        return params.GetFloat(6);
    }
    return 1.0f;
}

BOOL IsStyledButtonClassName(LPCTSTR className, LPCTSTR tag) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    return (name == tag || name == L"button" || name == L"controlfont" || name == L"control") ? TRUE : FALSE;
}

CDuiStyledButton::CDuiStyledButton(HWND hWnd, CDuiObject* parent) : CDuiButton(hWnd, parent) {}

CDuiStyledButton::~CDuiStyledButton() {
    RemoveAllComponents();
}

void CDuiStyledButton::AddComponent(const CString& name, CStyledComponent* component) {
    if (component == nullptr) {
        return;
    }
    m_vecComponents.emplace_back(component);
    m_mapComponents.emplace(name, component);  // an existing name keeps its first component
}

CStyledComponent* CDuiStyledButton::GetComponent(const CString& name) const {
    const auto found = m_mapComponents.find(name);
    return found != m_mapComponents.end() ? found->second : nullptr;
}

void CDuiStyledButton::RemoveAllComponents() {
    m_mapComponents.clear();
    m_vecComponents.clear();
}

int CDuiStyledButton::Load(DuiXmlNode element) {
    CDuiObject::Load(element);
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) { LoadComponentNode(child); });
    InvalidateStrip();
    return 1;
}

int CDuiStyledButton::OnInit() {
    ApplyBtnType();
    // The strip shows the preset: a button made in code (a calendar's year
    // cell) has its position, and so its strip, before its preset.
    InvalidateStrip();
    return 1;
}

void CDuiStyledButton::LoadComponentNode(DuiXmlNode node) {
    if (!node.IsValid() || node.Name() == nullptr) {
        return;
    }
    CStyledComponent* component = GetComponent(CString(node.Name()));
    if (component == nullptr) {
        return;
    }
    for (DuiXmlNode attribute = node.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        component->SetAttribute(CString(attribute.Name()), CString(attribute.Value()), TRUE);
    }
}

void CDuiStyledButton::SetControlRect(int left, int top, int right, int bottom) {
    if (m_rc.left == left && m_rc.top == top && m_rc.right == right && m_rc.bottom == bottom) {
        return;
    }
    CDuiButton::SetControlRect(left, top, right, bottom);
    InvalidateStrip();
}

void CDuiStyledButton::RefreshSkin() {
    InvalidateStrip();
    CDuiButton::RefreshSkin();
}

void CDuiStyledButton::DrawControl(CDC& dc, CRect rcUpdate) {
    CDuiButton::DrawControl(dc, rcUpdate);
}

BOOL CDuiStyledButton::SetImage(const CString& file) {
    const BOOL taken = CDuiButton::SetImage(file);
    LetGoOfStrip();
    return taken;
}

BOOL CDuiStyledButton::SetImageResource(UINT resourceId, const CString& resourceType) {
    const BOOL taken = CDuiButton::SetImageResource(resourceId, resourceType);
    LetGoOfStrip();
    return taken;
}

void CDuiStyledButton::LetGoOfStrip() {
    // The picture given in the strip's place stays until the strip is made
    // again (a new size or skin): the window letting go of the strip's
    // budget entry must not take it, nor a draw make the strip over it.
    m_keptStrip.Release();
    m_stripScratch.Release();
    m_bStripStale = false;
}

void CDuiStyledButton::InvalidateStrip() {
    m_vecStripComponents.clear();
    m_vecStripComponents.reserve(m_vecComponents.size());
    for (const auto& component : m_vecComponents) {
        m_vecStripComponents.push_back(component->Clone());
    }
    DropStrip();
    SetUpdate(FALSE);
}

void CDuiStyledButton::DropStrip() {
    m_keptStrip.Release();
    delete m_pImage;
    m_pImage = nullptr;
    m_stripScratch.Release();
    m_sizeImage = SIZE{0, 0};
    m_bStripStale = true;
}

Gdiplus::Image* CDuiStyledButton::GetStrip() {
    if (m_bStripStale) {
        RenderComponents(enBSNormal, enBSDisable);
        CRect client(0, 0, 0, 0);
        if (m_hWnd != nullptr) {
            ::GetClientRect(m_hWnd, &client);
        }
        KeepStrip(std::int64_t{client.Width()} * client.Height(), false);
    }
    return m_pImage;
}

void CDuiStyledButton::KeepStrip(std::int64_t shownPixels, bool pinned) {
    if (m_pImage == nullptr) {
        return;
    }
    m_keptStrip = CDrawingBudget::Keep(CDrawingBudget::ForWindow(m_hWnd),
                                       std::int64_t{4} * m_sizeImage.cx * m_sizeImage.cy, shownPixels, pinned,
                                       [this] { DropStrip(); });
}

void CDuiStyledButton::RenderFrames(CDC& dc, int first, int last, bool strip, const CRect& shown) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    bool kept = true;
    if (!m_bStripStale) {
        m_keptStrip.Touch();
    } else if (HasRoomToKeep(dc, std::int64_t{4} * width * height)) {
        RenderComponents(enBSNormal, enBSDisable);
        KeepStrip(TargetPixels(dc), true);
    } else {
        // The state frames these frames are drawn from (a fade frame blends
        // the normal and hover ones).
        kept = false;
        const bool fades = last > enBSDisable;
        // A strip of four frames for this draw only: at most a few times
        // what the target shows, it is drawn over scratch memory.
        constexpr std::int64_t kLeastScratch = std::int64_t{1} << 20;
        RenderComponents(fades ? enBSNormal : std::min(first, int{enBSDisable}),
                         std::min(last, int{enBSDisable}), std::max(kLeastScratch, 4 * TargetPixels(dc)));
    }
    m_keptStrip.SetPinned(true);
    CDuiButton::RenderFrames(dc, first, last, strip, shown);
    m_keptStrip.SetPinned(false);
    if (!kept) {
        DropStrip();
    }
}

void CDuiStyledButton::RenderComponents(int firstState, int lastState, std::int64_t scratchCap) {
    ++m_nRenderCount;
    delete m_pImage;
    m_pImage = nullptr;
    m_stripScratch.Release();
    m_sizeImage = SIZE{0, 0};
    m_keptStrip.Release();
    m_bStripStale = false;
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // A button without a size has an empty strip and shows only its title.
    if (width <= 0 || height <= 0) {
        return;
    }
    // A new bitmap is clear, as is scratch memory taken clear; the frames
    // not drawn stay so.
    Gdiplus::Bitmap* strip = nullptr;
    if (BYTE* pixels = scratchCap > 0 ? m_stripScratch.TakeClear(4 * width, height, scratchCap) : nullptr) {
        strip = new Gdiplus::Bitmap(4 * width, height, 16 * width, Gdiplus::PixelFormat32bppPARGB, pixels);
    } else {
        strip = new Gdiplus::Bitmap(4 * width, height, Gdiplus::PixelFormat32bppARGB);
    }
    if (strip->GetLastStatus() != Gdiplus::Ok) {
        delete strip;  // wider than a bitmap: no pixels to draw from, none charged
        return;
    }
    {
        Gdiplus::Graphics graphics(strip);
        for (const auto& component : m_vecStripComponents) {
            for (int state = firstState; state <= lastState; ++state) {
                const Gdiplus::RectF frame(static_cast<Gdiplus::REAL>(state * width), 0.0f,
                                           static_cast<Gdiplus::REAL>(width),
                                           static_cast<Gdiplus::REAL>(height));
                // A shape wider than its frame (a capsule in a button
                // narrower than it is high) stays in its own frame: the
                // frame then holds the same whichever frames are drawn.
                graphics.SetClip(Gdiplus::Rect(state * width, 0, width, height));
                component->Draw(graphics, frame, static_cast<enumButtonState>(state));
                graphics.ResetClip();
            }
        }
    }
    m_pImage = strip;
    m_sizeImage = SIZE{width, height};
}

HRESULT CDuiStyledButton::SetAttributeWithTypeText(const CString& name, const CString& value, BOOL loading,
                                                   CString& type) {
    const HRESULT hr = CDuiStyledButton::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name != L"btn-type") {
        return E_FAIL;
    }
    type = value;
    DuiSystem::Instance()->ParseDuiString(type);
    return 1;
}
