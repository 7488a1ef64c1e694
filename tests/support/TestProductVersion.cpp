#include "support/TestProductVersion.h"

#include "platform/system/VersionInfo.h"

LUMORA_PRODUCT_VERSION("3.2.1.0")
