/*
 * Gives a test a program folder, a dialog loaded from a layout and a way to draw one control into
 * a canvas for comparing pixels.
 */
#include "support/PaintedControlFixture.h"

#include <cstdlib>

#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

void PaintedControlTest::SetUp() {
    m_folder.MakeFolder("Log");
    WriteIndex("");
}

void PaintedControlTest::TearDown() {
    m_dialog.reset();
}

void PaintedControlTest::WriteIndex(const std::string& entries) {
    m_folder.Write("xml/resource.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "</root>\n");
}

CControlBase* PaintedControlTest::Load(const wchar_t* layout, const wchar_t* name) {
    DuiSystem::Instance();
    // Destroys the dialog of an earlier Load, so controls found in that one must not be used
    // afterwards.
    m_dialog = std::make_unique<TestDialog>();
    m_dialog->SetRect(0, 0, 400, 300);
    m_dialog->LoadLayout(layout);
    return m_dialog->Find(name);
}

void PaintedControlTest::Paint(CControlBase* control, test::PixelCanvas& canvas) {
    CDC dc;
    dc.Attach(canvas.Dc());
    control->Draw(dc, CRect(0, 0, canvas.Width(), canvas.Height()));
    // Without this the CDC's destructor would delete the canvas's own device context.
    dc.Detach();
}

// Compares the four bytes, alpha included, one by one; a difference equal to the tolerance still
// passes.
bool Near(std::uint32_t pixel, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
