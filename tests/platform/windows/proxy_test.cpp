// Transfers go through the proxy of the user's settings: here the environment's HTTP_PROXY, which
// takes precedence over the Internet settings, pointing at a loopback proxy.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "WinTestSupport.h"
#include "base/Paths.h"
#include "transfer/HttpTransfer.h"

namespace {

// Answers every request with its own target, as a proxy that fetched it would; notes the targets.
class LoopbackProxy {
public:
    LoopbackProxy() {
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(m_mutex);
                m_targets.push_back(req.target);
            }
            res.set_content("through the proxy: " + req.target, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LoopbackProxy() {
        m_server.stop();
        m_thread.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Targets() {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_targets;
    int m_port = 0;
};

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"LEDROVO_MIRROR", nullptr);
        SetEnvironmentVariableW(L"HTTP_PROXY", platform::windows::Utf8ToWide(proxy.Address()).c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"HTTP_PROXY", nullptr);
        SetEnvironmentVariableW(L"NO_PROXY", nullptr);
    }
    LoopbackProxy proxy;
    wintest::TempFolder dir;
    ledrovo::TransferPacing pacing;
};

TEST_F(ProxyTest, RequestsGoThroughTheUsersProxy) {
    ledrovo::HttpTransfer download(pacing);
    const auto dest = dir.path() / "day.csv";
    ASSERT_TRUE(download.Fetch("http://archives.example.invalid/day.csv", ledrovo::TextOf(dest)));
    EXPECT_EQ(wintest::ReadFile(dest), "through the proxy: http://archives.example.invalid/day.csv");
    EXPECT_EQ(proxy.Targets(), std::vector<std::string>{"http://archives.example.invalid/day.csv"});
}

TEST_F(ProxyTest, BypassedHostsAreAskedDirectly) {
    SetEnvironmentVariableW(L"NO_PROXY", L"archives.example.invalid");
    ledrovo::HttpTransfer download(pacing);
    const auto dest = dir.path() / "day.csv";
    // The host does not exist: asked directly, the request fails and the proxy sees nothing.
    EXPECT_FALSE(download.Fetch("http://archives.example.invalid/day.csv", ledrovo::TextOf(dest)));
    EXPECT_TRUE(proxy.Targets().empty());
}

}  // namespace
