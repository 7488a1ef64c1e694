#include "core/crypto/vrxCharPool.h"

#include <boost/pool/pool.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

namespace {

// A class's first block holds this many buffers; each further block twice as
// many as the one before, without limit.
constexpr std::size_t kFirstBlockBuffers = 32;

}  // namespace

struct vrxCharPool::SizeClass {
    explicit SizeClass(std::size_t size) : pool(size, kFirstBlockBuffers, 0) {}

    boost::pool<> pool;
    boost::mutex lock;  // guards pool
};

vrxCharPool::vrxCharPool() {
    for (std::size_t i = 0; i < kClassCount; ++i) {
        m_classes[i] = std::make_unique<SizeClass>(kClassSizes[i]);
    }
}

vrxCharPool::~vrxCharPool() = default;

std::size_t vrxCharPool::RoundSize(std::size_t requestSize) {
    for (std::size_t size : kClassSizes) {
        if (requestSize <= size) {
            return size;
        }
    }
    return 0;
}

vrxCharPool::SizeClass* vrxCharPool::FindClass(std::size_t classSize) {
    for (std::size_t i = 0; i < kClassCount; ++i) {
        if (kClassSizes[i] == classSize) {
            return m_classes[i].get();
        }
    }
    return nullptr;
}

char* vrxCharPool::Alloc(std::size_t classSize) {
    SizeClass* sizeClass = FindClass(classSize);
    if (sizeClass == nullptr) {
        return nullptr;
    }
    boost::lock_guard<boost::mutex> guard(sizeClass->lock);
    // The pool's allocator does not throw: a class that cannot grow gives null.
    return static_cast<char*>(sizeClass->pool.malloc());
}

void vrxCharPool::Free(std::size_t classSize, char* buffer) {
    SizeClass* sizeClass = FindClass(classSize);
    if (sizeClass == nullptr || buffer == nullptr) {
        return;
    }
    boost::lock_guard<boost::mutex> guard(sizeClass->lock);
    // Handing the pool a foreign pointer would corrupt its free list.
    if (sizeClass->pool.is_from(buffer)) {
        sizeClass->pool.free(buffer);
    }
}
