/*
 * Hands the main dialog the address of a local to fill and turns the outcome of the send into the
 * return value; the message result in answer is not used.
 */
#include "net/ServerTimeQuery.h"

#include "core/system/MainDialogWindow.h"

std::optional<long long> QueryMainDialogServerTime() {
    long long serverTime = 0;
    LRESULT answer = 0;
    switch (SendToMainDialogWindow(kQueryServerTimeMessage, reinterpret_cast<WPARAM>(&serverTime), 0,
                                   kQueryServerTimeTimeout, answer)) {
        case MainDialogSend::NotPublished:
            return std::nullopt;
        case MainDialogSend::NoAnswer:
            return 0;
        case MainDialogSend::Answered:
            break;
    }
    return serverTime;
}
