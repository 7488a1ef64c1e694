#pragma once
// A fixture for the check box and the radio button: a six-look image strip
// ("looks.png", one solid colour per look) in the program folder, the look
// a painted control shows, and the events each control reported.

#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"

namespace testsupport {

inline constexpr int kCell = 16;
// One colour per look: 0 unchecked, 1 hover, 2 checked, 3 disabled,
// 4 checked hover, 5 checked disabled.
inline constexpr std::uint32_t kLooks[6] = {0xFF101010u, 0xFF2040C0u, 0xFF20A040u,
                                            0xFF909090u, 0xFF60E080u, 0xFFB0D0B0u};

inline bool NearLook(std::uint32_t pixel, std::uint32_t expected) {
    for (int shift : {0, 8, 16, 24}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 3 || b - a > 3) {
            return false;
        }
    }
    return true;
}

inline test::Bytes SixLookStrip() {
    return test::MakePng(6 * kCell, kCell, [](int x, int) { return kLooks[x / kCell]; });
}

// The controls sit at (10, 10) .. (150, 40); the cell is centred vertically.
inline constexpr POINT kCellProbe{10 + kCell / 2, 10 + 15};

class CheckLookTest : public ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        m_folder.Write("looks.png", test::AsString(SixLookStrip()));
    }

    // The look shown: the index of the strip colour at the cell probe.
    int ShownLook(CControlBase* control, POINT probe = kCellProbe) {
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        const std::uint32_t pixel = m_canvas.At(probe.x, probe.y);
        for (int look = 0; look < 6; ++look) {
            if (NearLook(pixel, kLooks[look])) {
                return look;
            }
        }
        return -1;
    }
    std::vector<RecordedEvent> EventsOf(const std::wstring& name) const {
        std::vector<RecordedEvent> events;
        for (const RecordedEvent& event : m_handler.events) {
            if (event.name == name) {
                events.push_back(event);
            }
        }
        return events;
    }

    test::PixelCanvas m_canvas{400, 300, kWhite};
};

}  // namespace testsupport
