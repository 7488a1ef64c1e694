// The member centre's part of the start-up seams: the usage-time report
// over REST or member telegram 127.

#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "net/KELTOTcpManager.h"
#include "startup/MemberTelegrams.h"
#include "startup/UseTimeReport.h"

void InstallMemberSeams() {
    StartupSeams& seams = GetStartupSeams();
    if (!seams.httpUseTimeLog) {
        seams.httpUseTimeLog = [](const CString& start, const CString& end, const CString& pending) {
            return HttpUseTimeLog(start, end, pending) ? 1 : 0;
        };
    }
    if (!seams.tcpMemberUseTimeLog) {
        seams.tcpMemberUseTimeLog = [](const CString& start, const CString& end, const CString& pending) {
            // Before the update window has connected the member centre (a
            // crash early in the start-up), the REST report is the only way
            // out; it needs the server information, without which nothing
            // is sent and the period waits.
            if (g_pKELTOTcpManager == nullptr)
                return HttpUseTimeLog(start, end, pending) ? 1 : 0;
            // A report that was not delivered is kept for the next try, without its token.
            CString kept;
            const int sent = TCPMemberUseTimeLog(start, end, pending, &kept);
            WriteUsageRecord(L"PostJson", sent != 0 ? CString() : kept);
            return sent;
        };
    }
}
