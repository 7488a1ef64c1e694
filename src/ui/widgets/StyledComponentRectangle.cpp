#include "ui/widgets/StyledComponentRectangle.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"

CStyledComponentRectangle::CStyledComponentRectangle(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentRectangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    static const wchar_t* const kFormats[] = {L"filled", L"border"};
    const int state = PerStateKey(name, L"format");
    if (state >= 0) {
        const int code = WordCode(value, kFormats);
        if (code == 0) {
            return E_FAIL;
        }
        m_format[state] = code;
        return kTaken;
    }
    if (name == L"format") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAllStates(m_format, WordCode(value, kFormats));
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                     enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_format[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    if (m_format[index] == 2) {
        const Gdiplus::Pen pen(argb, 1.0f);
        graphics.DrawRectangle(&pen, frame);
    } else if (m_format[index] == 1) {
        const Gdiplus::SolidBrush brush(argb);
        graphics.FillRectangle(&brush, frame);
    }
}
