#pragma once
// A transfer that the user stops: the n-th request reaches the server, and Stop is pressed while it
// runs, so it answers false with the run's gStopRequested set, as the progress window's Stop does.
#include <string>

#include "base/RunInterfaces.h"
#include "base/RunState.h"

namespace testsupport {

class StoppingTransfer : public ledrovo::IFileTransfer {
public:
    StoppingTransfer(ledrovo::RunState& run, ledrovo::IFileTransfer& inner, int stopAt)
        : m_run(run), m_inner(inner), m_stopAt(stopAt) {}
    bool StartDownloading(const std::string& src, const std::string& dest) override {
        const bool ok = m_inner.StartDownloading(src, dest);
        if (++m_count != m_stopAt) return ok;
        m_run.gStopRequested = true;
        return false;
    }
    void AbortDownloading() override { m_inner.AbortDownloading(); }

private:
    ledrovo::RunState& m_run;
    ledrovo::IFileTransfer& m_inner;
    int m_stopAt;
    int m_count = 0;
};

}  // namespace testsupport
