/*
 * Downloads one address into a local file with libcurl, blocking until the transfer ends. All
 * transfer state sits in a shared State that the libcurl callbacks receive as their user pointer;
 * WriteData streams the body into a temporary file and TransferInfo forwards progress to the
 * handler through Raise. Both callbacks poll abortRequested, so AbortDownloading or the
 * destructor, even called from inside the handler, ends the transfer. StartDownloading then
 * renames the temporary file over the destination only when the transfer, the write and the close
 * all succeeded with a 2xx status.
 */
#include "download/CFileDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#include "download/Mirror.h"

namespace fs = std::filesystem;

namespace ledrovo {

// Everything a transfer touches lives here, so the object can be destroyed while a transfer
// still runs: StartDownloading keeps its own reference until it returns.
struct CFileDownload::State {
    CURL* curl = nullptr;
    bool downloading = false;  // m_bDownloading
    // Set only inside StartDownloading around curl_easy_perform; AbortDownloading and the
    // destructor raise abortRequested only while it holds.
    bool inTransfer = false;   // the libcurl call is running (it cannot be nested on one handle)
    bool abortRequested = false;
    bool writeFailed = false;
    bool receiving = false;
    std::FILE* out = nullptr;
    std::string statusText;
    ProgressHandler handler;

    ~State() {
        if (curl) curl_easy_cleanup(curl);
    }
};

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 "
    "Safari/537.36";

// curl_off_t may be wider than long; out-of-range sizes saturate instead of wrapping.
long ToLong(curl_off_t v) {
    return static_cast<long>(
        std::clamp<curl_off_t>(v, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
}

void Raise(CFileDownload::State& st, long progress, long maxProgress, long status) {
    // A copy: the handler may destroy the object that holds the original.
    const CFileDownload::ProgressHandler handler = st.handler;
    if (handler) handler(progress, maxProgress, status, st.statusText);
}

size_t WriteData(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<CFileDownload::State*>(user);
    // Returning fewer bytes than offered makes libcurl end the transfer with a write error, which
    // is how an abort stops the body.
    if (st->abortRequested) return 0;
    st->receiving = true;
    const size_t bytes = size * count;
    // A short write (for example, a full disk) fails the transfer rather than leaving a truncated
    // file to be renamed.
    if (std::fwrite(data, 1, bytes, st->out) != bytes) {
        st->writeFailed = true;
        return 0;
    }
    return bytes;
}

int TransferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* st = static_cast<CFileDownload::State*>(user);
    if (st->abortRequested) return 1;
    Raise(*st, ToLong(dlNow), ToLong(dlTotal), st->receiving ? kStatusDownloadingData : kStatusConnecting);
    // Checked again because the handler may have called AbortDownloading or destroyed the owner; a
    // nonzero return makes libcurl abort.
    return st->abortRequested ? 1 : 0;
}

// A new file beside dest that nobody else uses.
std::FILE* OpenTemporary(const std::string& dest, std::string& name) {
    std::random_device rd;
    // "x" opens only when the name does not exist yet, so a clash with another download retries
    // with a new number; any other error stops at once. On failure name is left empty.
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = dest + "." + std::to_string(rd() % 1000000u) + ".part";
        if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
        if (errno != EEXIST) break;
    }
    name.clear();
    return nullptr;
}

void ApplyOptions(CURL* curl, const std::string& url, CFileDownload::State* st, curl_slist* headers) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The empty string asks libcurl to offer every encoding it supports and to decode the body
    // itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // what libcurl can decode
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");       // cookies kept across the run, as a browser does
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, st);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, st);
}

}  // namespace

CFileDownload::CFileDownload() : m_state(std::make_shared<State>()) {
    // A function-local static, so libcurl's global setup runs once for the process however many
    // objects are built.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    m_state->curl = curl_easy_init();
}

CFileDownload::~CFileDownload() {
    // Cleared when idle, so a stale request cannot leak; the handler is dropped so no report
    // reaches the destroyed owner.
    m_state->abortRequested = m_state->inTransfer;
    m_state->downloading = false;
    m_state->handler = nullptr;
}

void CFileDownload::SetOnProgress(ProgressHandler handler) {
    m_state->handler = std::move(handler);
}

bool CFileDownload::IsDownloading() const {
    return m_state->downloading;
}

void CFileDownload::AbortDownloading() {
    if (m_state->inTransfer) m_state->abortRequested = true;
    m_state->downloading = false;
}

bool CFileDownload::StartDownloading(const std::string& sSrc, const std::string& sDest) {
    const std::shared_ptr<State> st = m_state;  // from here on `this` may go away
    // A null curl means curl_easy_init failed in the constructor.
    if (st->downloading || st->inTransfer || !st->curl || sDest.empty()) return false;

    std::string tempName;
    st->out = OpenTemporary(sDest, tempName);
    if (!st->out) return false;

    const std::string url = MirrorAddress(sSrc);
    curl_slist* headers = nullptr;
    for (const char* h : {"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                          "Accept-Language: en-US,en;q=0.9", "Cache-Control: no-cache", "Pragma: no-cache"})
        headers = curl_slist_append(headers, h);

    st->downloading = true;
    st->inTransfer = true;
    st->abortRequested = false;
    st->writeFailed = false;
    st->receiving = false;
    st->statusText = url;
    ApplyOptions(st->curl, url, st.get(), headers);

    const CURLcode rc = curl_easy_perform(st->curl);
    long status = 0;
    curl_easy_getinfo(st->curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t size = 0;
    curl_easy_getinfo(st->curl, CURLINFO_SIZE_DOWNLOAD_T, &size);
    // The handle would otherwise keep pointing at the header list freed on the next line.
    curl_easy_setopt(st->curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);

    const bool closed = std::fclose(st->out) == 0;
    st->out = nullptr;
    // A transfer that libcurl reports as fine still fails on a non-2xx reply, a failed close, a
    // failed write or an abort request.
    bool ok = rc == CURLE_OK && closed && !st->writeFailed && !st->abortRequested && status >= 200 && status < 300;
    std::error_code ec;
    if (ok) {
        fs::rename(tempName, sDest, ec);
        ok = !ec;
    }
    // Every failure path, including a failed rename, removes the temporary file, so sDest is never
    // partly written.
    if (!ok) fs::remove(tempName, ec);

    st->inTransfer = false;
    st->downloading = false;
    // The final report gives progress equal to the maximum, both the byte count received.
    if (ok) Raise(*st, ToLong(size), ToLong(size), kStatusEndDownloadData);
    return ok;
}

void DeleteUrlCacheEntry(const std::string& /*url*/) {}

}  // namespace ledrovo
