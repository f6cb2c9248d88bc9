// The stand-in server as real processes: activation, instance control, and hostile requests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ServerFixture.h"
#include "support/DeepJson.h"

namespace {
using namespace servertest;

TEST_F(ServerFixture, NotRunningServerIsStartedSavedAndEnded) {
    ASSERT_TRUE(Servers().empty());
    session->Connect();
    ASSERT_TRUE(session->Available());
    const auto servers = Servers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(session->PidsBefore()[0], 0);
    EXPECT_EQ(session->PidsAfter()[0], servers[0]);
    // The runtime folder is private to its owner.
    EXPECT_EQ(fs::status(dir / "run").permissions() & fs::perms::all, fs::perms::owner_all);
    ImportOneQuote();

    session->SaveAndEndStarted();
    EXPECT_FALSE(Alive(servers[0]));
    EXPECT_EQ(ReadQuotes(db).size(), 1u);
    // The object of an ended server answers with the error as the reason.
    const auto refreshed = session->RefreshAll();
    ASSERT_FALSE(refreshed);
    EXPECT_FALSE(refreshed.error().empty());
}

TEST_F(ServerFixture, ServerRunningBeforeTheConnectionIsNeitherSavedNorEnded) {
    auto users = activate("Broker.Application");  // the user's own instance
    const auto servers = Servers();
    ASSERT_EQ(servers.size(), 1u);
    session->Connect();
    EXPECT_EQ(session->PidsBefore()[0], servers[0]);
    EXPECT_EQ(session->PidsAfter()[0], servers[0]);
    ImportOneQuote();
    session->SaveAndEndStarted();
    EXPECT_TRUE(Alive(servers[0]));
    EXPECT_TRUE(ReadQuotes(db).empty());
    // Both connections reach the same instance, which still holds the import.
    users->Invoke("savedatabase");
    EXPECT_EQ(ReadQuotes(db).size(), 1u);
}

TEST_F(ServerFixture, ServerEndedWithoutSaveLosesItsImports) {
    session->Connect();
    ImportOneQuote();
    ASSERT_TRUE(processes->EndServer(session->PidsAfter()[0]));
    session->Connect();
    ASSERT_TRUE(session->Available());
    EXPECT_NE(session->PidsAfter()[0], 0);
    const auto path = session->DatabasePath();
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, (dir / "run" / "Default").string());
    EXPECT_TRUE(ReadQuotes(db).empty());
}

TEST_F(ServerFixture, UnknownMemberAndWrongArgumentsRaise) {
    auto o = activate("broker.application");
    EXPECT_THROW(o->Invoke("nosuchmember"), platform::AutomationError);
    EXPECT_THROW(o->Invoke("loaddatabase", {}), platform::AutomationError);
    EXPECT_EQ(o->Invoke("LoadDatabase", {""}), false);
    EXPECT_THROW(activate("Other.Application"), platform::AutomationError);
}

// One line sent to the running server on a connection of its own, and the reply line.
std::string Ask(const std::string& line) {
    sockaddr_un addr;
    const int fd = platform::UnixSocket(platform::SocketPath(platform::BrokerFolder()), addr);
    std::string reply;
    if (fd < 0) return reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string text = line + "\n";
        bool sent = true;
        for (size_t done = 0; sent && done < text.size();) {
            const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            sent = n > 0;
            if (sent) done += static_cast<size_t>(n);
        }
        char c;
        while (sent && ::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
    }
    ::close(fd);
    return reply;
}

struct HostileRequest {
    const char* name;
    std::string type;  // the import type as the request's text has it
    const char* error;
};

class HostileRequests : public ServerFixture, public testing::WithParamInterface<HostileRequest> {};

// An import request made to hurt the server is answered with an error: the server lives on and
// imports nothing.
TEST_P(HostileRequests, AreAnsweredWithAnErrorAndImportNothing) {
    const auto& c = GetParam();
    auto o = activate("Broker.Application");
    const nlohmann::json file = OneQuoteFile();
    ASSERT_EQ(o->Invoke("loaddatabase", {db}), true);
    const nlohmann::json definition = NseDefinition();
    const std::string reply =
        Ask("{\"member\":\"import\",\"args\":[" + c.type + "," + file.dump() + "," + definition.dump() + "]}");
    EXPECT_EQ(reply, nlohmann::json({{"error", c.error}}).dump());
    EXPECT_EQ(o->Invoke("savedatabase"), true);
    EXPECT_TRUE(ReadQuotes(db).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HostileRequests,
    testing::Values(HostileRequest{"nestedDeep", testsupport::NestedArrays(testsupport::kHostileDepth), "Bad request"},
                    // Numbers an int would read as 0, or as another number.
                    HostileRequest{"typeOf2To32", "4294967296", "Unsupported import type"},
                    HostileRequest{"typeOfMinus2To32", "-4294967296", "Unsupported import type"},
                    HostileRequest{"typeOfLargest64BitNumber", "18446744073709551615", "Unsupported import type"},
                    HostileRequest{"typeBeyond64Bits", "18446744073709551616",
                                   "Wrong number or type of arguments: import"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerFixture, AnIdThatIsNoLongerTheServerIsNotEnded) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // As if the server's id had been reused: the session's end asks the table, which looks again.
    EXPECT_FALSE(processes->EndServer(child));
    EXPECT_TRUE(Alive(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
