#pragma once
// A fixture for tests that build toolkit controls from a small layout and
// paint them: a scratch program folder with a resource index (the toolkit
// object reads it at first use), a dialog double that holds the controls,
// and painting of one control over a canvas of a known background.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/ControlTestDoubles.h"
#include "support/PixelCanvas.h"
#include "support/ToolkitProgramFolder.h"

namespace testsupport {

// The grey the canvases start with, which none of the painted colours is.
inline constexpr std::uint32_t kBack = 0xFF808080u;

class PaintedControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites xml/resource.xml with the given <res> entries.
    void WriteIndex(const std::string& entries);
    // A file below the program folder.
    void WriteFile(const std::string& relative, const std::string& bytes) { m_folder.Write(relative, bytes); }
    // Builds the layout's controls in a fresh dialog double of 400 x 300 and
    // returns the named one (null when absent).
    CControlBase* Load(const wchar_t* layout, const wchar_t* name);
    TestDialog& Dialog() { return *m_dialog; }
    // Paints the control onto the canvas through its Draw, as a dialog does.
    static void Paint(CControlBase* control, test::PixelCanvas& canvas);

    ToolkitProgramFolder m_folder;
    std::unique_ptr<TestDialog> m_dialog;
};

// Whether two 0xAARRGGBB pixels differ by at most `tolerance` in every channel.
bool Near(std::uint32_t pixel, std::uint32_t expected, int tolerance = 2);

}  // namespace testsupport
