// A module built apart from the test program, as a plug-in is, with its own
// product version compiled in.
#include "platform/system/VersionInfo.h"

LUMORA_PRODUCT_VERSION("9.8.7.6")

extern "C" __attribute__((visibility("default"))) int VersionProbe_Function() {
    return 7;
}
