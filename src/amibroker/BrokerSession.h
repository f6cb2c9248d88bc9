#pragma once
// The session with the charting program: the automation object, and the server processes that
// appeared while it was obtained, which the session alone may save and end. A server the user had
// open is never ended and never saved by the program.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Prompts.h"
#include "platform/Automation.h"
#include "platform/ProcessTable.h"

namespace ledrovo {

// Server processes seen around a connection; free slots hold 0.
inline constexpr int kPidSlots = 21;
using PidList = std::array<std::int32_t, kPidSlots>;

// True for a process whose executable name begins with the server's name, in any letter case.
bool IsBrokerName(const std::string& exeName);

class BrokerSession {
public:
    BrokerSession(platform::Activator activate, platform::IProcessTable& processes, IPrompts& prompts);

    // Lists the servers, obtains the automation object (starting a server when none runs), lists them
    // again. A failed activation is silent: Available() false, the object and the after-list kept.
    void Connect();
    bool Available() const { return m_available; }
    // The automation object; raises AutomationError when there is none.
    platform::IAutomationObject& Broker();

    // Whether a server appeared during the connection (this session started it).
    bool StartedAnInstance() const;
    // For every server that appeared during the connection: savedatabase, then end it. Every error is
    // ignored.
    void SaveAndEndStarted();
    // Ends the servers this session started without saving them: after a failed import their
    // database is left as the user last saved it. Every error is ignored.
    void EndStartedWithoutSaving();
    // Lets go of the automation object (the program is ending).
    void Release() { m_object.reset(); }

    // The lists of the last connection, for tests.
    const PidList& PidsBefore() const { return m_before; }
    const PidList& PidsAfter() const { return m_after; }

    // Resets a list to zeros and fills it with the running server processes. A 22nd server shows the
    // GEEH error and keeps the ids already stored.
    void ListBrokerProcesses(bool before);

private:
    void EndStarted(bool save);

    platform::Activator m_activate;
    platform::IProcessTable& m_processes;
    IPrompts& m_prompts;
    std::shared_ptr<platform::IAutomationObject> m_object;
    bool m_available = false;
    PidList m_before{}, m_after{};
};

}  // namespace ledrovo
