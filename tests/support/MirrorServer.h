/*
 * Construction binds a free loopback port, runs the listener on its own thread and waits until it
 * is running, so Address is usable at once. The handler thread and the test's thread share the
 * reply map and target list under one mutex. The destructor sets m_stopping before stopping the
 * server, so a held transfer ends and join returns.
 */
#pragma once
// A loopback mirror for whole runs: serves fixed bodies by raw target, 404 for the rest, and keeps
// every target asked. A "stall" body holds the transfer open for seconds (or until the server ends).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class MirrorServer {
public:
    MirrorServer() {
        // Records the target and copies the body under the lock, then answers after releasing it,
        // so a held reply never blocks Serve or Targets.
        m_server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            {
                std::lock_guard lock(m_mutex);
                m_targets.push_back(req.target);
                auto it = m_replies.find(req.target);
                if (it == m_replies.end()) {
                    res.status = 404;
                    res.set_content("<html>Not Found</html>", "text/html");
                    return;
                }
                body = it->second;
            }
            // The exact body "stall" is a marker and is never sent. It announces 1 MB and waits up
            // to 250 × 20 ms = 5 s, ending sooner when the server stops or the client goes. It
            // then returns false, breaking off the transfer with no body bytes.
            if (body == "stall") {
                res.set_content_provider(1 << 20, "application/zip", [this](size_t, size_t, httplib::DataSink& sink) {
                    for (int i = 0; i < 250 && !m_stopping; ++i) {
                        if (!sink.is_writable()) return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    return false;
                });
                return;
            }
            res.set_content(body, "application/zip");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~MirrorServer() {
        // Without this flag first, join would wait out the stall loop's five seconds.
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    MirrorServer(const MirrorServer&) = delete;
    MirrorServer& operator=(const MirrorServer&) = delete;

    // Replaces any body already set for this target, and is allowed while requests run.
    void Serve(const std::string& target, std::string body) {
        std::lock_guard lock(m_mutex);
        m_replies[target] = std::move(body);
    }
    std::vector<std::string> Targets() {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }
    bool Asked(const std::string& target) {
        const auto t = Targets();
        return std::find(t.begin(), t.end(), target) != t.end();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_replies;
    std::vector<std::string> m_targets;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
};

}  // namespace testsupport
