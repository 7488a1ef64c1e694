#pragma once
// CDrawingBudget: the pixels that the controls of one window keep between
// paints: every control's memory picture (its frames, its content), a
// button's fade frames, a tab's images. One budget per window handle, found
// through the control's window; UI thread, the lookup table locked.
//
// A picture is charged when it is made. When the window needs room it lets
// go of the pictures shown least recently; their controls draw them again
// when they next show, so the pixels are the same and only the time
// differs. It never lets go of a picture being drawn, one shown in the
// paint under way, nor one the last whole paint of the window showed: a
// cache that cycles would make its pictures again at every paint. Past
// what it may let go of, a control draws straight into the paint.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdiplus/DecodedPicture.h"
#include "platform/window/WinUser.h"

class CDrawingBudget {
    struct KeptEntry;

public:
    // Kept pixels held by one control; they go back when it goes. The
    // window never takes them back.
    class Grant {
    public:
        Grant() = default;
        Grant(Grant&& other) noexcept;
        Grant& operator=(Grant&& other) noexcept;
        Grant(const Grant&) = delete;
        Grant& operator=(const Grant&) = delete;
        ~Grant() { Release(); }

        bool IsHeld() const { return m_budget != nullptr; }
        std::int64_t GetPixels() const { return m_pixels; }
        void Release();

    private:
        friend class CDrawingBudget;
        std::shared_ptr<CDrawingBudget> m_budget;
        std::int64_t m_pixels = 0;
    };

    // A picture a control keeps until the window lets go of it (its
    // `release` is then called, once) or the control does.
    class Kept {
    public:
        Kept() = default;
        Kept(Kept&& other) noexcept = default;
        Kept& operator=(Kept&& other) noexcept;
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
        ~Kept() { Release(); }

        bool IsHeld() const;
        std::int64_t GetPixels() const;
        // The picture was shown: it is the last to go.
        void Touch();
        // A picture being drawn or shown stays until unpinned.
        void SetPinned(bool pinned);
        // Gives the pixels back without calling `release`.
        void Release();
        // Lets go of the least recently shown pictures of this picture's
        // window until what it keeps fits its budget.
        void Trim();

    private:
        friend class CDrawingBudget;
        std::shared_ptr<KeptEntry> m_entry;
    };

    // One paint of a window (UI thread): what it shows stays while it
    // lasts and, for a paint of the whole client area, until the next whole
    // paint. It is a round of drawing for the decoded pictures and their
    // copies as drawn too: what it read is not let go for what it reads
    // later.
    class PaintPass {
    public:
        PaintPass(HWND hWnd, bool whole);
        ~PaintPass();
        PaintPass(const PaintPass&) = delete;
        PaintPass& operator=(const PaintPass&) = delete;

    private:
        platform::gdiplus::ScopedDrawingRound m_pictureRound;
        std::shared_ptr<CDrawingBudget> m_budget;
        std::uint64_t m_previous = 0;
        bool m_previousWhole = false;
        // What the paint around this one showed: it stays again once this
        // one ends.
        std::vector<std::shared_ptr<KeptEntry>> m_previousShown;
    };

    // The budget of a window's controls (controls without a window share one).
    static std::shared_ptr<CDrawingBudget> ForWindow(HWND hWnd);
    // The pixels the controls of a window keep now.
    static std::int64_t GetKeptPixels(HWND hWnd);
    // How many pictures the controls of a window made so far, kept or drawn
    // once past the budget (NoteUnkept).
    static std::uint64_t GetPicturesMade(HWND hWnd);
    // Tests: how many kept pictures the window's searches for room looked
    // at so far.
    static std::uint64_t GetRoomStepsForTesting(HWND hWnd);
    // Counts a picture made for one draw only, the window having no room.
    static void NoteUnkept(const std::shared_ptr<CDrawingBudget>& budget);
    // How many pixels a window whose client area holds `shownPixels` lets
    // its controls keep.
    static std::int64_t GetLimit(std::int64_t shownPixels);
    // Tests: while one lives, a small window may keep no more than eight
    // client areas either (no least budget), so that few controls pass it.
    class ScopedNoLeastForTesting {
    public:
        ScopedNoLeastForTesting();
        ~ScopedNoLeastForTesting();
        ScopedNoLeastForTesting(const ScopedNoLeastForTesting&) = delete;
        ScopedNoLeastForTesting& operator=(const ScopedNoLeastForTesting&) = delete;
    };
    // Tests: while one lives, no window lets its controls keep more than
    // `pixels` (0: every control draws straight into the paint).
    class ScopedLimitForTesting {
    public:
        explicit ScopedLimitForTesting(std::int64_t pixels);
        ~ScopedLimitForTesting();
        ScopedLimitForTesting(const ScopedLimitForTesting&) = delete;
        ScopedLimitForTesting& operator=(const ScopedLimitForTesting&) = delete;
    };

    // Grants `pixels` when they fit beside what the window keeps, once the
    // pictures it may let go of have made room; an empty grant when not.
    // `shownPixels` is the window's client area now.
    static Grant Take(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                      std::int64_t shownPixels);
    // Charges a picture of `pixels` that is made now, first letting go of
    // the least recently shown pictures the window may drop until it fits
    // (or none is left). `pinned`: it is being drawn.
    static Kept Keep(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                     std::int64_t shownPixels, bool pinned, std::function<void()> release);
    // True when `pixels` more fit beside what the window keeps once the
    // pictures it may let go of have made room; false: draw straight into
    // the paint.
    static bool Admits(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                       std::int64_t shownPixels);
    // True when `pixels` more fit beside what the window keeps, without
    // letting go of anything.
    static bool HasRoom(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                        std::int64_t shownPixels);

    std::int64_t GetHeld() const { return m_held; }

private:
    // Where a kept picture stands: pinned, shown in the paint under way,
    // shown in the last whole paint, or free to go.
    enum class Standing { Pinned, ShownNow, ShownLastWhole, Free };
    // Kept pictures of one standing by when they were last shown, least
    // recently first.
    using Group = std::map<std::uint64_t, std::shared_ptr<KeptEntry>>;

    struct KeptEntry {
        std::shared_ptr<CDrawingBudget> budget;  // null once let go of
        std::int64_t pixels = 0;
        bool pinned = false;
        std::uint64_t shownInPass = 0;       // the paint that showed it last
        std::uint64_t shownInWholePass = 0;  // the whole paint that showed it last
        std::function<void()> release;
        std::uint64_t shownAt = 0;  // when it was last shown, the key of its group
        Standing standing = Standing::Free;
    };

    void SetShown(std::int64_t shownPixels);
    void MarkShown(KeptEntry& entry) const;
    Standing StandingOf(const KeptEntry& entry) const;
    Group& GroupOf(Standing standing);
    // Files the entry in the group of its standing now, as last shown at
    // `shownAt`.
    void File(const std::shared_ptr<KeptEntry>& entry, std::uint64_t shownAt);
    // Moves the entry to the group of its standing now, in its place in time.
    void Restand(KeptEntry& entry);
    // Files again every entry of a group whose standing a paint's start or
    // end changed.
    void Refile(Group& group);
    // Lets go of the pictures it may, least recently shown first, until
    // `pixels` more fit the limit.
    void MakeRoom(std::int64_t pixels);
    static void Forget(KeptEntry& entry);

    std::int64_t m_held = 0;
    std::int64_t m_limit = 0;
    std::uint64_t m_made = 0;
    std::uint64_t m_roomSteps = 0;
    std::uint64_t m_lastPass = 0;
    std::uint64_t m_pass = 0;  // the paint under way, 0 between paints
    bool m_passWhole = false;
    std::uint64_t m_lastWholePass = 0;
    std::uint64_t m_lastShown = 0;
    // The kept pictures by standing: the search for room walks only those
    // free to go, so that it never steps over one it may not let go of.
    Group m_pinned;
    Group m_shownNow;
    Group m_shownLastWhole;
    Group m_free;
};
