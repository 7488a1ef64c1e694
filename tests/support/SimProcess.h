#pragma once
// The operator simulator (sim/lumora_sim.py) as a child process of a test.
//
//   SimProcess sim;
//   ASSERT_TRUE(sim.Start()) << sim.Error();
//   ... connect to sim.InfoPort(), trust sim.CaFile() ...
//   sim.AddFault(R"({"kind":"wrong_magic","server":"info","api":920})");
//   auto event = sim.WaitEvent(R"({"type":"frame","api":920})", mark);
//
// The simulator stops when its standard input closes, which Stop (and the
// destructor, and the death of the test process) does. The control client
// keeps one connection open; it may be used from several threads.

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

// The member that the simulator's member centre knows.
inline constexpr const char* kSimMemberAccount = "A123456789";
inline constexpr const char* kSimMemberPassword = "Secret#Pw12";
inline constexpr const char* kSimMemberMobile = "0912345678";

class SimProcess {
public:
    SimProcess();
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts /usr/bin/python3 lumora_sim.py with the given extra arguments
    // ("--files", dir, "--settings", ini, "--fault", json, ...) and waits
    // for the ready line. False with Error() set when it does not come.
    bool Start(const std::vector<std::string>& arguments = {});
    // Closes the simulator's standard input and waits for it to exit (killed
    // after a bounded wait).
    void Stop();
    bool IsRunning() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }

    // From the ready line.
    const boost::json::object& Ready() const { return m_ready; }
    std::string Host() const;
    int InfoPort() const { return Port("info_port"); }
    int InfoTlsPort() const { return Port("info_tls_port"); }
    int BaPort() const { return Port("ba_port"); }
    int BaTlsPort() const { return Port("ba_tls_port"); }
    int MemberPort() const { return Port("member_port"); }
    int MemberTlsPort() const { return Port("member_tls_port"); }
    int HttpsPort() const { return Port("https_port"); }
    // The same routes over plain HTTP: the target of "redirect" faults.
    int HttpPort() const { return Port("http_port"); }
    // TLS listeners that staple a good / a revoked OCSP status for their
    // certificate (a request that starts like HTTP gets "200 ok").
    int OcspGoodPort() const { return Port("ocsp_good_port"); }
    int OcspRevokedPort() const { return Port("ocsp_revoked_port"); }
    int ControlPort() const { return Port("control_port"); }
    int ClosedPort() const { return Port("closed_port"); }
    std::string CaFile() const;
    // The CA's CRL: it revokes the certificate of the "revoked_cert" fault.
    std::string CrlFile() const;
    std::string RestBase() const;
    std::string FilesBase() const;

    // One control command: sends the JSON object as one line and returns
    // the reply object (an {"ok":false,"error":...} object when the channel
    // fails).
    boost::json::object Command(const boost::json::object& command);
    boost::json::object Command(const std::string& jsonLine);

    // Shorthands. AddFault returns the fault id, or -1.
    int AddFault(const std::string& faultJson);
    bool ClearFaults();
    // Holds the next HTTPS request for the path (a "hold" fault) until
    // ReleaseHeld, or ms at most; the fault id, or -1.
    int HoldNext(const std::string& path, int ms);
    // Whether a request for the path was held after since, waiting at most
    // timeoutMs for it.
    bool WaitHeld(const std::string& path, long long since, int timeoutMs);
    // Lets every request that "hold" faults keep go on; how many did, or -1.
    int ReleaseHeld();
    bool Reset();
    // The number of the newest event, to pass as "since".
    long long Mark();
    // The first event after since that matches where (a JSON object), or
    // nothing after the time-out.
    std::optional<boost::json::object> WaitEvent(const std::string& whereJson, long long since,
                                                 int timeoutMs = 10000);
    // Every event after since that matches where.
    std::vector<boost::json::object> Events(const std::string& whereJson, long long since);

private:
    int Port(const char* name) const;
    std::string Text(const char* name) const;
    bool ReadReadyLine();
    bool ConnectControl();
    bool SendLine(const std::string& line);
    bool ReadLine(std::string& line, int timeoutMs);

    pid_t m_pid = -1;
    int m_stdin = -1;   // write end of the simulator's standard input
    int m_stdout = -1;  // read end of its standard output
    std::string m_error;
    boost::json::object m_ready;

    std::mutex m_controlLock;
    int m_control = -1;
    std::string m_controlBuffer;  // bytes read past the last reply line
};
