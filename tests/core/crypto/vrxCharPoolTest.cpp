/*
 * Exercises a buffer pool that serves a fixed set of class sizes, from 512 bytes to 8 MiB. A
 * caller rounds its request with RoundSize, takes a buffer with Alloc and gives it back with Free
 * under the same class size; Alloc refuses sizes that are no class. The tests follow that cycle on
 * one thread, then check growth, foreign pointers handed to Free, and eight threads sharing one
 * pool.
 */
#include "core/crypto/vrxCharPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * 1024;

TEST(vrxCharPool, RoundSizePicksTheSmallestClassThatFits) {
    // Above the largest class the result is 0, and Alloc(0) gives null, so an oversized request
    // ends in null through both calls. 5000 + 16 is 5016, past 4096, hence 8 KiB.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 512},
        {1, 512},
        {512, 512},
        {513, 1 * kKiB},
        {2 * kKiB, 2 * kKiB},
        {2 * kKiB + 1, 4 * kKiB},
        {5000 + 16, 8 * kKiB},
        {16 * kKiB, 16 * kKiB},
        {16 * kKiB + 1, 1 * kMiB},  // nothing between 16 KiB and 1 MiB
        {1 * kMiB, 1 * kMiB},
        {1 * kMiB + 1, 2 * kMiB},
        {3 * kMiB, 4 * kMiB},
        {8 * kMiB, 8 * kMiB},
        {8 * kMiB + 1, 0},
        {std::numeric_limits<std::size_t>::max(), 0},
    };
    for (const auto& [request, expected] : cases) {
        EXPECT_EQ(expected, vrxCharPool::RoundSize(request)) << "request " << request;
    }
}

TEST(vrxCharPool, EveryClassHandsOutWritableBuffersOfItsSize) {
    vrxCharPool pool;
    for (std::size_t size : vrxCharPool::kClassSizes) {
        SCOPED_TRACE(size);
        char* first = pool.Alloc(size);
        char* second = pool.Alloc(size);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        // Two live buffers of a class never overlap.
        EXPECT_TRUE(first + size <= second || second + size <= first);
        first[0] = 'a';
        first[size - 1] = 'z';
        second[0] = 'b';
        second[size - 1] = 'y';
        EXPECT_EQ('a', first[0]);
        EXPECT_EQ('z', first[size - 1]);
        pool.Free(size, first);
        pool.Free(size, second);
    }
}

TEST(vrxCharPool, RefusesSizesThatAreNoClass) {
    vrxCharPool pool;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{513}, 32 * kKiB, 8 * kMiB + 1}) {
        EXPECT_EQ(nullptr, pool.Alloc(size)) << size;
    }
}

TEST(vrxCharPool, AReturnedBufferIsHandedOutAgain) {
    vrxCharPool pool;
    char* buffer = pool.Alloc(4 * kKiB);
    ASSERT_NE(nullptr, buffer);
    pool.Free(4 * kKiB, buffer);
    // The pool must prefer the returned buffer to one it has not handed out yet, or the addresses
    // would differ.
    EXPECT_EQ(buffer, pool.Alloc(4 * kKiB));
}

TEST(vrxCharPool, AClassGrowsPastItsFirstBlock) {
    // The first block holds 32 buffers; the class keeps serving beyond it,
    // and every buffer taken stays distinct.
    vrxCharPool pool;
    std::vector<char*> taken;
    std::set<char*> distinct;
    for (int i = 0; i < 100; ++i) {
        char* buffer = pool.Alloc(512);
        ASSERT_NE(nullptr, buffer);
        std::memset(buffer, i, 512);
        taken.push_back(buffer);
        distinct.insert(buffer);
    }
    EXPECT_EQ(taken.size(), distinct.size());
    // Checked only once all 100 are taken, so that a later buffer written over an earlier one is
    // noticed.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(static_cast<char>(i), taken[i][0]);
        EXPECT_EQ(static_cast<char>(i), taken[i][511]);
        pool.Free(512, taken[i]);
    }
}

TEST(vrxCharPool, FreeIgnoresWhatItDidNotHandOut) {
    vrxCharPool pool;
    char* small = pool.Alloc(512);
    char* medium = pool.Alloc(1024);
    ASSERT_NE(nullptr, small);
    ASSERT_NE(nullptr, medium);
    char onStack[1024];

    pool.Free(1024, nullptr);
    pool.Free(1000, medium);   // not a class size
    pool.Free(1024, onStack);  // never came from the pool
    pool.Free(1024, small);    // belongs to another class

    // None of those entered the 1024 class: its next buffers are new ones.
    std::set<char*> next;
    // Taking many buffers gives a wrongly accepted pointer the chance to turn up even if it is not
    // next in line. medium is still held here, so getting it again would mean two owners.
    for (int i = 0; i < 40; ++i) {
        char* buffer = pool.Alloc(1024);
        ASSERT_NE(nullptr, buffer);
        next.insert(buffer);
    }
    EXPECT_EQ(0u, next.count(onStack));
    EXPECT_EQ(0u, next.count(small));
    EXPECT_EQ(0u, next.count(medium));
    EXPECT_EQ(40u, next.size());
}

TEST(vrxCharPool, ThreadsShareTheClassesWithoutHandingOutABufferTwice) {
    vrxCharPool pool;
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    const std::size_t sizes[] = {512, 1024, 4096, 16 * kKiB, 1 * kMiB};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is shared by
        // reference, which holds because the threads are joined before it goes out of scope.
        threads.emplace_back([&, t] {
            const char mark = static_cast<char>('A' + t);
            std::vector<std::pair<std::size_t, char*>> held;
            for (int round = 0; round < kRounds; ++round) {
                // Threads move to the next class each round: thread 3 takes 16 KiB, 1 MiB, then
                // 512. Threads 0 and 5 follow the same sequence, so they compete for the same
                // classes.
                const std::size_t size = sizes[(t + round) % 5];
                char* buffer = pool.Alloc(size);
                if (buffer == nullptr) {
                    ++failures;
                    continue;
                }
                // Mark both ends; another thread holding the same buffer would overwrite them.
                buffer[0] = mark;
                buffer[size / 2] = mark;
                buffer[size - 1] = mark;
                held.emplace_back(size, buffer);
                // A batch is freed at five buffers, one of each size while no Alloc fails, so at
                // most 8 * 5 = 40 are live at once.
                if (held.size() > 4) {
                    for (auto& [heldSize, heldBuffer] : held) {
                        if (heldBuffer[0] != mark || heldBuffer[heldSize / 2] != mark ||
                            heldBuffer[heldSize - 1] != mark) {
                            ++failures;
                        }
                        pool.Free(heldSize, heldBuffer);
                    }
                    held.clear();
                }
            }
            // 2000 rounds make 400 full batches, so something is left here only if an Alloc
            // failed.
            for (auto& [heldSize, heldBuffer] : held) {
                pool.Free(heldSize, heldBuffer);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
}

}  // namespace
