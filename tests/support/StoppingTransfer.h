#pragma once
// A transfer that the user stops: the n-th request reaches the server, and Stop is pressed while it
// runs, so it fails with the run's stop requested, as the progress window's Stop does.
#include <string>

#include "base/RunControl.h"
#include "transfer/FileTransfer.h"

namespace testsupport {

class StoppingTransfer : public ledrovo::IFileTransfer {
public:
    StoppingTransfer(ledrovo::StopToken& stop, ledrovo::IFileTransfer& inner, int stopAt)
        : m_stop(stop), m_inner(inner), m_stopAt(stopAt) {}
    ledrovo::FetchResult Fetch(const std::string& src, const std::string& dest) override {
        ledrovo::FetchResult r = m_inner.Fetch(src, dest);
        if (++m_count != m_stopAt) return r;
        m_stop.RequestStop();
        return ledrovo::FailWith(ledrovo::TransferFailure{ledrovo::TransferFailure::Kind::Aborted});
    }
    void Abort() override { m_inner.Abort(); }

private:
    ledrovo::StopToken& m_stop;
    ledrovo::IFileTransfer& m_inner;
    int m_stopAt;
    int m_count = 0;
};

}  // namespace testsupport
