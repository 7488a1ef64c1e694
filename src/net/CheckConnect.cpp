#include "net/CheckConnect.h"

namespace checkconnect {

_checkConnect& GetCheckConnect() {
    static _checkConnect record;
    return record;
}

}  // namespace checkconnect
