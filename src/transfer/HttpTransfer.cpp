#include "transfer/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>

#include "base/Paths.h"
#include "base/TempFile.h"
#include "platform/System.h"
#include "transfer/Mirror.h"

namespace fs = std::filesystem;

namespace ledrovo {

// Everything a transfer touches lives here, so the object can be destroyed while a transfer
// still runs: Fetch keeps its own reference until it returns.
struct HttpTransfer::State {
    CURL* curl = nullptr;
    bool downloading = false;
    bool inTransfer = false;  // the libcurl call is running (it cannot be nested on one handle)
    bool abortRequested = false;
    bool writeFailed = false;
    bool receiving = false;
    bool stalled = false;  // no byte for the read timeout: ended as a time-out
    std::chrono::steady_clock::time_point lastByte{};
    std::FILE* out = nullptr;
    std::string statusText;
    ProgressHandler handler;
    long lastResponseCode = 0;
    TransferFailure failure;
    TransferPacing* pacing = nullptr;  // the run's, which outlives every transfer
    Validators known;                  // sent as the conditions of the transfer under way; empty: none
    Validators received;               // of the last reply's headers

    ~State() {
        if (curl) curl_easy_cleanup(curl);
    }
};

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 "
    "Safari/537.36";

// Headers a host's own pages would send: the exchanges' sites answer only requests that come from
// one of their pages. The first entry whose host is the address's, whose path begins the address's
// path and whose text is in its query gives the header: NSE's reports service is asked from its
// reports pages, the derivatives' reports from their own.
struct PageHeader {
    std::string_view host, path, query;
    const char* header;
};
constexpr PageHeader kPageHeaders[] = {
    {"www.nseindia.com", "/api/reports", "derivatives", "Referer: https://www.nseindia.com/all-reports-derivatives"},
    {"www.nseindia.com", "/api/reports", "", "Referer: https://www.nseindia.com/all-reports"},
    {"www.nseindia.com", "", "", "Referer: https://www.nseindia.com/"},
    {"www.bseindia.com", "", "", "Referer: https://www.bseindia.com/"},
};

long ToLong(curl_off_t v) {
    return static_cast<long>(
        std::clamp<curl_off_t>(v, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
}

void Raise(HttpTransfer::State& st, long progress, long maxProgress, long status) {
    // A copy: the handler may destroy the object that holds the original.
    const HttpTransfer::ProgressHandler handler = st.handler;
    if (handler) handler(progress, maxProgress, status, st.statusText);
}

size_t WriteData(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<HttpTransfer::State*>(user);
    if (st->abortRequested) return 0;
    st->receiving = true;
    st->lastByte = std::chrono::steady_clock::now();
    const size_t bytes = size * count;
    if (std::fwrite(data, 1, bytes, st->out) != bytes) {
        st->writeFailed = true;
        return 0;
    }
    return bytes;
}

int TransferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* st = static_cast<HttpTransfer::State*>(user);
    if (st->abortRequested) return 1;
    // A server that holds the request open without sending: a read timeout, tried again like one.
    if (std::chrono::steady_clock::now() - st->lastByte > st->pacing->politeness.readTimeout) {
        st->stalled = true;
        return 1;
    }
    Raise(*st, ToLong(dlNow), ToLong(dlTotal), st->receiving ? kStatusDownloadingData : kStatusConnecting);
    return st->abortRequested ? 1 : 0;
}

// The ETag and Last-Modified of the reply, header line by header line; a new status line (after a
// redirect) starts over.
size_t HeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<HttpTransfer::State*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) st->received = {};
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    if (name == "etag") st->received.etag = value;
    if (name == "last-modified") st->received.lastModified = value;
    return size * count;
}

std::string HostOf(const std::string& url) {
    const auto scheme = url.find("://");
    const auto start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The page header of an exchange's address (by its own host, also when a mirror serves it); null for
// other hosts.
const char* PageHeaderOf(const std::string& address) {
    const std::string host = HostOf(address);
    const auto scheme = address.find("://");
    const auto pathStart = address.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    const std::string_view rest =
        pathStart == std::string::npos ? std::string_view() : std::string_view(address).substr(pathStart);
    const auto q = rest.find('?');
    const std::string_view path = rest.substr(0, q),
                           query = q == std::string_view::npos ? std::string_view() : rest.substr(q);
    for (const auto& h : kPageHeaders)
        if (host == h.host && path.substr(0, h.path.size()) == h.path && query.find(h.query) != std::string_view::npos)
            return h.header;
    return nullptr;
}

// Waits until `until`, raising a progress report every 100 ms so the window stays live; false when the
// transfer was aborted meanwhile.
bool WaitUntil(HttpTransfer::State& st, std::chrono::steady_clock::time_point until) {
    while (!st.abortRequested) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(100)));
        Raise(st, 0, 0, kStatusConnecting);
    }
    return false;
}

// Takes the host's next request slot and waits for it.
bool Pace(HttpTransfer::State& st, const std::string& host) {
    TransferPacing& book = *st.pacing;
    const bool loopback = host == "localhost" || host.rfind("localhost:", 0) == 0 || host.rfind("127.", 0) == 0 ||
                          host.rfind("[::1]", 0) == 0;
    if (loopback && !book.politeness.paceLoopback) return true;
    const auto now = std::chrono::steady_clock::now();
    auto& next = book.nextSlot[host];
    const auto slot = std::max(now, next);
    next = slot + book.politeness.minInterval;
    return WaitUntil(st, slot);
}

// The exchanges answer a refused request with 401, 403 or with a short "Access Restricted" page.
bool Refused(long status, const std::string& file) {
    if (status == 401 || status == 403) return true;
    std::error_code ec;
    if (status < 200 || status >= 300 || fs::file_size(PathOf(file), ec) > 65536 || ec) return false;
    std::FILE* f = platform::OpenForReading(PathOf(file));
    if (!f) return false;
    std::string head(65536, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    return head.find("Access Restricted") != std::string::npos;
}

void ApplyOptions(CURL* curl, const std::string& url, HttpTransfer::State* st, curl_slist* headers) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A further certificate authority to trust (a company's own, a test server's); checks stay on.
    if (const char* caFile = std::getenv("LEDROVO_CA_FILE"); caFile && *caFile)
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
    // HTTP/2 where the server offers it over TLS, else HTTP/1.1.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, st->pacing->politeness.readTimeout.count())));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // what libcurl can decode
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");       // cookies kept across the run, as a browser does
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, st);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, st);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, st);
    if (const auto proxy = platform::SystemProxy(url.compare(0, 6, "https:") == 0 ? "https" : "http")) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy->proxy.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, proxy->noProxy.c_str());
    }
}

// LEDROVO_DEBUG=1: one line per transfer on standard error, with the HTTP version the server spoke.
void DebugTransfer(CURL* curl, const std::string& url, long status) {
    const char* debug = std::getenv("LEDROVO_DEBUG");
    if (!debug || std::string(debug) != "1") return;
    long version = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
    const char* name = version == CURL_HTTP_VERSION_3     ? "HTTP/3"
                       : version == CURL_HTTP_VERSION_2_0 ? "HTTP/2"
                       : version == CURL_HTTP_VERSION_1_1 ? "HTTP/1.1"
                       : version == CURL_HTTP_VERSION_1_0 ? "HTTP/1.0"
                                                          : "no reply";
    std::cerr << "debug: " << name << ' ' << status << ' ' << url << '\n';
}

}  // namespace

HttpTransfer::HttpTransfer(TransferPacing& pacing) : m_state(std::make_shared<State>()) {
    m_state->pacing = &pacing;
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    m_state->curl = curl_easy_init();
}

HttpTransfer::~HttpTransfer() {
    m_state->abortRequested = m_state->inTransfer;
    m_state->downloading = false;
    m_state->handler = nullptr;
}

void HttpTransfer::SetOnProgress(ProgressHandler handler) {
    m_state->handler = std::move(handler);
}

bool HttpTransfer::IsBusy() const {
    return m_state->downloading;
}

void HttpTransfer::Abort() {
    if (m_state->inTransfer) m_state->abortRequested = true;
    m_state->downloading = false;
}

long HttpTransfer::LastResponseCode() const {
    return m_state->lastResponseCode;
}

TransferFailure HttpTransfer::LastFailure() const {
    return m_state->failure;
}

namespace {
// What one request of a transfer came to.
struct Attempt {
    bool ok = false;       // the whole resource is in the file, or it was not modified
    bool refused = false;  // the server refused it: worth one more try after a pause
    curl_off_t size = 0;
    curl_off_t retryAfter = 0;  // seconds the server asked to wait (Retry-After), 0 when it did not
    TransferFailure failure;
    bool notModified = false;  // 304 to a conditional request: the file is left as it was
};

// Why a request that libcurl ended with rc delivered nothing.
TransferFailure FailureOf(CURLcode rc) {
    using K = TransferFailure::Kind;
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return {K::HostNotFound};
        case CURLE_COULDNT_CONNECT:
            return {K::NoConnection};
        case CURLE_OPERATION_TIMEDOUT:
            return {K::TimedOut};
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return {K::Reset};
        case CURLE_ABORTED_BY_CALLBACK:
            return {K::Aborted};
        case CURLE_WRITE_ERROR:
            return {K::Local};
        default:
            return {K::Other, 0, curl_easy_strerror(rc)};
    }
}

Attempt RequestOnce(HttpTransfer::State& st, const std::string& address, const std::string& url,
                    const std::string& file) {
    Attempt a;
    fs::path temp;
    st.out = CreateTemporaryBeside(PathOf(file), temp);
    if (!st.out) {
        a.failure = {TransferFailure::Kind::Local};
        return a;
    }
    curl_slist* headers = nullptr;
    for (const char* h : {"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                          "Accept-Language: en-US,en;q=0.9", "Cache-Control: no-cache", "Pragma: no-cache"})
        headers = curl_slist_append(headers, h);
    if (const char* page = PageHeaderOf(address)) headers = curl_slist_append(headers, page);
    // The conditions of a request for a resource fetched before.
    if (!st.known.etag.empty()) headers = curl_slist_append(headers, ("If-None-Match: " + st.known.etag).c_str());
    if (!st.known.lastModified.empty())
        headers = curl_slist_append(headers, ("If-Modified-Since: " + st.known.lastModified).c_str());
    st.received = {};
    st.writeFailed = false;
    st.receiving = false;
    st.stalled = false;
    st.lastByte = std::chrono::steady_clock::now();
    ApplyOptions(st.curl, url, &st, headers);

    const CURLcode rc = curl_easy_perform(st.curl);
    long status = 0;
    curl_easy_getinfo(st.curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(st.curl, CURLINFO_SIZE_DOWNLOAD_T, &a.size);
    if (curl_easy_getinfo(st.curl, CURLINFO_RETRY_AFTER, &a.retryAfter) != CURLE_OK) a.retryAfter = 0;
    DebugTransfer(st.curl, url, status);
    curl_easy_setopt(st.curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    st.lastResponseCode = status;

    const bool closed = std::fclose(st.out) == 0;
    st.out = nullptr;
    const bool complete = rc == CURLE_OK && closed && !st.writeFailed && !st.abortRequested;
    a.refused = complete && Refused(status, TextOf(temp));
    a.notModified = complete && status == 304 && !st.known.Empty();
    a.ok = complete && !a.refused && status >= 200 && status < 300;
    std::error_code ec;
    if (a.notModified) {
        a.ok = true;
        fs::remove(temp, ec);
        return a;
    }
    if (a.ok && !platform::RenameOver(temp, PathOf(file), ec)) {
        a.ok = false;
        a.failure = {TransferFailure::Kind::Local};
    } else if (!a.ok) {
        using K = TransferFailure::Kind;
        if (st.stalled)
            a.failure = {K::TimedOut};
        else if (st.abortRequested)
            a.failure = {K::Aborted};
        else if (st.writeFailed || !closed)
            a.failure = {K::Local};
        else if (rc != CURLE_OK)
            a.failure = FailureOf(rc);
        else
            a.failure = {a.refused ? K::Refused : K::Http, status};
    }
    if (!a.ok) fs::remove(temp, ec);
    return a;
}

// Failures that a later try may not meet: the server is busy or failing for a while, or the
// connection broke. A 404 is an answer, and a refusal has its own way.
bool Transient(const TransferFailure& f) {
    using K = TransferFailure::Kind;
    switch (f.kind) {
        case K::Http:
            return f.status == 429 || f.status == 500 || f.status == 502 || f.status == 503 || f.status == 504;
        case K::Reset:
        case K::NoConnection:
        case K::TimedOut:
            return true;
        default:
            return false;
    }
}

// The page whose visit gives a client of the exchange's site its cookies; empty for other hosts.
std::string HomePageOf(const std::string& host) {
    const auto endsWith = [&host](const std::string& domain) {
        return host == domain ||
               (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                host[host.size() - domain.size() - 1] == '.');
    };
    if (endsWith("nseindia.com")) return "https://www.nseindia.com/";
    if (endsWith("bseindia.com")) return "https://www.bseindia.com/";
    return "";
}

// Whether address is one of the site's API (its path begins /api/), which answers only a client
// that has the cookies of the site's pages.
bool IsApiAddress(const std::string& address) {
    const auto scheme = address.find("://");
    const auto path = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path != std::string::npos && address.compare(path, 5, "/api/") == 0;
}

// Fetches the site's home page, as a browser does before the site's API, for its cookies; whatever
// it answers, only the cookies matter. False when the transfer was aborted meanwhile.
bool VisitHomePage(HttpTransfer::State& st, const std::string& home, const std::string& file) {
    st.pacing->visitedHomePages.insert(home);
    if (!Pace(st, HostOf(MirrorAddress(home)))) return false;
    const std::string page = file + ".home";
    const Validators conditions = std::exchange(st.known, {});  // the page is no version of the file
    RequestOnce(st, home, MirrorAddress(home), page);
    st.known = conditions;
    std::error_code ec;
    fs::remove(PathOf(page), ec);
    return !st.abortRequested;
}

// The wait before the next try of a transient failure: the server's Retry-After, else the backoff
// doubled for each try made; at most maxBackoff.
std::chrono::milliseconds BackoffFor(const Politeness& p, int triesMade, curl_off_t retryAfter) {
    using std::chrono::milliseconds;
    if (retryAfter > 0) return std::min(p.maxBackoff, milliseconds(std::min<curl_off_t>(retryAfter, 86400) * 1000));
    milliseconds wait = p.backoff;
    for (int i = 0; i < triesMade && wait < p.maxBackoff; ++i) wait *= 2;
    return std::min(wait, p.maxBackoff);
}

// The requests of one transfer: paced, transient failures tried again after growing waits, a refusal
// once more after a pause and a visit of the home page, whose cookies go with the next try.
Attempt Attempts(HttpTransfer::State& st, const std::string& address, const std::string& url, const std::string& file) {
    TransferPacing& book = *st.pacing;
    const Politeness& p = book.politeness;
    const std::string host = HostOf(address);
    Attempt a;
    a.failure = {TransferFailure::Kind::Aborted};
    int transientTries = 0;
    bool refreshed = false;
    const auto wait = [&st](std::chrono::milliseconds d) {
        return WaitUntil(st, std::chrono::steady_clock::now() + d);
    };
    for (;;) {
        if (!Pace(st, HostOf(url))) return {false, false, 0, 0, {TransferFailure::Kind::Aborted}};
        a = RequestOnce(st, address, url, file);
        if (a.ok || st.abortRequested) return a;
        if (a.refused) {
            if (refreshed) {
                // Refused again with fresh cookies: the host is done with this run.
                book.refusedHosts[host] = a.failure;
                return a;
            }
            refreshed = true;
            if (!wait(p.retryWait)) return {false, false, 0, 0, {TransferFailure::Kind::Aborted}};
            const std::string home = HomePageOf(host);
            if (!home.empty() && home != address && !VisitHomePage(st, home, file))
                return {false, false, 0, 0, {TransferFailure::Kind::Aborted}};
            continue;
        }
        if (!Transient(a.failure) || transientTries >= p.retries) return a;
        if (!wait(BackoffFor(p, transientTries, a.retryAfter)))
            return {false, false, 0, 0, {TransferFailure::Kind::Aborted}};
        ++transientTries;
    }
}
}  // namespace

FetchResult HttpTransfer::Fetch(const std::string& address, const std::string& file) {
    if (auto r = Transfer(address, file, {}); !r) return r.failure();
    return Ok();
}

ConditionalResult HttpTransfer::FetchIfChanged(const std::string& address, const std::string& file,
                                               const Validators& known) {
    return Transfer(address, file, known);
}

ConditionalResult HttpTransfer::Transfer(const std::string& address, const std::string& file, const Validators& known) {
    const std::shared_ptr<State> st = m_state;  // from here on `this` may go away
    if (st->downloading || st->inTransfer || !st->curl || file.empty()) {
        st->failure = {TransferFailure::Kind::Other, 0, "transfer busy"};
        return FailWith(st->failure);
    }
    st->received = {};

    const std::string url = MirrorAddress(address);
    // A host that refused this run gets no further request from it.
    const auto refused = st->pacing->refusedHosts.find(HostOf(address));
    if (refused != st->pacing->refusedHosts.end()) {
        st->failure = refused->second;
        st->lastResponseCode = refused->second.status;
        return FailWith(st->failure);
    }
    st->downloading = true;
    st->inTransfer = true;
    st->abortRequested = false;
    st->lastResponseCode = 0;
    st->statusText = url;

    // The site's API wants the cookies of its pages: the home page first, once a run.
    const std::string home = HomePageOf(HostOf(address));
    Attempt a{false, false, 0, 0, {TransferFailure::Kind::Aborted}};
    if (home.empty() || !IsApiAddress(address) || st->pacing->visitedHomePages.contains(home) ||
        VisitHomePage(*st, home, file)) {
        // Only the request itself carries the conditions, never the visit of the home page.
        st->known = known;
        a = Attempts(*st, address, url, file);
        st->known = {};
    }
    st->inTransfer = false;
    st->downloading = false;
    st->failure = a.ok ? TransferFailure{} : a.failure;
    if (!a.ok) return FailWith(a.failure);
    Raise(*st, ToLong(a.size), ToLong(a.size), kStatusEndDownloadData);
    return ConditionalReply{a.notModified, st->received};
}

}  // namespace ledrovo
