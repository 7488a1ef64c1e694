#pragma once
// Scratch byte buffers in ten fixed size classes for the channel ciphers.
// Each class keeps its memory for the life of the pool and hands it out
// again, so the per-message buffers of the server connections never go back
// to the heap. Every class has its own lock, held for one pool operation only,
// so threads asking for buffers of different classes never wait for each
// other. Used from the connection, sender and timer threads of the servers.

#include <array>
#include <cstddef>
#include <memory>

class vrxCharPool {
public:
    static constexpr std::size_t kClassCount = 10;
    // The class sizes in ascending order: 512 bytes to 16 KiB, then 1 MiB to 8 MiB.
    static constexpr std::array<std::size_t, kClassCount> kClassSizes = {
        512, 1024, 2048, 4096, 8192, 16384, 1048576, 2097152, 4194304, 8388608};

    vrxCharPool();
    virtual ~vrxCharPool();
    vrxCharPool(const vrxCharPool&) = delete;
    vrxCharPool& operator=(const vrxCharPool&) = delete;

    // The smallest class size not smaller than the request, or 0 when the
    // request is larger than the largest class.
    static std::size_t RoundSize(std::size_t requestSize);

    // A buffer of exactly classSize bytes, or null when classSize is not a
    // class size or the class cannot grow.
    char* Alloc(std::size_t classSize);

    // Returns a buffer taken with Alloc(classSize). A null buffer, a size that
    // is not a class size, or a buffer that this class never handed out is
    // ignored.
    void Free(std::size_t classSize, char* buffer);

private:
    struct SizeClass;

    SizeClass* FindClass(std::size_t classSize);

    std::array<std::unique_ptr<SizeClass>, kClassCount> m_classes;
};
