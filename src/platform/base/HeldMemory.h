#pragma once
// The one bound of what the process holds for what its windows load and
// draw, whatever loads nest in which: the decoded pixels of pictures and
// their copies as drawn, parsed layout files (the shared tables' and what a
// load holds until it ends), parsed ini files, the scratch memory of
// drawing, and what the text views keep between layouts. Each of those is
// a share of the bound: it keeps its own bound within it, charges what it
// keeps, and keeps something new only while the bound has room for it
// beside what every share holds; short of room it lets go of its own least
// recently used (never what may not go), and past that uses what it made
// once and lets it go, as past its own bound. What a share must hold
// whatever the room (a result its user holds anyway) is charged all the
// same, so the sum never hides it. Any thread: the sums are atomic, and no
// share reaches into another.

#include <atomic>
#include <cstddef>

namespace platform {

// What every share together may hold: 640 MB, the decoded pixels' 256 MB
// and a full bound of copies as drawn beside them, with room left for the
// parsed files of a load; a trading desktop's windows hold far less.
inline constexpr std::size_t kHeldMemoryBytes = std::size_t{640} << 20;

class HeldMemoryShare {
public:
    HeldMemoryShare() = default;
    ~HeldMemoryShare();
    HeldMemoryShare(const HeldMemoryShare&) = delete;
    HeldMemoryShare& operator=(const HeldMemoryShare&) = delete;

    // Charges the bytes when they fit beside what every share holds; false,
    // and nothing charged, when they do not.
    bool Take(std::size_t bytes);
    // Charges the bytes whatever the room.
    void Charge(std::size_t bytes);
    void Give(std::size_t bytes);
    std::size_t Held() const { return m_held.load(std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> m_held{0};
};

// What every share holds now, and the bound (kHeldMemoryBytes, or what a
// test set).
std::size_t HeldMemoryBytes();
std::size_t HeldMemoryBound();
// Whether the bytes fit beside what every share holds.
bool HeldMemoryHasRoom(std::size_t bytes);
// Whether the shares hold more than the bound (some held whatever the room).
bool HeldMemoryOver();

// For tests and benchmarks: another bound while it lives, then the
// constant again.
class ScopedHeldMemoryBound {
public:
    explicit ScopedHeldMemoryBound(std::size_t bytes);
    ~ScopedHeldMemoryBound();
    ScopedHeldMemoryBound(const ScopedHeldMemoryBound&) = delete;
    ScopedHeldMemoryBound& operator=(const ScopedHeldMemoryBound&) = delete;

private:
    std::size_t m_previous;
};

}  // namespace platform
