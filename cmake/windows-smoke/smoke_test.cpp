// Proves the Windows toolchain and the cross-built libraries: each test uses one library the way
// the program will (loopback HTTP with gzip, TLS through Schannel, a protected ZIP with UTF-8
// names, an SQLite file) and runs under wine.
#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Compresses in one call: the output is sized by deflateBound, the bound for the whole input, so a
// single deflate with Z_FINISH completes the stream; a failed init returns an empty string.
std::string Gzip(const std::string& text) {
    z_stream z{};
    // 16 + window bits: a gzip wrapper, as a web server sends it.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes actually produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// libcurl's write callback: the body arrives in pieces appended to the string passed as WRITEDATA,
// and returning fewer bytes than given would make curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

Reply Fetch(const std::string& url, bool verify = true) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // An empty string makes curl offer every encoding it supports and decode the body itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // verify false turns off both the peer and the host name checks, for a server with a
    // self-signed certificate.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    reply.code = curl_easy_perform(curl);
    // The status stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.Get("/day.csv", [](const httplib::Request&, httplib::Response& res) {
            // The body is compressed by hand and labelled gzip, so the test passes only if curl
            // inflates it.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip("SYMBOL,CLOSE\nABC,12.5\n"), "text/csv");
        });
        // The OS picks the port on loopback before listening starts, so Url can be built at once;
        // SetUp then waits until the server runs so the first request is not refused.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // stop makes listen_after_bind return, so the join does not block.
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(Loopback, CurlFetchesAndInflatesGzip) {
    Reply ok = Fetch(Url("/day.csv"));
    EXPECT_EQ(ok.code, CURLE_OK) << curl_easy_strerror(ok.code);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "SYMBOL,CLOSE\nABC,12.5\n");

    Reply missing = Fetch(Url("/none.csv"));
    // An HTTP error still completes the transfer, so curl reports success and the 404 shows only
    // in the status.
    EXPECT_EQ(missing.code, CURLE_OK);
    EXPECT_EQ(missing.status, 404);
}

TEST(Curl, SpeaksTlsThroughSchannel) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // The build must carry TLS through Schannel and zlib for decoding.
    ASSERT_TRUE(info->features & CURL_VERSION_SSL);
    EXPECT_NE(std::string(info->ssl_version).find("Schannel"), std::string::npos);
    EXPECT_TRUE(info->features & CURL_VERSION_LIBZ);

    // A local server with a self-signed certificate. Wine's Schannel accepts any certificate, so
    // only the handshake is proved here; refusing an untrusted one needs real Windows.
    const char* port = std::getenv("LEDROVO_SMOKE_TLS_PORT");
    if (!port) GTEST_SKIP() << "no TLS server given";
    // Verification is off because the local server's certificate is self-signed.
    Reply fetched = Fetch(std::string("https://127.0.0.1:") + port + "/", false);
    EXPECT_EQ(fetched.code, CURLE_OK) << curl_easy_strerror(fetched.code);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "secure\n");
}

// Without iconv, libarchive converts names through the ANSI code page: a name outside it reads
// back only through the wide calls, and is written only from a wide name with a UTF-8 header.
TEST(Archive, ProtectedZipWithNonAnsiNameRoundTrips) {
    const std::wstring name = L"D\u00E9p\u00F4t/\u0928.csv";  // "Dépôt/न.csv"
    const std::string text(5000, 'x');
    // A 64 KiB memory buffer; used receives the bytes the archive occupies.
    std::string zip(1 << 16, '\0');
    size_t used = 0;
    {
        archive* a = archive_write_new();
        ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
        // zipcrypt encryption with a UTF-8 header charset, which lets the wide name be stored
        // outside the ANSI code page.
        ASSERT_EQ(archive_write_set_options(a, "zip:encryption=zipcrypt,zip:hdrcharset=UTF-8"),
                  ARCHIVE_OK) << archive_error_string(a);
        ASSERT_EQ(archive_write_set_passphrase(a, "secret"), ARCHIVE_OK);
        ASSERT_EQ(archive_write_open_memory(a, zip.data(), zip.size(), &used), ARCHIVE_OK);
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname_w(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(text.size()));
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
        ASSERT_EQ(archive_write_data(a, text.data(), text.size()), static_cast<la_ssize_t>(text.size()));
        archive_entry_free(e);
        ASSERT_EQ(archive_write_free(a), ARCHIVE_OK);
    }
    // Five thousand identical bytes deflate to far fewer, while a stored entry would take more
    // than 5,000 bytes with its headers.
    ASSERT_LT(used, text.size()) << "deflate (zlib) was not used";

    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    int asked = 0;
    // The callback counts how often the passphrase is asked for; the test expects exactly one
    // request.
    archive_read_set_passphrase_callback(a, &asked, [](archive*, void* data) -> const char* {
        ++*static_cast<int*>(data);
        return "secret";
    });
    ASSERT_EQ(archive_read_open_memory(a, zip.data(), used), ARCHIVE_OK);
    archive_entry* e = nullptr;
    ASSERT_EQ(archive_read_next_header(a, &e), ARCHIVE_OK) << archive_error_string(a);
    const wchar_t* wide = archive_entry_pathname_w(e);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), name);
    // One byte more than expected, so a longer entry would show up as a size mismatch.
    std::string back(text.size() + 1, '\0');
    la_ssize_t n = archive_read_data(a, back.data(), back.size());
    ASSERT_GE(n, 0) << archive_error_string(a);
    back.resize(static_cast<size_t>(n));
    EXPECT_EQ(back, text);
    EXPECT_EQ(asked, 1);
    archive_read_free(a);
}

TEST(Sqlite, FileUnderNonAsciiPathKeepsRows) {
    // The é puts the database under a non-ASCII folder name.
    const auto dir = std::filesystem::temp_directory_path() / u8"ledrovo-smoke-\u00E9";
    std::filesystem::create_directories(dir);
    const std::u8string path = (dir / "quotes.db").u8string();
    // Removes a file left by an earlier run, which would make CREATE TABLE fail.
    std::filesystem::remove(dir / "quotes.db");
    // 1 is SQLite's serialized threading mode.
    EXPECT_EQ(sqlite3_threadsafe(), 1);

    sqlite3* db = nullptr;
    // sqlite3_open takes a UTF-8 name, hence the u8string passed through as char.
    ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(path.c_str()), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE quotes(ticker TEXT, date TEXT, close REAL,"
                           " PRIMARY KEY (ticker, date));"
                           "INSERT INTO quotes VALUES ('ABC', '2024-07-08', 12.5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // Closing and reopening makes the row come back from the file, not from the open connection.
    sqlite3_close(db);

    ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(path.c_str()), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT close FROM quotes WHERE ticker = 'ABC'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(st, 0), 12.5);
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_TRUE(std::filesystem::exists(dir / "quotes.db"));
    std::filesystem::remove_all(dir);
}

TEST(Threads, PosixModelGivesStdThreadAndMutex) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread t([&] {
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    });
    {
        std::unique_lock lock(m);
        // The predicate covers a notify sent before the wait starts and any spurious wakeup.
        cv.wait(lock, [&] { return done; });
    }
    t.join();
    EXPECT_TRUE(done);
}

}  // namespace
