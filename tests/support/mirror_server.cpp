// A loopback mirror for end-to-end runs: serves <root>/<host>/<path> for GET /<host>/<path>.
// A request with a query is looked up as "<path>?<query>" first; a folder is served by its
// index.html; a file "<path>.stall" in place of the file holds the reply open, sending nothing, until
// the client goes (a server that stalls). Prints the port on stdout, and appends each request's
// target to the request log.
// Usage: mirror_server <root> [port-file [request-log]]
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: mirror_server <root> [port-file [request-log]]\n";
        return 2;
    }
    const fs::path root = fs::canonical(argv[1]);
    const std::string requestLog = argc > 3 ? argv[3] : "";
    std::mutex logMutex;
    httplib::Server server;
    // A short reply written in two pieces would otherwise wait for the client's delayed ACK (40 ms).
    server.set_tcp_nodelay(true);
    server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        if (!requestLog.empty()) {
            std::lock_guard lock(logMutex);
            std::ofstream(requestLog, std::ios::app) << req.target << '\n';
        }
        std::string rel = req.path.substr(1);
        // The raw query, as sent: parameter order and repeats matter to the services mirrored.
        const auto q = req.target.find('?');
        const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        std::error_code ec;
        fs::path file = fs::weakly_canonical(root / rel, ec);
        if (!query.empty()) {
            fs::path withQuery = fs::weakly_canonical(root / (rel + "?" + query), ec);
            if (fs::is_regular_file(withQuery)) file = withQuery;
        }
        std::error_code folderEc;
        if (fs::is_directory(file, folderEc)) file /= "index.html";

        const std::string fileStr = file.string();
        const bool inRoot = !ec && fileStr.compare(0, root.string().size(), root.string()) == 0;
        if (inRoot && fs::is_regular_file(fs::path(file.string() + ".stall"))) {
            res.set_content_provider(1 << 20, "application/zip", [](size_t, size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 600 && sink.is_writable(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return false;
            });
            return;
        }
        if (!inRoot || !fs::is_regular_file(file)) {
            res.status = 404;
            res.set_content("<html><body>Not found</body></html>", "text/html");
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        res.set_content(body.str(), "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    if (argc > 2) std::ofstream(argv[2]) << port << '\n';
    std::cout << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
