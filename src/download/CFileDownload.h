#pragma once
// One address into one local file, blocking until the transfer ends, with progress reports.
// One easy handle per object, so the transfers of a run reuse their connection.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/RunInterfaces.h"
#include "base/RunState.h"

namespace ledrovo {

// Status codes of a progress report: connecting, then receiving data, then done.
enum TransferStatus : long {
    kStatusConnecting = 2,
    kStatusBeginDownloadData = 4,
    kStatusDownloadingData = 5,
    kStatusEndDownloadData = 6,
};

class CFileDownload : public IFileTransfer {
public:
    using ProgressHandler =
        std::function<void(long lProgress, long lMaxProgress, long lStatusCode, const std::string& sStatusText)>;

    // Transfers are paced per host by pacing, which the run state holds for the whole process.
    explicit CFileDownload(TransferPacing& pacing);
    // Safe during a transfer (also from inside OnProgress): the transfer is aborted and ends
    // on state that outlives this object.
    ~CFileDownload() override;
    CFileDownload(const CFileDownload&) = delete;
    CFileDownload& operator=(const CFileDownload&) = delete;

    // true only when the whole resource was written to sDest. The data goes to a temporary file
    // beside sDest, renamed over it on success only: a failed or aborted transfer leaves sDest as
    // it was. false at once while a transfer of this object runs.
    bool StartDownloading(const std::string& sSrc, const std::string& sDest) override;
    // Ends the running transfer early (StartDownloading then answers false); harmless when idle.
    void AbortDownloading() override;

    // The OnProgress event: raised on the calling thread for every progress report, at least
    // once a second while the transfer runs, also when no byte arrives.
    void SetOnProgress(ProgressHandler handler);

    // m_bDownloading: set from the start of a transfer until it stops or is aborted.
    bool IsDownloading() const;

    // HTTP status of the last reply (0 when none came).
    long LastResponseCode() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace ledrovo
