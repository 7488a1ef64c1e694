/*
 * Keeps a sign code per state plus one pen width for the component, and passes both to
 * DrawMathGlyph. A key reaches the tests here only after the base class has refused it.
 */
#include "ui/widgets/StyledComponentMathSymbol.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiDrawShape.h"

namespace {

// Position decides the code kept in m_symbol, from 1 for plus to 4 for divided.
const wchar_t* const kSymbols[] = {L"plus", L"minus", L"multiply", L"divided"};

}  // namespace

CStyledComponentMathSymbol::CStyledComponentMathSymbol(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentMathSymbol::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const int state = PerStateKey(name, L"math-symbol");
    if (state >= 0) {
        // "divided" is accepted and stored like the other words; the comparison in Draw is what
        // leaves it blank.
        const int code = WordCode(value, kSymbols);
        if (code == 0) {
            return E_FAIL;
        }
        m_symbol[state] = code;
        return kTaken;
    }
    if (name == L"math-symbol") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // An unlisted word is not refused here: it stores 0 for the states.
        SetAllStates(m_symbol, WordCode(value, kSymbols));
        return kTaken;
    }
    if (name == L"pen-width") {
        m_nSignPenWidth = ParseLayoutNumber(value);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentMathSymbol::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                      enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_symbol, argb);
    if (index < 0) {
        return;
    }
    Gdiplus::Pen pen(argb, static_cast<Gdiplus::REAL>(m_nSignPenWidth));
    // The glyph helper knows plus, minus and cross; "divided" has no glyph.
    if (m_symbol[index] <= kSignCross) {
        DrawMathGlyph(graphics, frame, &pen, m_symbol[index]);
    }
}
