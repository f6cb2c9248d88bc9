#pragma once
// The session with the charting program: the automation object, and the server processes that
// appeared while it was obtained, which the session alone may save and end. A server the user had
// open is never ended and never saved by the program. Every call answers a Result: the automation
// interface's errors stay inside the session, their text kept as the reason.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/Automation.h"
#include "platform/ProcessTable.h"

namespace ledrovo {

// Server processes seen around a connection; free slots hold 0.
inline constexpr int kPidSlots = 21;
using PidList = std::array<std::int32_t, kPidSlots>;

// True for a process whose executable name begins with the server's name, in any letter case.
bool IsBrokerName(const std::string& exeName);

// The label of the error trap that tells a list fault.
inline constexpr char kListFaultTrap[] = "GEEH";

// What a connection came to.
struct Connection {
    // The automation object was obtained; else the activation's error.
    Result<> reached;
    // Each listing of the servers that could not be made whole (more servers than slots, or no
    // process list): the instance control may miss a server. The caller shows each as the error
    // trap kListFaultTrap.
    std::vector<std::string> listFaults;
    bool Available() const { return reached.ok(); }
};

class BrokerSession {
public:
    BrokerSession(platform::Activator activate, platform::IProcessTable& processes);

    // Lists the servers, obtains the automation object (starting a server when none runs), lists them
    // again. A failed activation keeps the object and the after-list of the connection before.
    Connection Connect();
    bool Available() const { return m_available; }
    // Whether the session holds an automation object (from this connection or one before).
    bool HoldsObject() const { return m_object != nullptr; }

    // The folder of the database the program has open (databasepath).
    Result<std::string> DatabasePath();
    // loaddatabase: true when the program opened the folder, false when it refused it.
    Result<bool> LoadDatabase(const std::string& folder);
    // import of one file by its import definition file.
    Result<> Import(const std::string& file, const std::string& definition);
    // refreshall
    Result<> RefreshAll();

    // Whether a server appeared during the connection (this session started it).
    bool StartedAnInstance() const;
    // For every server that appeared during the connection: savedatabase, then end it. A failure of
    // either is passed over: the next server is ended all the same.
    void SaveAndEndStarted();
    // Ends the servers this session started without saving them: after a failed import their
    // database is left as the user last saved it. Failures are passed over.
    void EndStartedWithoutSaving();
    // Lets go of the automation object (the program is ending).
    void Release() { m_object.reset(); }

    // The lists of the last connection, for tests.
    const PidList& PidsBefore() const { return m_before; }
    const PidList& PidsAfter() const { return m_after; }

    // Resets a list to zeros and fills it with the running server processes. Fails when a 22nd
    // server is met (the ids already stored are kept) or the processes cannot be listed.
    Result<> ListBrokerProcesses(bool before);

private:
    Result<platform::Variant> Call(const std::string& member, const std::vector<platform::Variant>& args = {});
    void EndStarted(bool save);

    platform::Activator m_activate;
    platform::IProcessTable& m_processes;
    std::shared_ptr<platform::IAutomationObject> m_object;
    bool m_available = false;
    PidList m_before{}, m_after{};
};

}  // namespace ledrovo
