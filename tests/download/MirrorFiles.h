#pragma once
// A loopback server in the mirror layout (/<host>/<path>): answers the replies queued for a target
// in turn (the last one stays), 404 with an HTML page otherwise, and records every request.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct Reply {
    int status = 200;
    std::string body;
    std::string setCookie;  // sent as Set-Cookie when not empty
    // A request without this cookie (name=value) is refused with 401, as a site refuses a client
    // that has not been to its pages.
    std::string requireCookie = {};
};

class MirrorFiles {
public:
    MirrorFiles() {
        m_server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            const std::string cookie = req.get_header_value("Cookie");
            m_seen.push_back({req.target, cookie, std::chrono::steady_clock::now(), req.get_header_value("Referer"),
                              req.get_header_value("User-Agent")});
            const auto it = m_replies.find(req.target);
            if (it == m_replies.end() || it->second.empty()) {
                res.status = 404;
                res.set_content("<html><body>Not found</body></html>", "text/html");
                return;
            }
            const Reply r = it->second.front();
            if (!r.requireCookie.empty() && cookie.find(r.requireCookie) == std::string::npos) {
                res.status = 401;
                res.set_content("{\"error\":\"unauthorized\"}", "application/json");
                return;
            }
            if (it->second.size() > 1) it->second.pop_front();
            res.status = r.status;
            if (!r.setCookie.empty()) res.set_header("Set-Cookie", r.setCookie);
            res.set_content(r.body, "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        setenv("LEDROVO_MIRROR", Mirror().c_str(), 1);
    }
    ~MirrorFiles() {
        unsetenv("LEDROVO_MIRROR");
        m_server.stop();
        m_thread.join();
    }
    std::string Mirror() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // address is the exchange's own, e.g. https://host/path: served at /host/path.
    static std::string Target(const std::string& address) { return address.substr(address.find("://") + 2); }
    void Serve(const std::string& address, std::vector<Reply> replies) {
        std::lock_guard lock(m_mutex);
        m_replies[Target(address)] = std::deque<Reply>(replies.begin(), replies.end());
    }
    void Serve(const std::string& address, const std::string& body) { Serve(address, {Reply{200, body, ""}}); }

    struct Seen {
        std::string target, cookie;
        std::chrono::steady_clock::time_point at;
        std::string referer, userAgent;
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
    void ClearRequests() {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::deque<Reply>> m_replies;
    std::vector<Seen> m_seen;
};

}  // namespace testsupport
