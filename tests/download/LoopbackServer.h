/*
 * Runs a cpp-httplib server on an OS-chosen loopback port in a background thread, with fixed
 * routes for a whole file, 404 and 500 pages, a redirect to /file, a stalled body, a slow trickle
 * and a mirror echo. Every route records the request's target, three headers and client port under
 * a mutex, and Requests hands back a copy. The constructor returns only once the server is
 * running, so Url can be used at once. The destructor raises m_stopping before stopping the server
 * so the slow routes end early, then joins the thread.
 */
#pragma once
// A real HTTP server on 127.0.0.1 for transfer tests: whole files, errors, a redirect, a server
// that stalls and one that trickles. Every slow route ends by itself within seconds.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    // Body of /file: large enough for several progress reports, and not all one byte.
    static std::string FileBody() {
        std::string body(300000, '\0');
        // Each byte is a capital letter from (i*7 + i/1000) mod 26: i=0 gives 'A', i=1 gives 'H',
        // and i=1000 gives 7001 mod 26 = 7, 'H' again.
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + (i * 7 + i / 1000) % 26);
        return body;
    }

    LoopbackServer() {
        // Idle keep-alive connections are closed after one second.
        m_server.set_keep_alive_timeout(1);
        m_server.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(FileBody(), "application/octet-stream");
        });
        m_server.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        m_server.Get("/error", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = 500;
            res.set_content("<html>broken</html>", "text/html");
        });
        m_server.Get("/redirect", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_redirect("/file");
        });
        // Headers, then nothing for up to stallSeconds, then a short body.
        m_server.Get("/stall", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // stallMs is read when the body is first asked for, so a test can change it before the
            // request. Returning false when the client is gone aborts the response; m_stopping
            // ends the wait early.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs.load());
                while (!m_stopping && std::chrono::steady_clock::now() < until) {
                    if (!sink.is_writable()) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                sink.write("late", 4);
                sink.done();
                return true;
            });
        });
        // 1 MB announced, 4 KB every 50 ms: a transfer that runs long enough to be stopped.
        m_server.Get("/trickle", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // Each call sleeps 50 ms and writes at most 4096 bytes, so the announced 1048576 bytes
            // take 256 calls, about 12.8 s; m_stopping or a failed write ends it.
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (m_stopping) return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         const std::string chunk(std::min<size_t>(length, 4096), 'x');
                                         (void)offset;
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
        // Mirror layout: /<host>/<path>
        m_server.Get(R"(/exchange\.example/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("mirrored " + req.target, "text/plain");
        });
        // The OS picks a free port, which Url then uses; listening runs on its own thread.
        port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ~LoopbackServer() {
        // Set before stop() so providers looping in /stall or /trickle return and the join can
        // finish.
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    struct Seen {
        std::string target, userAgent, cacheControl, accept;
        // The client's port tells apart requests made on separate connections.
        int remotePort = 0;
    };
    std::vector<Seen> Requests() {
        // A copy taken under the lock, so handler threads can keep recording while the test reads
        // it.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    int port = 0;
    std::atomic<int> stallMs{3000};

private:
    void Record(const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back({req.target, req.get_header_value("User-Agent"), req.get_header_value("Cache-Control"),
                          req.get_header_value("Accept"), req.remote_port});
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

}  // namespace testsupport
