#pragma once
// Layout functions of the icon buttons' components.

#include "ui/widgets/StyledComponent.h"

namespace StyledIconLayout {
// With m the smaller side of the frame and s = m / 25: the square of side
// 15 s centred in the frame, shrunk by `inset` pixels on every side.
StyledLayoutFunction CentredCircle(float inset);
// With d = w / 25 x 10: the square of side w - 2 d at (x + d, y + d), sized
// and placed from the width alone.
StyledLayoutFunction WidthCross();
}  // namespace StyledIconLayout
