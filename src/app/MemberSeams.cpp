// The member centre's part of the start-up seams.

#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "startup/MemberTelegrams.h"

void InstallMemberSeams() {
    StartupSeams& seams = GetStartupSeams();
    if (!seams.tcpMemberUseTimeLog) {
        // A report that was not delivered is kept for the next try, without its token.
        seams.tcpMemberUseTimeLog = [](const CString& start, const CString& end, const CString& pending) {
            CString kept;
            const int sent = TCPMemberUseTimeLog(start, end, pending, &kept);
            WriteUsageRecord(L"PostJson", sent != 0 ? CString() : kept);
            return sent;
        };
    }
}
