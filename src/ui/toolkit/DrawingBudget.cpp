/*
 * Keeps a ledger per window of the pixels its controls hold between paints, and drops old pictures
 * when a new one needs room. m_held is the sum of the live Grants and Kept entries; each kept
 * entry also sits in one of four groups, keyed by when it was last shown. PaintPass numbers the
 * paints, and those numbers decide an entry's group. MakeRoom takes from the free group alone, so
 * entries must be filed again whenever a paint starts or ends, or the wrong pictures would be
 * dropped.
 */
#include "ui/toolkit/DrawingBudget.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "ui/toolkit/ScratchPicture.h"

namespace {

// Kept pictures may hold eight client areas of pixels, and a small window
// no less than 2^22 pixels (16 MB): enough for every button's frames and
// every tab image of the shipped windows.
constexpr std::int64_t kKeptPerShownPixel = 8;
constexpr std::int64_t kLeastKeptPixels = std::int64_t{1} << 22;
std::atomic<std::int64_t> g_leastKeptPixels{kLeastKeptPixels};
// Below zero: no limit set by a test.
std::atomic<std::int64_t> g_testKeptPixels{-1};

// Guards the table below, not the budgets themselves: their counters and groups change without it,
// on the UI thread. The table holds weak pointers, so it does not keep a budget alive.
std::mutex g_budgetsLock;
std::map<HWND, std::weak_ptr<CDrawingBudget>>& Budgets() {
    static std::map<HWND, std::weak_ptr<CDrawingBudget>> budgets;
    return budgets;
}

}  // namespace

// The source is left with no budget and 0 pixels, so its destructor gives nothing back a second
// time.
CDrawingBudget::Grant::Grant(Grant&& other) noexcept
    : m_budget(std::move(other.m_budget)), m_pixels(std::exchange(other.m_pixels, 0)) {}

CDrawingBudget::Grant& CDrawingBudget::Grant::operator=(Grant&& other) noexcept {
    if (this != &other) {
        Release();
        m_budget = std::move(other.m_budget);
        m_pixels = std::exchange(other.m_pixels, 0);
    }
    return *this;
}

void CDrawingBudget::Grant::Release() {
    if (m_budget != nullptr) {
        m_budget->m_held -= m_pixels;
        m_budget.reset();
    }
    m_pixels = 0;
}

std::shared_ptr<CDrawingBudget> CDrawingBudget::ForWindow(HWND hWnd) {
    const std::lock_guard<std::mutex> lock(g_budgetsLock);
    auto& budgets = Budgets();
    // A window whose controls all went leaves an expired entry behind.
    std::erase_if(budgets, [](const auto& entry) { return entry.second.expired(); });
    // A budget made anew starts with nothing held, no pictures counted and a limit of 0; the limit
    // stays so until SetShown runs.
    std::shared_ptr<CDrawingBudget> budget = budgets[hWnd].lock();
    if (budget == nullptr) {
        budget = std::make_shared<CDrawingBudget>();
        budgets[hWnd] = budget;
    }
    return budget;
}

std::int64_t CDrawingBudget::GetKeptPixels(HWND hWnd) {
    const std::lock_guard<std::mutex> lock(g_budgetsLock);
    const auto found = Budgets().find(hWnd);
    if (found == Budgets().end()) {
        return 0;
    }
    const std::shared_ptr<CDrawingBudget> budget = found->second.lock();
    return budget != nullptr ? budget->m_held : 0;
}

std::uint64_t CDrawingBudget::GetRoomStepsForTesting(HWND hWnd) {
    const std::lock_guard<std::mutex> lock(g_budgetsLock);
    const auto found = Budgets().find(hWnd);
    if (found == Budgets().end()) {
        return 0;
    }
    const std::shared_ptr<CDrawingBudget> budget = found->second.lock();
    return budget != nullptr ? budget->m_roomSteps : 0;
}

std::uint64_t CDrawingBudget::GetPicturesMade(HWND hWnd) {
    const std::lock_guard<std::mutex> lock(g_budgetsLock);
    const auto found = Budgets().find(hWnd);
    if (found == Budgets().end()) {
        return 0;
    }
    const std::shared_ptr<CDrawingBudget> budget = found->second.lock();
    return budget != nullptr ? budget->m_made : 0;
}

void CDrawingBudget::NoteUnkept(const std::shared_ptr<CDrawingBudget>& budget) {
    if (budget != nullptr) {
        ++budget->m_made;
    }
}

// A client area of 1000 x 500 gives 4,000,000, below the least of 4,194,304, so the least applies;
// 1920 x 1080 gives 16,588,800. A test limit can lower the result but not raise it.
std::int64_t CDrawingBudget::GetLimit(std::int64_t shownPixels) {
    const std::int64_t limit = std::max(g_leastKeptPixels.load(std::memory_order_relaxed),
                                        kKeptPerShownPixel * std::max<std::int64_t>(shownPixels, 0));
    const std::int64_t test = g_testKeptPixels.load(std::memory_order_relaxed);
    return test >= 0 ? std::min(limit, test) : limit;
}

CDrawingBudget::ScopedNoLeastForTesting::ScopedNoLeastForTesting() {
    g_leastKeptPixels = 0;
}

CDrawingBudget::ScopedNoLeastForTesting::~ScopedNoLeastForTesting() {
    g_leastKeptPixels = kLeastKeptPixels;
}

CDrawingBudget::ScopedLimitForTesting::ScopedLimitForTesting(std::int64_t pixels) {
    g_testKeptPixels = std::max<std::int64_t>(pixels, 0);
}

CDrawingBudget::ScopedLimitForTesting::~ScopedLimitForTesting() {
    g_testKeptPixels = -1;
}

// Runs at each request, since the window may have changed size. It drops nothing itself, even when
// the new limit is below m_held.
void CDrawingBudget::SetShown(std::int64_t shownPixels) {
    m_limit = GetLimit(shownPixels);
}

// Takes the entry out of the ledger without calling its release. The caller must hold its own
// pointer to the entry, because the erase drops the group's.
void CDrawingBudget::Forget(KeptEntry& entry) {
    if (entry.budget == nullptr) {
        return;
    }
    // Emptying entry.budget marks the entry as let go and breaks the ownership loop between
    // budget, group and entry. The local pointer keeps the budget alive through the erase.
    const std::shared_ptr<CDrawingBudget> budget = std::move(entry.budget);
    budget->m_held -= entry.pixels;
    budget->GroupOf(entry.standing).erase(entry.shownAt);
}

CDrawingBudget::Standing CDrawingBudget::StandingOf(const KeptEntry& entry) const {
    if (entry.pinned) {
        return Standing::Pinned;
    }
    // Pass 0 means no paint, and a new entry also carries 0. Without the test for 0, an entry that
    // was not shown in any paint would count as shown now.
    if (m_pass != 0 && entry.shownInPass == m_pass) {
        return Standing::ShownNow;
    }
    // The next whole paint shows it again, unless the window changed.
    if (m_lastWholePass != 0 && entry.shownInWholePass == m_lastWholePass) {
        return Standing::ShownLastWhole;
    }
    return Standing::Free;
}

CDrawingBudget::Group& CDrawingBudget::GroupOf(Standing standing) {
    switch (standing) {
        case Standing::Pinned:
            return m_pinned;
        case Standing::ShownNow:
            return m_shownNow;
        case Standing::ShownLastWhole:
            return m_shownLastWhole;
        case Standing::Free:
            break;
    }
    return m_free;
}

// The entry must not be in a group yet. shownAt has to be a fresh number, as emplace would
// silently skip a key already present.
void CDrawingBudget::File(const std::shared_ptr<KeptEntry>& entry, std::uint64_t shownAt) {
    entry->shownAt = shownAt;
    entry->standing = StandingOf(*entry);
    GroupOf(entry->standing).emplace(shownAt, entry);
}

void CDrawingBudget::Restand(KeptEntry& entry) {
    const Standing standing = StandingOf(entry);
    if (entry.budget == nullptr || standing == entry.standing) {
        return;
    }
    // The node is found by the recorded standing, not the new one, and keeps its key, so the
    // picture does not become more recent by changing group.
    auto node = GroupOf(entry.standing).extract(entry.shownAt);
    entry.standing = standing;
    GroupOf(standing).insert(std::move(node));
}

void CDrawingBudget::Refile(Group& group) {
    Group moving;
    // Entries may go back to the very group being refiled. Emptying it first means each is visited
    // once.
    moving.swap(group);
    while (!moving.empty()) {
        auto node = moving.extract(moving.begin());
        KeptEntry& entry = *node.mapped();
        entry.standing = StandingOf(entry);
        GroupOf(entry.standing).insert(std::move(node));
    }
}

CDrawingBudget::PaintPass::PaintPass(HWND hWnd, bool whole)
    : m_budget(ForWindow(hWnd)), m_previous(m_budget->m_pass), m_previousWhole(m_budget->m_passWhole) {
    CScratchPicture::BeginPaint();
    CDrawingBudget& budget = *m_budget;
    budget.m_pass = ++budget.m_lastPass;
    budget.m_passWhole = whole;
    // A paint inside another, say pass 8 within pass 7, makes the pictures of pass 7 lose their
    // standing. They are remembered here because refiling scatters them over the other groups.
    if (m_previous != 0) {
        // While this paint lasts, only what it shows stays.
        m_previousShown.reserve(budget.m_shownNow.size());
        for (const auto& shown : budget.m_shownNow) {
            m_previousShown.push_back(shown.second);
        }
        budget.Refile(budget.m_shownNow);
    }
}

CDrawingBudget::PaintPass::~PaintPass() {
    CDrawingBudget& budget = *m_budget;
    const bool whole = budget.m_passWhole;
    if (whole) {
        budget.m_lastWholePass = budget.m_pass;
    }
    // StandingOf reads the pass numbers, so they are set before anything is refiled. If whole
    // paint 5 showed a picture and whole paint 6 did not, the end of 6 moves it to the free group,
    // unless it is pinned or an outer paint showed it.
    budget.m_pass = m_previous;
    budget.m_passWhole = m_previousWhole;
    if (whole) {
        budget.Refile(budget.m_shownLastWhole);
    }
    budget.Refile(budget.m_shownNow);
    for (const std::shared_ptr<KeptEntry>& entry : m_previousShown) {
        budget.Restand(*entry);
    }
    CScratchPicture::EndPaint();
}

void CDrawingBudget::MarkShown(KeptEntry& entry) const {
    if (m_pass == 0) {
        return;
    }
    entry.shownInPass = m_pass;
    if (m_passWhole) {
        entry.shownInWholePass = m_pass;
    }
}

// With a limit of 100, 90 held and 30 wanted, free pictures of 15 and 10 both go: 120, then 105,
// then 95 fits. It also ends when no free picture is left, so callers that must fit check again.
void CDrawingBudget::MakeRoom(std::int64_t pixels) {
    while (m_held + pixels > m_limit && !m_free.empty()) {
        const std::shared_ptr<KeptEntry> entry = m_free.begin()->second;
        ++m_roomSteps;
        // The callback is moved out and the entry forgotten before the call. If the control then
        // releases its Kept, Forget finds no budget and the pixels are not subtracted twice.
        std::function<void()> release = std::move(entry->release);
        Forget(*entry);
        if (release) {
            release();  // drops only the control's own picture
        }
    }
}

CDrawingBudget::Grant CDrawingBudget::Take(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                                           std::int64_t shownPixels) {
    Grant grant;
    if (budget == nullptr || pixels <= 0) {
        return grant;
    }
    budget->SetShown(shownPixels);
    // A request larger than the whole limit is refused before any picture is dropped for it.
    if (pixels > budget->m_limit) {
        return grant;
    }
    budget->MakeRoom(pixels);
    if (budget->m_held + pixels > budget->m_limit) {
        return grant;
    }
    budget->m_held += pixels;
    grant.m_budget = budget;
    grant.m_pixels = pixels;
    return grant;
}

// Unlike Take, this charges the picture even when it does not fit, so m_held may pass the limit. A
// caller that must stay within it asks Admits first.
CDrawingBudget::Kept CDrawingBudget::Keep(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                                          std::int64_t shownPixels, bool pinned,
                                          std::function<void()> release) {
    Kept kept;
    if (budget == nullptr) {
        return kept;
    }
    pixels = std::max<std::int64_t>(pixels, 0);
    budget->SetShown(shownPixels);
    budget->MakeRoom(pixels);
    auto entry = std::make_shared<KeptEntry>();
    entry->budget = budget;
    entry->pixels = pixels;
    entry->pinned = pinned;
    entry->release = std::move(release);
    // Marking precedes filing because the marks decide the group. Room was made earlier, so the
    // new picture cannot be dropped to fit itself.
    budget->MarkShown(*entry);
    budget->File(entry, ++budget->m_lastShown);
    budget->m_held += pixels;
    ++budget->m_made;
    kept.m_entry = std::move(entry);
    return kept;
}

// More than a question: it may drop free pictures to reach its answer. It reserves nothing, so the
// room lasts only until the next charge.
bool CDrawingBudget::Admits(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                            std::int64_t shownPixels) {
    if (budget == nullptr) {
        return false;
    }
    pixels = std::max<std::int64_t>(pixels, 0);
    budget->SetShown(shownPixels);
    if (pixels > budget->m_limit) {
        return false;
    }
    budget->MakeRoom(pixels);
    return budget->m_held + pixels <= budget->m_limit;
}

bool CDrawingBudget::HasRoom(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                             std::int64_t shownPixels) {
    if (budget == nullptr || pixels <= 0) {
        return false;
    }
    budget->SetShown(shownPixels);
    return budget->m_held + pixels <= budget->m_limit;
}

CDrawingBudget::Kept& CDrawingBudget::Kept::operator=(Kept&& other) noexcept {
    if (this != &other) {
        // Overwriting m_entry without this would leave the old entry charged and filed, with no
        // Kept to give it back.
        Release();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

bool CDrawingBudget::Kept::IsHeld() const {
    return m_entry != nullptr && m_entry->budget != nullptr;
}

std::int64_t CDrawingBudget::Kept::GetPixels() const {
    return IsHeld() ? m_entry->pixels : 0;
}

void CDrawingBudget::Kept::Touch() {
    if (IsHeld()) {
        CDrawingBudget& budget = *m_entry->budget;
        // The erase needs the old key and standing, both of which File overwrites.
        budget.GroupOf(m_entry->standing).erase(m_entry->shownAt);
        budget.MarkShown(*m_entry);
        budget.File(m_entry, ++budget.m_lastShown);
    }
}

void CDrawingBudget::Kept::SetPinned(bool pinned) {
    if (m_entry != nullptr) {
        m_entry->pinned = pinned;
        if (m_entry->budget != nullptr) {
            m_entry->budget->Restand(*m_entry);
        }
    }
}

void CDrawingBudget::Kept::Release() {
    if (m_entry != nullptr) {
        Forget(*m_entry);
        m_entry.reset();
    }
}

void CDrawingBudget::Kept::Trim() {
    if (IsHeld()) {
        // MakeRoom may let go of this very picture and clear m_entry->budget, so a separate
        // pointer holds the budget during the call.
        const std::shared_ptr<CDrawingBudget> budget = m_entry->budget;
        budget->MakeRoom(0);
    }
}
