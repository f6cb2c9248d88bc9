#pragma once
// The one loopback HTTP server of the tests, on 127.0.0.1. It serves the replies a test queues
// for a target (in turn; the last one stays), in the mirror layout where a test names the
// exchange's address (https://host/path is served at /host/path), and 404 with an HTML page for
// the rest; every request is recorded. A reply may stall, trickle, redirect or break off, as
// servers do, and a test may put a reply of its own before any request (SetFaults).
// UseAsMirror points LEDROVO_MIRROR at it, so the program's own addresses come here.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Sets (or, with the empty text, removes) an environment variable of this process.
inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

// A list of symbol changes in the exchange's form, of a company no test file holds, for the runs
// that keep the list fresh.
inline std::string SymbolChangeList() {
    return "Company Name,Previous Symbol,New Symbol,Date\r\nAcme Industries Limited,ACMEOLD,ACMEIND,10-DEC-2010\r\n";
}

struct Reply {
    int status = 200;
    std::string body;
    std::string setCookie;  // sent as Set-Cookie when not empty
    // A request without this cookie (name=value) is refused with 401, as a site refuses a client
    // that has not been to its pages.
    std::string requireCookie = {};
    // Headers at once, then nothing for stallMs (or until the server ends), then the body.
    int stallMs = 0;
    // The body announced as 1 MB and sent 4 KB every 50 ms: a transfer long enough to be stopped.
    bool trickle = false;
    std::string redirect = {};  // a redirect to this target
    // Half the body announced in full, then the connection closed: a reset during the reply.
    bool reset = false;
    std::string retryAfter = {};  // sent as Retry-After when not empty
    // Sent as ETag and Last-Modified when not empty; a request whose If-None-Match is this ETag, or
    // whose If-Modified-Since is this date, is answered 304 with no body.
    std::string etag = {}, lastModified = {};
};

class LoopbackServer {
public:
    // Large enough for several progress reports, and not all one byte.
    static std::string FileBody() {
        std::string body(300000, '\0');
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + (i * 7 + i / 1000) % 26);
        return body;
    }

    LoopbackServer() {
        m_server.set_tcp_nodelay(true);  // no wait for an ACK between a reply's head and its body
        m_server.set_keep_alive_timeout(1);
        m_server.set_keep_alive_max_count(1000);  // one connection may serve a whole run
        m_server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        if (m_mirror) SetEnvironment("LEDROVO_MIRROR", "");
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string Url(const std::string& target) const { return Address() + target; }
    int Port() const { return m_port; }
    void UseAsMirror() {
        SetEnvironment("LEDROVO_MIRROR", Address());
        m_mirror = true;
    }

    // An exchange's address (https://host/path) as the mirror asks for it (/host/path); a target
    // (/path) as it stands.
    static std::string Target(const std::string& addressOrTarget) {
        const auto scheme = addressOrTarget.find("://");
        return scheme == std::string::npos ? addressOrTarget : addressOrTarget.substr(scheme + 2);
    }
    void Serve(const std::string& addressOrTarget, std::vector<Reply> replies) {
        std::lock_guard lock(m_mutex);
        m_replies[Target(addressOrTarget)] = std::deque<Reply>(replies.begin(), replies.end());
    }
    void Serve(const std::string& addressOrTarget, const std::string& body) {
        Serve(addressOrTarget, {Reply{200, body}});
    }

    struct Seen {
        std::string target, cookie;
        std::chrono::steady_clock::time_point at;
        std::string referer, userAgent, cacheControl, accept;
        int remotePort = 0;
        std::string ifNoneMatch, ifModifiedSince;
    };
    std::vector<Seen> Requests() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::vector<std::string> Targets() {
        std::vector<std::string> t;
        for (const auto& s : Requests()) t.push_back(s.target);
        return t;
    }
    bool Asked(const std::string& addressOrTarget) {
        const auto t = Targets();
        return std::find(t.begin(), t.end(), Target(addressOrTarget)) != t.end();
    }
    void ClearRequests() {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }
    // Asked first for every request (target, reply to fill): true answers with that reply instead of
    // the one queued, which stays queued. Empty: none.
    using Faults = std::function<bool(const std::string& target, Reply& reply)>;
    void SetFaults(Faults faults) {
        std::lock_guard lock(m_mutex);
        m_faults = std::move(faults);
    }
    // The connections the server accepted so far (each request names its client port).
    std::size_t Connections() {
        std::vector<int> ports;
        for (const auto& s : Requests())
            if (std::find(ports.begin(), ports.end(), s.remotePort) == ports.end()) ports.push_back(s.remotePort);
        return ports.size();
    }

private:
    void Answer(const httplib::Request& req, httplib::Response& res) {
        Reply r;
        {
            std::lock_guard lock(m_mutex);
            const std::string cookie = req.get_header_value("Cookie");
            m_seen.push_back({req.target, cookie, std::chrono::steady_clock::now(), req.get_header_value("Referer"),
                              req.get_header_value("User-Agent"), req.get_header_value("Cache-Control"),
                              req.get_header_value("Accept"), req.remote_port, req.get_header_value("If-None-Match"),
                              req.get_header_value("If-Modified-Since")});
            Reply fault;
            if (m_faults && m_faults(req.target, fault)) {
                r = fault;
            } else {
                const auto it = m_replies.find(req.target);
                if (it == m_replies.end() || it->second.empty()) {
                    res.status = 404;
                    res.set_content("<html><body>Not found</body></html>", "text/html");
                    return;
                }
                r = it->second.front();
                if (!r.requireCookie.empty() && cookie.find(r.requireCookie) == std::string::npos) {
                    res.status = 401;
                    res.set_content("{\"error\":\"unauthorized\"}", "application/json");
                    return;
                }
                if (it->second.size() > 1) it->second.pop_front();
            }
        }
        res.status = r.status;
        if (!r.setCookie.empty()) res.set_header("Set-Cookie", r.setCookie);
        if (!r.etag.empty()) res.set_header("ETag", r.etag);
        if (!r.lastModified.empty()) res.set_header("Last-Modified", r.lastModified);
        const bool sameTag = !r.etag.empty() && req.get_header_value("If-None-Match") == r.etag;
        const bool sameDate = !r.lastModified.empty() && req.get_header_value("If-Modified-Since") == r.lastModified;
        if (r.status == 200 && (sameTag || sameDate)) {
            res.status = 304;
            return;
        }
        if (!r.retryAfter.empty()) res.set_header("Retry-After", r.retryAfter);
        if (r.reset) {
            const std::string body = r.body.empty() ? std::string(4096, 'x') : r.body;
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // the rest never comes
                                         return sink.write(body.data(), body.size() / 2);
                                     });
        } else if (!r.redirect.empty()) {
            res.set_redirect(r.redirect);
        } else if (r.stallMs > 0) {
            res.set_chunked_content_provider("application/octet-stream", [this, r](size_t, httplib::DataSink& sink) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.stallMs);
                while (!m_stopping && std::chrono::steady_clock::now() < until) {
                    if (!sink.is_writable()) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                sink.write(r.body.data(), r.body.size());
                sink.done();
                return true;
            });
        } else if (r.trickle) {
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [this](size_t, size_t length, httplib::DataSink& sink) {
                                         if (m_stopping) return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         const std::string chunk(std::min<size_t>(length, 4096), 'x');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        } else {
            res.set_content(r.body, "application/octet-stream");
        }
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::deque<Reply>> m_replies;
    std::vector<Seen> m_seen;
    Faults m_faults;
    std::atomic<bool> m_stopping{false};
    bool m_mirror = false;
};

}  // namespace testsupport
