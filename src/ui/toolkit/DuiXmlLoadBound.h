#pragma once
// Tests and benchmarks: other element and control bounds for the layout
// loads on this thread, so that a test reaches the bounds of a load
// (CDuiXmlLoad) and of a window without a quarter of a million elements,
// and a benchmark measures loads past them; and another bound of what a
// load holds of the files it parsed.

#include <cstddef>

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

class CDuiXmlHeldBoundForTesting {
public:
    // Loads hold at most `bytes` of what their files gave while this lives.
    explicit CDuiXmlHeldBoundForTesting(std::size_t bytes);
    ~CDuiXmlHeldBoundForTesting();
    CDuiXmlHeldBoundForTesting(const CDuiXmlHeldBoundForTesting&) = delete;
    CDuiXmlHeldBoundForTesting& operator=(const CDuiXmlHeldBoundForTesting&) = delete;

private:
    std::size_t m_nPrevious;
};
