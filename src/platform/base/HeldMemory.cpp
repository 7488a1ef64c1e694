/*
 * Keeps two process-wide atomics, the sum of what the shares hold and the bound, beside a count
 * inside each share. Take tests and reserves in one compare-exchange, while Charge adds without a
 * test, so the sum may pass the bound. Give must return no more than was taken or charged, as the
 * unsigned counts would wrap below zero.
 */
#include "platform/base/HeldMemory.h"

namespace platform {
namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_bound{kHeldMemoryBytes};

}  // namespace

HeldMemoryShare::~HeldMemoryShare() {
    g_held.fetch_sub(m_held.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

bool HeldMemoryShare::Take(std::size_t bytes) {
    std::size_t held = g_held.load(std::memory_order_relaxed);
    // A failed exchange reloads held, so the room is tested again against the newer sum.
    do {
        const std::size_t bound = g_bound.load(std::memory_order_relaxed);
        // Subtracting avoids an overflow of held + bytes, and the first test keeps bound - bytes
        // from wrapping. With a bound of 100 and 70 held, 30 more fit and 31 do not.
        if (bytes > bound || held > bound - bytes) {
            return false;
        }
    } while (!g_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    m_held.fetch_add(bytes, std::memory_order_relaxed);
    return true;
}

void HeldMemoryShare::Charge(std::size_t bytes) {
    g_held.fetch_add(bytes, std::memory_order_relaxed);
    m_held.fetch_add(bytes, std::memory_order_relaxed);
}

void HeldMemoryShare::Give(std::size_t bytes) {
    m_held.fetch_sub(bytes, std::memory_order_relaxed);
    g_held.fetch_sub(bytes, std::memory_order_relaxed);
}

std::size_t HeldMemoryBytes() {
    return g_held.load(std::memory_order_relaxed);
}

std::size_t HeldMemoryBound() {
    return g_bound.load(std::memory_order_relaxed);
}

bool HeldMemoryHasRoom(std::size_t bytes) {
    const std::size_t bound = g_bound.load(std::memory_order_relaxed);
    return bytes <= bound && g_held.load(std::memory_order_relaxed) <= bound - bytes;
}

bool HeldMemoryOver() {
    return g_held.load(std::memory_order_relaxed) > g_bound.load(std::memory_order_relaxed);
}

ScopedHeldMemoryBound::ScopedHeldMemoryBound(std::size_t bytes) : m_previous(g_bound.exchange(bytes)) {}

ScopedHeldMemoryBound::~ScopedHeldMemoryBound() {
    g_bound.store(m_previous);
}

}  // namespace platform
