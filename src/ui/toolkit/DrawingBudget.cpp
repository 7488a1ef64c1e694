#include "ui/toolkit/DrawingBudget.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Kept pictures may hold eight client areas of pixels, and a small window
// no less than 2^22 pixels (16 MB): enough for every button's frames and
// every tab image of the shipped windows.
constexpr std::int64_t kKeptPerShownPixel = 8;
constexpr std::int64_t kLeastKeptPixels = std::int64_t{1} << 22;

std::mutex g_budgetsLock;
std::map<HWND, std::weak_ptr<CDrawingBudget>>& Budgets() {
    static std::map<HWND, std::weak_ptr<CDrawingBudget>> budgets;
    return budgets;
}

}  // namespace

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

std::int64_t CDrawingBudget::GetLimit(std::int64_t shownPixels) {
    return std::max(kLeastKeptPixels, kKeptPerShownPixel * std::max<std::int64_t>(shownPixels, 0));
}

CDrawingBudget::Grant CDrawingBudget::Take(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                                           std::int64_t shownPixels) {
    Grant grant;
    if (budget == nullptr || pixels <= 0 || budget->m_held + pixels > GetLimit(shownPixels)) {
        return grant;
    }
    budget->m_held += pixels;
    grant.m_budget = budget;
    grant.m_pixels = pixels;
    return grant;
}
