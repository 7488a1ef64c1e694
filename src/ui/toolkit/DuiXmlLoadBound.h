#pragma once
// Tests: a smaller element bound for the layout loads on this thread, so
// that a test reaches the bound of one load (CDuiXmlLoad) without a quarter
// of a million elements.

class CDuiXmlElementBoundForTesting {
public:
    // Loads read at most `bound` elements while this lives.
    explicit CDuiXmlElementBoundForTesting(int bound);
    ~CDuiXmlElementBoundForTesting();
    CDuiXmlElementBoundForTesting(const CDuiXmlElementBoundForTesting&) = delete;
    CDuiXmlElementBoundForTesting& operator=(const CDuiXmlElementBoundForTesting&) = delete;

private:
    int m_nPrevious;
};
