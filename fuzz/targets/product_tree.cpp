// A product tree list reply (telegram 207, REST "v1/getTree"): parsed into
// the process-wide tree list.

#include "FuzzSupport.h"
#include "startup/ProductTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::ProgramFolder();
    GetAATreeList() = RZB::AATreeList{};
    CString code;
    ParseAATree(fuzzsupport::Bytes(data, size), code);
    GetAATreeList() = RZB::AATreeList{};
    return 0;
}
