#pragma once
// A transfer that the user stops: the n-th request reaches the server, and Stop is pressed while it
// runs, so it answers false with the run's stop requested, as the progress window's Stop does.
#include <string>

#include "base/RunSinks.h"
#include "transfer/FileTransfer.h"

namespace testsupport {

class StoppingTransfer : public ledrovo::IFileTransfer {
public:
    StoppingTransfer(ledrovo::StopToken& stop, ledrovo::IFileTransfer& inner, int stopAt)
        : m_stop(stop), m_inner(inner), m_stopAt(stopAt) {}
    bool Fetch(const std::string& src, const std::string& dest) override {
        const bool ok = m_inner.Fetch(src, dest);
        if (++m_count != m_stopAt) return ok;
        m_stop.RequestStop();
        return false;
    }
    void Abort() override { m_inner.Abort(); }

private:
    ledrovo::StopToken& m_stop;
    ledrovo::IFileTransfer& m_inner;
    int m_stopAt;
    int m_count = 0;
};

}  // namespace testsupport
