#pragma once
// One address into one local file, blocking until the transfer ends, with progress reports.
// One easy handle per object, so the transfers of a run reuse their connection.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "transfer/FileTransfer.h"
#include "transfer/Pacing.h"

namespace ledrovo {

// Status codes of a progress report: connecting, then receiving data, then done.
enum TransferStatus : long {
    kStatusConnecting = 2,
    kStatusBeginDownloadData = 4,
    kStatusDownloadingData = 5,
    kStatusEndDownloadData = 6,
};

class HttpTransfer : public IFileTransfer {
public:
    using ProgressHandler = std::function<void(long done, long total, long status, const std::string& statusText)>;

    // Transfers are paced per host by pacing, which outlives this object (the run holds it).
    explicit HttpTransfer(TransferPacing& pacing);
    // Safe during a transfer (also from inside OnProgress): the transfer is aborted and ends
    // on state that outlives this object.
    ~HttpTransfer() override;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Done only when the whole resource was written to file. The data goes to a temporary file
    // beside file, renamed over it on success only: a failed or aborted transfer leaves file as
    // it was. Fails at once while a transfer of this object runs.
    FetchResult Fetch(const std::string& address, const std::string& file) override;
    // Fetch, sent with If-None-Match and If-Modified-Since from known; a 304 reply leaves file as it
    // was and says so. The validators of the reply come back either way.
    ConditionalResult FetchIfChanged(const std::string& address, const std::string& file,
                                     const Validators& known) override;
    // Ends the running transfer early (Fetch then answers false); harmless when idle.
    void Abort() override;

    // Raised on the calling thread for every progress report, at least once a second while the
    // transfer runs, also when no byte arrives.
    void SetOnProgress(ProgressHandler handler);

    // From the start of a transfer until it stops or is aborted.
    bool IsBusy() const;

    // HTTP status of the last reply (0 when none came).
    long LastResponseCode() const;
    // Why the last Fetch failed.
    TransferFailure LastFailure() const;

    struct State;

private:
    ConditionalResult Transfer(const std::string& address, const std::string& file, const Validators& known);

    std::shared_ptr<State> m_state;
};

}  // namespace ledrovo
