// Transfers over TLS through Schannel, from the loopback servers of tests/transfer/https_servers.sh
// (run under wine, whose Schannel takes the servers' certificate as it is): HTTP/2 negotiated where
// the server offers it, HTTP/1.1 where it does not, and the debug line naming the version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "WinTestSupport.h"
#include "base/Paths.h"
#include "transfer/HttpTransfer.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct HttpsCase {
    const char* name;
    const char* server;  // variable naming the file's address
    const char* line;    // the debug line before the address
};

class HttpsTransfer : public ::testing::TestWithParam<HttpsCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("LEDROVO_TEST_FILE").empty()) << "runs under tests/transfer/https_servers.sh";
        _putenv_s("LEDROVO_MIRROR", "");
        _putenv_s("LEDROVO_DEBUG", "1");
        m_saved = std::cerr.rdbuf(m_err.rdbuf());
    }
    void TearDown() override {
        if (m_saved) std::cerr.rdbuf(m_saved);
        _putenv_s("LEDROVO_DEBUG", "");
    }
    std::ostringstream m_err;
    std::streambuf* m_saved = nullptr;
};

TEST_P(HttpsTransfer, FetchesWithTheVersionTheServerSpeaks) {
    const HttpsCase& c = GetParam();
    const std::string url = Env(c.server);
    wintest::TempFolder dir;
    ledrovo::TransferPacing pacing;
    ledrovo::HttpTransfer transfer(pacing);

    ASSERT_TRUE(transfer.Fetch(url, ledrovo::TextOf(dir / "day.zip")));
    const std::string got = wintest::ReadFile(dir / "day.zip");
    // The served file through wine's drive for the Unix root.
    EXPECT_TRUE(got == wintest::ReadFile(wintest::Path("Z:" + Env("LEDROVO_TEST_FILE"))))
        << got.size() << " bytes, not the file served";
    EXPECT_EQ(m_err.str(), std::string(c.line) + " " + url + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpsTransfer,
                         ::testing::Values(HttpsCase{"Http2WhereOffered", "LEDROVO_TEST_H2_URL", "debug: HTTP/2 200"},
                                           HttpsCase{"Http11WhereNot", "LEDROVO_TEST_H1_URL", "debug: HTTP/1.1 200"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
