#pragma once
// A transfer that the user stops: the n-th request reaches the server, and Stop is pressed while it
// runs, so it answers false with gStopRequested set, as the progress window's Stop does.
#include <string>

#include "app/modLedrovo.h"
#include "download/RunInterfaces.h"

namespace testsupport {

class StoppingTransfer : public ledrovo::IFileTransfer {
public:
    StoppingTransfer(ledrovo::IFileTransfer& inner, int stopAt) : m_inner(inner), m_stopAt(stopAt) {}
    bool StartDownloading(const std::string& src, const std::string& dest) override {
        const bool ok = m_inner.StartDownloading(src, dest);
        if (++m_count != m_stopAt) return ok;
        modLedrovo::gStopRequested = true;
        return false;
    }
    void AbortDownloading() override { m_inner.AbortDownloading(); }

private:
    ledrovo::IFileTransfer& m_inner;
    int m_stopAt;
    int m_count = 0;
};

}  // namespace testsupport
