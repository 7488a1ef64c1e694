#pragma once
// Tests and benchmarks: other element and control bounds for the layout
// loads on this thread, so that a test reaches the bounds of a load
// (CDuiXmlLoad) and of a window without a quarter of a million elements,
// and a benchmark measures loads past them.

#include "ui/toolkit/DuiXmlInclude.h"

class CDuiXmlElementBoundForTesting {
public:
    // Loads read at most `bound` elements, windows hold at most
    // `controlBound` control units from loads and at most `windowedBound`
    // controls with native windows, while this lives.
    explicit CDuiXmlElementBoundForTesting(int bound, int controlBound = CDuiXmlLoad::kMaxControlUnits,
                                           int windowedBound = CDuiXmlLoad::kMaxWindowedControls);
    ~CDuiXmlElementBoundForTesting();
    CDuiXmlElementBoundForTesting(const CDuiXmlElementBoundForTesting&) = delete;
    CDuiXmlElementBoundForTesting& operator=(const CDuiXmlElementBoundForTesting&) = delete;

private:
    int m_nPrevious;
    int m_nPreviousControls;
    int m_nPreviousWindowed;
};
