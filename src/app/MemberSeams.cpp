// The member centre's part of the start-up seams.

#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "net/KELTOTcpManager.h"
#include "startup/MemberTelegrams.h"

void InstallMemberSeams() {
    StartupSeams& seams = GetStartupSeams();
    if (!seams.tcpMemberUseTimeLog) {
        seams.tcpMemberUseTimeLog = [](const CString& start, const CString& end, const CString& pending) {
            // Until the start-up stages have connected the member centre, the
            // program's own upload is the only way out.
            if (g_pKELTOTcpManager == nullptr)
                return PostUsageTimeReport(start, end, pending);
            // A report that was not delivered is kept for the next try, without its token.
            CString kept;
            const int sent = TCPMemberUseTimeLog(start, end, pending, &kept);
            WriteUsageRecord(L"PostJson", sent != 0 ? CString() : kept);
            return sent;
        };
    }
}
