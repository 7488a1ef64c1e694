// The hand-off block a second instance sends to the running one: checked as
// the receiver checks it, then read as the running instance reads it.

#include <cstring>

#include "FuzzSupport.h"
#include "ui/toolkit/DuiIpcMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DuiIpcMessage block{};
    std::memcpy(&block, data, size < sizeof(block) ? size : sizeof(block));
    if (block.Accept()) {
        block.GetAppName();
        block.GetControlName();
        block.GetInfo();
    }
    return 0;
}
