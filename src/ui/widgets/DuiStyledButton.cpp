#include "ui/widgets/DuiStyledButton.h"

#include "core/centres/ParamCenter.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlNode.h"
#include "ui/widgets/StyledComponent.h"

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
    RenderComponents();
    return 1;
}

int CDuiStyledButton::OnInit() {
    ApplyBtnType();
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
    RenderComponents();
}

void CDuiStyledButton::RefreshSkin() {
    RenderComponents();
    CDuiButton::RefreshSkin();
}

void CDuiStyledButton::RenderComponents() {
    ++m_nRenderCount;
    delete m_pImage;
    m_pImage = nullptr;
    m_sizeImage = SIZE{0, 0};
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    SetUpdate(FALSE);
    // A button without a size has an empty strip and shows only its title.
    if (width <= 0 || height <= 0) {
        return;
    }
    auto* strip = new Gdiplus::Bitmap(4 * width, height, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(strip);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        for (const auto& component : m_vecComponents) {
            for (int state = enBSNormal; state <= enBSDisable; ++state) {
                const Gdiplus::RectF frame(static_cast<Gdiplus::REAL>(state * width), 0.0f,
                                           static_cast<Gdiplus::REAL>(width),
                                           static_cast<Gdiplus::REAL>(height));
                component->Draw(graphics, frame, static_cast<enumButtonState>(state));
            }
        }
    }
    m_pImage = strip;
    m_sizeImage = SIZE{width, height};
}

// ---- Text colours of the round and tag buttons ----------------------------------

HRESULT CStyledTextColors::SetAttribute(const CString& name, const CString& value) {
    CColor* const colors[4] = {&m_clrDefault, &m_clrHover, &m_clrFocus, &m_clrDisable};
    const wchar_t* const keys[4] = {L"default-text-clr", L"hover-text-clr", L"focus-text-clr",
                                    L"disable-text-clr"};
    for (int i = 0; i < 4; ++i) {
        if (name == keys[i]) {
            *colors[i] = ParseColor(value, 0);
            return 1;
        }
    }
    if (name == L"all-text-clr") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        const CColor color = ParseColor(value, 0);
        for (CColor* c : colors) {
            *c = color;
        }
        return 1;
    }
    return E_FAIL;
}

void CStyledTextColors::Set(const wchar_t* normal, const wchar_t* hover, const wchar_t* pressed,
                            const wchar_t* disabled) {
    m_clrDefault = CColor(normal);
    m_clrHover = CColor(hover);
    m_clrFocus = CColor(pressed);
    m_clrDisable = CColor(disabled);
}

Gdiplus::ARGB CStyledTextColors::GetStateTextColor(int state, CColor& fallback) {
    switch (state) {
        case enBSNormal:
            return m_clrDefault.GetColor();
        case enBSHover:
            return m_clrHover.GetColor();
        case enBSDown:
            return m_clrFocus.GetColor();
        case enBSDisable: {
            const auto alpha =
                static_cast<unsigned>(static_cast<int>(GetStyledStateOpacity(enBSDisable) * 255.0f));
            return (m_clrDisable.GetColor() & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
        }
        default:
            return fallback.GetColor();
    }
}
