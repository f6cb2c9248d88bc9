// Transfers over TLS from the loopback servers of https_servers.sh: HTTP/2 where the server offers
// it, HTTP/1.1 where it does not, the certificate checked, and the debug line naming the version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "transfer/HttpTransfer.h"
#include "support/TempDir.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct HttpsCase {
    const char* name;
    const char* server;  // variable naming the file's address
    bool trusted;        // LEDROVO_CA_FILE names the servers' certificate
    bool debug;          // LEDROVO_DEBUG=1
    bool fetched;
    const char* line;    // the debug line before the address; "" for none
};

class HttpsTransfer : public ::testing::TestWithParam<HttpsCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("LEDROVO_TEST_CA").empty()) << "runs under tests/transfer/https_servers.sh";
        unsetenv("LEDROVO_MIRROR");
        m_saved = std::cerr.rdbuf(m_err.rdbuf());
    }
    void TearDown() override {
        if (m_saved) std::cerr.rdbuf(m_saved);
        unsetenv("LEDROVO_CA_FILE");
        unsetenv("LEDROVO_DEBUG");
    }
    std::ostringstream m_err;
    std::streambuf* m_saved = nullptr;
};

TEST_P(HttpsTransfer, FetchesWithTheVersionTheServerSpeaks) {
    const HttpsCase& c = GetParam();
    if (c.trusted) setenv("LEDROVO_CA_FILE", Env("LEDROVO_TEST_CA").c_str(), 1);
    if (c.debug) setenv("LEDROVO_DEBUG", "1", 1);
    const std::string url = Env(c.server);
    testsupport::TempDir dir;
    ledrovo::TransferPacing pacing;
    ledrovo::HttpTransfer transfer(pacing);

    EXPECT_EQ(transfer.Fetch(url, (dir / "day.zip").string()).ok(), c.fetched);
    if (c.fetched) {
        const std::string got = testsupport::ReadFile(dir / "day.zip");
        EXPECT_TRUE(got == testsupport::ReadFile(Env("LEDROVO_TEST_FILE"))) << got.size() << " bytes, not the file served";
    }
    EXPECT_EQ(m_err.str(), *c.line ? std::string(c.line) + " " + url + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpsTransfer,
    ::testing::Values(
        HttpsCase{"Http2WhereOffered", "LEDROVO_TEST_H2_URL", true, true, true, "debug: HTTP/2 200"},
        HttpsCase{"Http11WhereNot", "LEDROVO_TEST_H1_URL", true, true, true, "debug: HTTP/1.1 200"},
        // Without the extra authority the self-signed certificate is refused: checks stay on.
        HttpsCase{"UnknownCertificateRefused", "LEDROVO_TEST_H2_URL", false, true, false, "debug: no reply 0"},
        // A scheduled run's standard error carries its message boxes, and nothing more.
        HttpsCase{"QuietWithoutDebug", "LEDROVO_TEST_H2_URL", true, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
