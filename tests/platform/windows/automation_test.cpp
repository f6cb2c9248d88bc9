/*
 * Tests the Broker.exe automation server end to end: registration, activation through
 * platform::SystemActivator, calls by name through IAutomationObject::Invoke and through raw
 * IDispatch, error reporting through ComError, and how long the server process lives. The fixture
 * kills any running Broker.exe and registers the server with /RegServer. It also writes an import
 * definition and two day files into a temporary folder. Teardown gives servers time to leave and
 * then kills the rest. Import results are checked by reading quotes.db directly with SQLite, and
 * servers are found by scanning the process table for Broker.exe.
 */
#include "platform/Automation.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>
#include <sqlite3.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "WinTestSupport.h"
#include "platform/ProcessTable.h"
#include "platform/windows/ComAutomation.h"

using namespace wintest;
using platform::AutomationError;
using platform::Variant;
using platform::windows::ComError;

namespace {
// Class id that Broker.Application must resolve to; its LocalServer32 key is read in the
// registration test.
const wchar_t kClassIdText[] = L"{BCB4C924-8AE8-40A0-8EB8-359A7E9867E6}";

// The program's own NSE import definition and an import file in its layout.
const char kDefinition[] =
    "$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume, OpenInt\n$SKIPLINES 1\n$SEPARATOR ,\n$CONT 1\n"
    "$GROUP 255\n$AUTOADD 1\n";
// Each day file starts with a header row, matching $SKIPLINES 1 in the definition. Day one holds
// two tickers and day two holds one ticker for the next day.
const char kDayOne[] =
    "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,07-MAR-2011,10.5,11,10,10.75,950,0\r\n"
    "XYZ,07-MAR-2011,200,210,195,205.5,1200,0\r\n";
// Day two is imported only after the save in the kill test, so its row must never reach quotes.db.
const char kDayTwo[] = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,08-MAR-2011,11,12,10.5,11.5,800,0\r\n";

// Only the executable name is compared, not the path, and the last argument TRUE ignores letter
// case, so "broker.exe" also counts.
bool IsBroker(const std::string& exeName) {
    return CompareStringOrdinal(platform::windows::Utf8ToWide(exeName).c_str(), -1, L"Broker.exe", -1, TRUE) ==
           CSTR_EQUAL;
}

// Returns the pids of every Broker.exe in one process table snapshot, or an empty vector when none
// runs; tests use it to count, wait for and end servers.
std::vector<std::int32_t> RunningBrokers() {
    std::vector<std::int32_t> pids;
    for (const auto& e : platform::SystemProcessTable()->Snapshot())
        if (IsBroker(e.exeName)) pids.push_back(e.pid);
    return pids;
}

// Returns true if the process ends within limitMs. A process that cannot be opened is treated as
// already gone.
bool WaitGone(std::int32_t pid, DWORD limitMs) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h) return true;
    const bool gone = WaitForSingleObject(h, limitMs) == WAIT_OBJECT_0;
    CloseHandle(h);
    return gone;
}

// Terminates with exit code 9 and waits up to 10 s, so callers see the process ended; it does
// nothing if the process cannot be opened.
void Kill(std::int32_t pid) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h) return;
    TerminateProcess(h, 9);
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
}

// Rows of quotes.db as "ticker date close", read with SQLite itself.
std::vector<std::string> StoredQuotes(const fs::path& database) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opens the database read-only so the check cannot change what the server wrote; on any
    // failure the result is an empty vector.
    if (sqlite3_open_v2(Utf8(database / "quotes.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ticker, date, close FROM quotes ORDER BY ticker, date", -1, &st, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                char close[32];
                // %g keeps the shortest form, so 10.75 prints as "10.75" and 205.5 as "205.5",
                // which is the form the expected rows use.
                std::snprintf(close, sizeof close, "%g", sqlite3_column_double(st, 2));
                rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " " +
                               reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + " " + close);
            }
        }
        // sqlite3_finalize and sqlite3_close both accept null, so they run unconditionally; close
        // also frees a handle that a failed open may have allocated.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// Reads the key's default value (null value name) as REG_SZ; size is in bytes (2048 here). A
// missing key or value yields an empty string, which the unregistration test relies on.
std::wstring ReadDefault(HKEY root, const std::wstring& path) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
    return buffer;
}

// ntdll.dll exports wine_get_version only under Wine, so its presence identifies that platform.
bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Every test starts with the stand-in registered and no server running, and leaves none behind.
class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mask keeps only the HRESULT failure bit, so both S_OK and S_FALSE (COM already
        // initialized on this thread) pass.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) & 0x80000000, 0u);
        ASSERT_TRUE(fs::exists(Beside("Broker.exe")));
        // Ending leftover servers first means RunningBrokers later counts only servers this test
        // started.
        EndBrokers();
        // Registration must exit with 0 before any activation can find the class.
        ASSERT_EQ(RunProgram(Quoted(Beside("Broker.exe")) + L" /RegServer"), 0);
        fs::create_directories(database);
        WriteFile(definition, kDefinition);
        WriteFile(dayOne, kDayOne);
        WriteFile(dayTwo, kDayTwo);
    }
    // Servers that were let go leave by themselves; one ended in the middle leaves a stale class
    // registration behind under wine, which later activations have to step around.
    void TearDown() override {
        // Each server gets up to 3 s to leave by itself before EndBrokers kills whatever remains.
        for (std::int32_t pid : RunningBrokers()) WaitGone(pid, 3000);
        EndBrokers();
    }

    static void EndBrokers() {
        for (std::int32_t pid : RunningBrokers()) Kill(pid);
    }

    // Builds an activator for the program folder and activates the named class, which defaults to
    // platform::kBrokerClass.
    std::shared_ptr<platform::IAutomationObject> Activate(const std::string& className = platform::kBrokerClass) {
        return platform::SystemActivator(platform::ProgramFolder())(className);
    }
    // Passes 0, the day file and the definition file as UTF-8 text and returns the server's answer
    // unchanged.
    Variant Import(platform::IAutomationObject& broker, const fs::path& file) {
        return broker.Invoke("import", {0, Utf8(file), Utf8(definition)});
    }

    TempFolder dir;
    // The database folder name contains a blank, so every call passes a path with a space.
    fs::path database = dir / "db NSE", definition = dir / "nse.format";
    fs::path dayOne = dir / "20110307.txt", dayTwo = dir / "20110308.txt";
};
}  // namespace

// Checks registration both ways. After /UnregServer the class path is gone from both hives, the
// ProgID no longer resolves, activation throws, and no server process was left started.
TEST_F(AutomationTest, RegistrationNamesTheServerAndIsRemovedAgain) {
    CLSID expected, found;
    ASSERT_EQ(CLSIDFromString(kClassIdText, &expected), S_OK);
    ASSERT_EQ(CLSIDFromProgID(L"Broker.Application", &found), S_OK);
    EXPECT_TRUE(IsEqualCLSID(found, expected));
    const std::wstring server = std::wstring(L"Software\\Classes\\CLSID\\") + kClassIdText + L"\\LocalServer32";
    EXPECT_EQ(ReadDefault(HKEY_CURRENT_USER, server), Quoted(Beside("Broker.exe")));
    // Under Wine the registration is also expected under HKEY_LOCAL_MACHINE.
    if (UnderWine()) {
        EXPECT_EQ(ReadDefault(HKEY_LOCAL_MACHINE, server), Quoted(Beside("Broker.exe")));
    }

    ASSERT_EQ(RunProgram(Quoted(Beside("Broker.exe")) + L" /UnregServer"), 0);
    EXPECT_EQ(ReadDefault(HKEY_CURRENT_USER, server), L"");
    EXPECT_EQ(ReadDefault(HKEY_LOCAL_MACHINE, server), L"");
    EXPECT_NE(CLSIDFromProgID(L"Broker.Application", &found), S_OK);
    EXPECT_THROW(Activate(), AutomationError);
    EXPECT_TRUE(RunningBrokers().empty());
}

TEST_F(AutomationTest, MembersAreCalledByNameAndImportsAreSavedOnRequest) {
    auto broker = Activate();
    const Variant initial = broker->Invoke("databasepath");
    ASSERT_TRUE(initial.is_string());
    EXPECT_FALSE(initial.get<std::string>().empty());

    // loaddatabase answers true for an existing folder. It answers false for a missing folder or
    // an empty path, and a failed load leaves databasepath unchanged.
    EXPECT_EQ(broker->Invoke("loaddatabase", {Utf8(database)}), Variant(true));
    EXPECT_EQ(broker->Invoke("DataBasePath"), Variant(Utf8(database)));  // names without letter case
    EXPECT_EQ(broker->Invoke("loaddatabase", {Utf8(dir / "missing")}), Variant(false));
    EXPECT_EQ(broker->Invoke("loaddatabase", {""}), Variant(false));
    EXPECT_EQ(broker->Invoke("databasepath"), Variant(Utf8(database)));

    EXPECT_EQ(Import(*broker, dayOne), Variant(0));
    EXPECT_NO_THROW(broker->Invoke("refreshall"));
    EXPECT_TRUE(StoredQuotes(database).empty());  // held in memory until the save
    broker->Invoke("savedatabase");
    // Rows come sorted by ticker and then date; the DD-MMM-YYYY dates of the file are stored as
    // YYYY-MM-DD.
    EXPECT_EQ(StoredQuotes(database), (std::vector<std::string>{"ABC 2011-03-07 10.75", "XYZ 2011-03-07 205.5"}));
}

// As a script host calls: a folder variable passed by reference, the path read as a property.
TEST_F(AutomationTest, ServerTakesReferencesAndPropertyReads) {
    // Activating first starts the server, so GetActiveObject finds its registered running object;
    // `started` keeps the server alive for the test.
    auto started = Activate();
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString(kClassIdText, &clsid), S_OK);
    IUnknown* running = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    running->Release();
    const auto id = [&](const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID found = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found), S_OK) << name;
        return found;
    };
    BSTR folder = SysAllocString(database.c_str());
    VARIANT arg, result;
    VariantInit(&arg);
    VariantInit(&result);
    // The argument is a BSTR passed by reference to the test's own `folder`, which the test frees
    // itself after the call.
    V_VT(&arg) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&arg) = &folder;
    // One positional argument and no named arguments.
    DISPPARAMS params{&arg, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(id(L"LoadDatabase"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(V_VT(&result), VT_BOOL);
    EXPECT_EQ(V_BOOL(&result), VARIANT_TRUE);
    VariantClear(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // DatabasePath is read as a property get with no arguments, and the answer must be a BSTR
    // equal to the folder.
    EXPECT_EQ(dispatch->Invoke(id(L"DatabasePath"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                               nullptr, nullptr),
              S_OK);
    ASSERT_EQ(V_VT(&result), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(&result)), database.native());
    VariantClear(&result);
    SysFreeString(folder);
    dispatch->Release();
}

// ComError carries the HRESULT. For an unknown member its text names the member and the code; for
// DISP_E_EXCEPTION it carries the server's own description.
TEST_F(AutomationTest, FailedCallsRaiseWithTheServersReason) {
    auto broker = Activate();
    try {
        broker->Invoke("nosuchmember");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Result(), DISP_E_UNKNOWNNAME);
        EXPECT_NE(std::string(e.what()).find("nosuchmember: DISP_E_UNKNOWNNAME"), std::string::npos) << e.what();
    }
    try {
        broker->Invoke("loaddatabase", {Utf8(database), 1});
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Result(), DISP_E_EXCEPTION);
        EXPECT_NE(std::string(e.what()).find("Wrong number or type of arguments: loaddatabase"), std::string::npos)
            << e.what();
    }
    // An array Variant cannot become a COM VARIANT, so the call throws on the client side; the
    // following call shows the object still answers.
    EXPECT_THROW(broker->Invoke("import", {Variant::array()}), AutomationError);  // not a value COM can pass
    EXPECT_TRUE(broker->Invoke("databasepath").is_string());                      // the object still serves
}

TEST_F(AutomationTest, ClassesNotRegisteredRaise) {
    try {
        // An unknown ProgID fails with CO_E_CLASSSTRING.
        Activate("Ledrovo.NoSuchClass");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Result(), CO_E_CLASSSTRING) << e.what();
    }
    // A class name whose class has no server.
    const std::wstring progId = L"Software\\Classes\\Ledrovo.TestOrphan";
    // Writes a ProgID into both hives whose CLSID names a class with no server. The size is 39
    // wide characters: the 38-character braced class id plus its terminating zero.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        RegSetKeyValueW(root, (progId + L"\\CLSID").c_str(), nullptr, REG_SZ, L"{6F1C52E4-3D0B-4C55-9A34-8E1D3D0B7A21}",
                        39 * sizeof(wchar_t));
    try {
        Activate("Ledrovo.TestOrphan");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Result(), REGDB_E_CLASSNOTREG) << e.what();
    }
    // Removes the ProgID from both hives so later tests and runs do not see it.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegDeleteTreeW(root, progId.c_str());
}

// Imports day one and saves it, then imports day two without saving and kills the server. The next
// call must throw, and quotes.db keeps only the day one rows.
TEST_F(AutomationTest, ServerEndedBetweenCallsRaisesAndLosesWhatWasNotSaved) {
    auto broker = Activate();
    ASSERT_EQ(broker->Invoke("loaddatabase", {Utf8(database)}), Variant(true));
    Import(*broker, dayOne);
    broker->Invoke("savedatabase");
    Import(*broker, dayTwo);
    const auto pids = RunningBrokers();
    ASSERT_EQ(pids.size(), 1u);
    Kill(pids[0]);

    try {
        broker->Invoke("savedatabase");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        std::printf("after the end: %s\n", e.what());
    }
    // Releasing the proxy to the dead server before activating again gives the new activation a
    // fresh server.
    broker.reset();
    EXPECT_EQ(StoredQuotes(database), (std::vector<std::string>{"ABC 2011-03-07 10.75", "XYZ 2011-03-07 205.5"}));

    // The next activation starts a new server.
    broker = Activate();
    EXPECT_EQ(broker->Invoke("loaddatabase", {Utf8(database)}), Variant(true));
}

// Kills the server while it is busy with a long import, from a thread, 500 ms into the call. The
// call must end in ComError rather than hang, and the elapsed time is printed.
TEST_F(AutomationTest, ServerEndedDuringACallRaises) {
    // Rows of tickers the database does not hold, each looked up: an import that takes a while.
    std::string rows = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n";
    for (int i = 0; i < 200000; ++i) rows += "T" + std::to_string(i) + ",07-MAR-2011,1,2,1,1.5,10,0\r\n";
    const fs::path big = dir / "big.txt", strict = dir / "strict.format";
    WriteFile(big, rows);
    std::string noAdd = kDefinition;
    // Ten characters is the length of "$AUTOADD 1". With $AUTOADD 0 the unknown tickers are looked
    // up but not added.
    noAdd.replace(noAdd.find("$AUTOADD 1"), 10, "$AUTOADD 0");
    WriteFile(strict, noAdd);

    auto broker = Activate();
    ASSERT_EQ(broker->Invoke("loaddatabase", {Utf8(database)}), Variant(true));
    const auto pids = RunningBrokers();
    ASSERT_EQ(pids.size(), 1u);
    std::thread killer([pid = pids[0]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Kill(pid);
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        broker->Invoke("import", {0, Utf8(big), Utf8(strict)});
        ADD_FAILURE() << "the import ended before the server did";
    } catch (const ComError& e) {
        std::printf("during the call: %s\n", e.what());
    }
    killer.join();
    std::printf(
        "the call returned after %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
    // After the server has ended, every later call on the same object raises.
    EXPECT_THROW(broker->Invoke("databasepath"), AutomationError);
}

// Starts Broker.exe directly and polls for its active object up to 200 times at 50 ms, about 10 s.
// Activation must then reuse that process.
TEST_F(AutomationTest, RunningInstanceIsFoundAndEndedByTheProcessTable) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = Quoted(Beside("Broker.exe"));
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    CLSID clsid;
    CLSIDFromString(kClassIdText, &clsid);
    bool running = false;
    for (int i = 0; i < 200 && !running; ++i) {
        IUnknown* active = nullptr;
        running = SUCCEEDED(GetActiveObject(clsid, nullptr, &active));
        if (active) active->Release();
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(running);

    auto broker = Activate();
    EXPECT_EQ(broker->Invoke("loaddatabase", {Utf8(database)}), Variant(true));
    const auto pid = static_cast<std::int32_t>(pi.dwProcessId);
    EXPECT_EQ(RunningBrokers(), std::vector<std::int32_t>{pid});  // no second server was started

    auto table = platform::SystemProcessTable();
    // EndServer refuses a process that is not a server, such as the test itself.
    EXPECT_FALSE(table->EndServer(static_cast<std::int32_t>(GetCurrentProcessId())));  // not a server
    EXPECT_TRUE(table->EndServer(pid));
    // A zero timeout checks that the process had already ended when EndServer returned true; a
    // second EndServer on it then answers false.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(table->EndServer(pid));
    CloseHandle(pi.hProcess);
    EXPECT_THROW(broker->Invoke("databasepath"), AutomationError);
}

// Two activations share one server. After the first client lets go, the server must still be there
// after 1 s; after the last one, it must leave within 10 s.
TEST_F(AutomationTest, ServerStartedForClientsLeavesAfterTheLast) {
    auto first = Activate();
    auto second = Activate();  // the running server, found by its active object
    first->Invoke("databasepath");
    second->Invoke("databasepath");
    const auto pids = RunningBrokers();
    ASSERT_EQ(pids.size(), 1u);
    first.reset();
    EXPECT_FALSE(WaitGone(pids[0], 1000));
    second.reset();
    EXPECT_TRUE(WaitGone(pids[0], 10000));
}
