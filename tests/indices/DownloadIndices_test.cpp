// The index step against a loopback server reached through LEDROVO_MIRROR.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "download/CFileDownload.h"
#include "indices/IndexDownload.h"
#include "support/StoppingTransfer.h"
#include "support/TempDir.h"
#include "support/TestRun.h"

using namespace ledrovo;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Answers the raw request targets it was given, 404 otherwise; records every target.
class QuotesServer {
public:
    QuotesServer() {
        m_server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            targets.push_back(req.target);
            const auto it = replies.find(req.target);
            if (it == replies.end()) {
                res.status = 404;
                res.set_content("<html><body>Not found</body></html>", "text/html");
                return;
            }
            res.set_content(it->second, "text/csv");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~QuotesServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string Mirror() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    std::map<std::string, std::string> replies;  // raw target -> body
    std::vector<std::string> targets;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
};

struct CountingWatchdog : IWatchdog {
    int armed = 0, disarmed = 0;
    void Arm() override { ++armed; }
    void Disarm() override { ++disarmed; }
};

// Raw targets as the mirror receives them for the example range 1 to 4 April 2008.
const std::string kNiftyPage =
    "/www.nseindia.com/indices/history?index=S%26P+CNX+NIFTY&from=01-04-2008&to=04-04-2008&type=page";
const std::string kNiftyFile = "/www.nseindia.com/indices/history/S&P%20CNX%20NIFTY01-04-2008-04-04-2008.csv";
const std::string kBankPage =
    "/www.nseindia.com/indices/history?index=BANK+NIFTY&from=01-04-2008&to=04-04-2008&type=page";
const std::string kBankFile = "/www.nseindia.com/indices/history/BANK%20NIFTY01-04-2008-04-04-2008.csv";
const std::string kBseQuote = "/quotes.bseindia.com/quote.csv?s=^BSESN&f=d1ohgcv";
const std::string kBseHistory = "/quotes.bseindia.com/history.csv?s=^BSESN&g=d&a=3&b=1&c=2008&e=3&f=4&g=2008";
// A page reply is never read: converting it would fail.
const std::string kPage = "<html><body>Preparing the file</body></html>\r\n";
const std::string kHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n";

class DownloadIndicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LEDROVO_MIRROR", server.Mirror().c_str(), 1);
        controls.from = MakeDate(2008, 4, 1);
        controls.to = MakeDate(2008, 4, 4);
        controls.indexCaption = "&Indices\rSelected";
        controls.downloadOption = kEodAndIndices;
    }
    void TearDown() override { unsetenv("LEDROVO_MIRROR"); }

    bool Run(int exchange) { return Run(exchange, transfer); }
    bool Run(int exchange, IFileTransfer& through) {
        return DownloadIndices(t.run, through, log, watchdog, controls, indices, exchange, dir.str());
    }
    std::string IndexFile() const { return ReadFile(dir / "index.csv"); }

    testsupport::TestRun t;
    TempDir dir;
    QuotesServer server;
    CFileDownload transfer{t.run.pacing};
    MemoryLog log;
    CountingWatchdog watchdog;
    FixedControls controls;
    IndexSelection indices = {
        {"BANK NIFTY", true, "BANKNIFTY"}, {"CNX IT", false, ""}, {"S&P CNX NIFTY", true, "NIFTY"}};
};

const std::string kStartLine = "Downloading INDICES Data from 01-04-08 to 04-04-08\r\n";

}  // namespace

TEST_F(DownloadIndicesTest, NseTwoIndicesInListOrder) {
    server.replies = {
        {kBankPage, kPage},
        {kBankFile, "Date,Open,High,Low,Close,Shares Traded\r\n01-Apr-2008,200,210,190,205,900\r\n"},
        {kNiftyPage, kPage},
        {kNiftyFile, "Date,Open,High,Low,Close,Shares Traded\r\n01-Apr-2008,100.5,110,95.25,105,1200\r\n"}};
    EXPECT_TRUE(Run(kNSE));
    EXPECT_EQ(log.Text(),
              kStartLine + "Completed Downloading for : BANKNIFTY\r\nCompleted Downloading for : NIFTY\r\n");
    EXPECT_EQ(server.targets, (std::vector<std::string>{kBankPage, kBankFile, kNiftyPage, kNiftyFile}));
    EXPECT_EQ(IndexFile(),
              kHeader + "BANKNIFTY,01042008,200,210,190,205,900\r\n" + "NIFTY,01042008,100.5,110,95.25,105,1200\r\n");
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));
    EXPECT_EQ(watchdog.armed, 4);
    EXPECT_EQ(watchdog.disarmed, 0);  // the timer stays enabled after the step

    // A second run appends the same quotes under the one header.
    const std::string once = IndexFile();
    EXPECT_TRUE(Run(kNSE));
    EXPECT_EQ(IndexFile(), once + once.substr(kHeader.size()));
}

TEST_F(DownloadIndicesTest, BseQuoteSwappedThenHistory) {
    indices = {{"^BSESN", true, "BSE30"}};
    server.replies = {
        {kBseQuote, "\"4/10/2008\",100.5,110,95.25,105,1200\n\"4/13/2008\",100.5,110,95.25,105,1200\n"},
        {kBseHistory, "Date,Open,High,Low,Close,Volume,Adj Close\n2008-04-01,100.5,110,95.25,105,1200,105\n"}};
    EXPECT_TRUE(Run(kBSE));
    EXPECT_EQ(server.targets, (std::vector<std::string>{kBseQuote, kBseHistory}));
    EXPECT_EQ(log.Text(), kStartLine + "Completed Downloading for : BSE30\r\n");
    EXPECT_EQ(IndexFile(), kHeader + "BSE30,10042008,100.5,110,95.25,105,01200\r\n" +
                               "BSE30,13042008,100.5,110,95.25,105,01200\r\n" +
                               "BSE30,01042008,100.5,110,95.25,105,01200\r\n");

    // Without the history the quote is still written and the index counts as done, but the step failed.
    server.replies.erase(kBseHistory);
    fs::remove(dir / "index.csv");
    log = MemoryLog();
    EXPECT_FALSE(Run(kBSE));
    EXPECT_EQ(log.Text(), kStartLine + "Completed Downloading for : BSE30\r\n");
    EXPECT_EQ(IndexFile(), kHeader + "BSE30,10042008,100.5,110,95.25,105,01200\r\n" +
                               "BSE30,13042008,100.5,110,95.25,105,01200\r\n");
}

TEST_F(DownloadIndicesTest, FailedRequestOnlySkipsThatIndex) {
    // BANK NIFTY: no page; NIFTY: page, but no file.
    server.replies = {{kNiftyPage, kPage}};
    EXPECT_FALSE(Run(kNSE));
    EXPECT_EQ(log.Text(), kStartLine);
    EXPECT_EQ(server.targets, (std::vector<std::string>{kBankPage, kNiftyPage, kNiftyFile}));
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));  // the page reply left behind is removed at the end

    // First request failing, second index fine.
    server.replies = {{kNiftyPage, kPage}, {kNiftyFile, "01-Apr-2008,1,2,3,4,5\n"}};
    log = MemoryLog();
    EXPECT_FALSE(Run(kNSE));
    EXPECT_EQ(log.Text(), kStartLine + "Completed Downloading for : NIFTY\r\n");
    EXPECT_EQ(IndexFile(), kHeader + "NIFTY,01042008,1,2,3,4,5\r\n");
}

TEST_F(DownloadIndicesTest, ShortLineEndsTheStep) {
    server.replies = {
        {kBankPage, kPage},
        {kBankFile, "01-Apr-2008,1,2,3,4,5\n02-Apr-2008,1,2,3,4,5\n03-Apr-2008,1,2\n04-Apr-2008,1,2,3,4,5\n"},
        {kNiftyPage, kPage},
        {kNiftyFile, "01-Apr-2008,1,2,3,4,5\n"}};
    EXPECT_FALSE(Run(kNSE));  // returns normally: the run goes on with its closing line
    EXPECT_EQ(log.Text(), kStartLine);
    EXPECT_EQ(IndexFile(), kHeader + "BANKNIFTY,01042008,1,2,3,4,5\r\nBANKNIFTY,02042008,1,2,3,4,5\r\n");
    EXPECT_TRUE(fs::exists(dir / "tmp1.csv"));
    EXPECT_EQ(server.targets, (std::vector<std::string>{kBankPage, kBankFile}));  // NIFTY is not fetched
}

TEST_F(DownloadIndicesTest, NothingAskedForOrNothingServed) {
    struct Case {
        const char* caption;
        int option;
        int exchange;
        std::string log;
    };
    const Case cases[] = {
        {"&Indices\rNone", kEodAndIndices, kNSE, ""},
        {"&Indices\rALL", kEodOnly, kNSE, ""},
        {"&Indices\rALL", kEodAndIndices, kFO, kStartLine},
    };
    for (const auto& c : cases) {
        controls.indexCaption = c.caption;
        controls.downloadOption = c.option;
        log = MemoryLog();
        EXPECT_TRUE(Run(c.exchange)) << c.caption << " " << c.option;
        EXPECT_EQ(log.Text(), c.log) << c.caption << " " << c.option;
    }
    EXPECT_TRUE(server.targets.empty());
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
}

// Stop during a request ends the step there: no second request of that index, no further index.
TEST_F(DownloadIndicesTest, StopEndsTheStepBeforeItsNextRequest) {
    server.replies = {{kBseQuote, "\"4/10/2008\",100.5,110,95.25,105,1200\n"},
                      {kBseHistory, "Date,Open,High,Low,Close,Volume\n2008-04-01,100.5,110,95.25,105,1200\n"}};
    for (int exchange : {kNSE, kBSE}) {
        indices = exchange == kBSE
                      ? IndexSelection{{"^BSESN", true, "BSE30"}, {"BSE500", true, "BSE500"}}
                      : IndexSelection{{"BANK NIFTY", true, "BANKNIFTY"}, {"S&P CNX NIFTY", true, "NIFTY"}};
        server.targets.clear();
        log = MemoryLog();
        t.run.gStopRequested = false;
        testsupport::StoppingTransfer stopping(t.run, transfer, 1);
        EXPECT_FALSE(Run(exchange, stopping)) << exchange;
        EXPECT_EQ(server.targets.size(), 1u) << exchange;
        EXPECT_EQ(log.Text(), kStartLine) << exchange;
    }
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));
}
