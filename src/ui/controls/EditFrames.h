#pragma once
// The skin image strips of the edit and the rich edit: one frame per control
// state, side by side.

// The frame of a strip of `count` frames for a state: the state's own frame
// when the strip has it, else the first.
inline int FrameOf(int state, int count) {
    return state >= 0 && state < count ? state : 0;
}
