#pragma once
// The labelled sheets that paint controls or drawings side by side and keep
// the picture in the build folder for a person to look at: their paper, and
// the grid of the sheets that show each control in its states (a label
// column, a header row of state names, then a row of cells per control).

#include <cstdint>

#include "platform/base/WinDef.h"

namespace testsupport {

inline constexpr std::uint32_t kPaper = 0xFFF4F4F4u;

inline constexpr int kSheetLabelWidth = 110;
inline constexpr int kSheetHeaderHeight = 24;
inline constexpr int kSheetCellWidth = 150;
inline constexpr int kSheetCellHeight = 56;

// Where the control of a row and state column goes: its grid cell less a
// margin of 10 on every side.
inline RECT SheetCellRect(int row, int column) {
    const int left = kSheetLabelWidth + column * kSheetCellWidth + 10;
    const int top = kSheetHeaderHeight + row * kSheetCellHeight + 10;
    return RECT{left, top, left + kSheetCellWidth - 20, top + kSheetCellHeight - 20};
}

}  // namespace testsupport
