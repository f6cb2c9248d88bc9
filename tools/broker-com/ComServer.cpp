/*
 * Runs the Broker.Application class as a COM local server on one apartment-threaded thread. Serve
 * makes a Broker over the per-user data folder, a single Application object and a Factory on its
 * stack that hands that same object to every client. It registers the factory and a weak
 * running-object entry, then pumps messages. Application turns IDispatch calls made by name into
 * JSON requests for Broker::Handle and turns each reply back into a VARIANT or a COM exception.
 * Lifetime counts strong connections and server locks, and a 50 ms thread timer lets a COM-started
 * server check it and exit once it has been idle long enough.
 */
#include "ComServer.h"

#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>
#include <windows.h>

#include <chrono>
#include <exception>
#include <mutex>
#include <string>

#include "Broker.h"
#include "platform/windows/AutomationVariant.h"
#include "platform/windows/WindowsBoundary.h"

namespace brokercom {

// The same identifier as kClassIdText in the header, which Register writes into the registry; the
// two must change together.
const CLSID kClassId = {0xbcb4c924, 0x8ae8, 0x40a0, {0x8e, 0xb8, 0x35, 0x9a, 0x7e, 0x98, 0x67, 0xe6}};

namespace {
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;
using Clock = std::chrono::steady_clock;

// A server that COM started leaves this long after its last client let go, and this long after
// its start when no client ever came.
constexpr auto kLinger = std::chrono::milliseconds(250);
constexpr auto kNoClientLimit = std::chrono::seconds(30);

// The members the program calls, by the dispatch ids handed out for them.
constexpr const wchar_t* kMembers[] = {L"databasepath", L"loaddatabase", L"import", L"refreshall", L"savedatabase"};

// Who still holds the server: client connections and class-factory locks. COM may report them
// from its own threads.
class Lifetime {
public:
    // delta +1 or -1; returns the connections now held.
    LONG Connection(int delta) { return Count(m_connections, delta); }
    // The connection count that Count returns is not needed for locks.
    void Lock(int delta) { Count(m_locks, delta); }

    // Both counts must be zero. The idle time then needs 250 ms if anyone ever held the server, or
    // 30 s counted from construction if no one has, so a server started by COM whose client never
    // connects still exits.
    bool TimeToLeave() {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_connections > 0 || m_locks > 0) return false;
        return Clock::now() - m_idleSince >= (m_everHeld ? kLinger : kNoClientLimit);
    }

private:
    // Any call, including one with delta 0, restarts the idle clock. m_everHeld, once set, stays
    // set, and the connection count is returned whichever counter changed.
    LONG Count(LONG& count, int delta) {
        std::lock_guard<std::mutex> hold(m_mutex);
        // A decrement at zero is ignored, so neither count goes negative even when releases
        // outnumber adds.
        if (delta > 0 || count > 0) count += delta;
        if (m_connections > 0 || m_locks > 0) m_everHeld = true;
        m_idleSince = Clock::now();
        return m_connections;
    }

    std::mutex m_mutex;
    LONG m_connections = 0, m_locks = 0;
    bool m_everHeld = false;
    // Starting the clock at construction makes the 30-second limit count from server start.
    Clock::time_point m_idleSince = Clock::now();
};

// The one application object of the process; every client gets it, as with the real program.
class Application final : public IDispatch, public IExternalConnection {
public:
    Application(broker::Broker& broker, Lifetime& life) : m_broker(broker), m_life(life) {}

    // IUnknown and IDispatch both answer with the same IDispatch pointer, so IUnknown identity
    // comparisons made by COM stay consistent.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (riid == IID_IExternalConnection) {
            *out = static_cast<IExternalConnection*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&m_refs);
        // The count starts at 1 for Serve's own reference, so the object is deleted only after
        // Serve's Release and every client's.
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // Strong connections are the clients; the running-object table holds a weak one.
    DWORD STDMETHODCALLTYPE AddConnection(DWORD type, DWORD) override {
        // Weak connections pass delta 0, which changes no count and only restarts the idle clock.
        return static_cast<DWORD>(m_life.Connection((type & EXTCONN_STRONG) ? 1 : 0));
    }
    DWORD STDMETHODCALLTYPE ReleaseConnection(DWORD type, DWORD, BOOL) override {
        return static_cast<DWORD>(m_life.Connection((type & EXTCONN_STRONG) ? -1 : 0));
    }

    // With no type information offered, clients must look members up by name through
    // GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }

    // By name without letter case; named arguments are not taken.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // Only names[0] is looked up; the DISPID handed out is the member's index in kMembers plus
        // one, so "Import" gets 3.
        if (!names || !ids || count == 0) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        // Numbering from 1 means DISPID 0 is never handed out.
        for (DISPID id = 0; names[0] && id < DISPID(std::size(kMembers)); ++id)
            if (_wcsicmp(names[0], kMembers[id]) == 0) ids[0] = id + 1;
        // More than one name means named arguments were asked for, so the call fails even when the
        // member was found.
        return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* badArgument) override {
        // IDispatch requires IID_NULL here.
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        // Valid DISPIDs run from 1 to the 5 entries of kMembers.
        if (id < 1 || id > DISPID(std::size(kMembers))) return DISP_E_MEMBERNOTFOUND;
        // A property put, with no method or get flag, is refused.
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        if (params && params->cNamedArgs) return DISP_E_NONAMEDARGS;
        std::string error;
        try {
            nlohmann::json args = nlohmann::json::array();
            // rgvarg holds the last argument first.
            for (UINT i = params ? params->cArgs : 0; i-- > 0;)
                args.push_back(platform::windows::FromVariant(params->rgvarg[i]));
            const nlohmann::json reply = m_broker.Handle({{"member", WideToUtf8(kMembers[id - 1])}, {"args", args}});
            // Any reply without "error" counts as success; a missing "result" becomes an empty
            // VARIANT through a null JSON value.
            if (!reply.contains("error")) {
                if (result) {
                    VariantInit(result);
                    platform::windows::ToVariant(reply.value("result", nlohmann::json()), *result);
                }
                return S_OK;
            }
            // An error that is not a string is passed on as its JSON text.
            error = reply["error"].is_string() ? reply["error"].get<std::string>() : reply["error"].dump();
        } catch (const std::exception& e) {
            // Exceptions thrown while converting the arguments or inside Handle become the error
            // description too.
            error = e.what();
        }
        if (badArgument) *badArgument = 0;
        if (info) {
            *info = EXCEPINFO{};
            // Under COM rules the caller frees the BSTRs placed in EXCEPINFO.
            info->bstrSource = SysAllocString(kProgId);
            info->bstrDescription = SysAllocString(Utf8ToWide(error).c_str());
            info->scode = E_FAIL;
        }
        // DISP_E_EXCEPTION tells the caller to read the details from info.
        return DISP_E_EXCEPTION;
    }

private:
    LONG m_refs = 1;
    broker::Broker& m_broker;
    Lifetime& m_life;
};

class Factory : public IClassFactory {
public:
    Factory(Application* app, Lifetime& life) : m_app(app), m_life(life) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the server's stack for the whole run.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // The counts returned by AddRef and Release are informational only, so fixed values do not
    // affect the factory's lifetime.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Every instance request returns the one shared Application, and QueryInterface adds a
    // reference for the caller.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return m_app->QueryInterface(riid, out);
    }
    // LockServer counts go into the same Lifetime that decides when a COM-started server exits.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        m_life.Lock(lock ? 1 : -1);
        return S_OK;
    }

private:
    Application* m_app;
    Lifetime& m_life;
};

// %LOCALAPPDATA%\Ledrovo\Broker: the database loaded at start (refused rows go to its import.log).
std::string DataFolder() {
    PWSTR base = nullptr;
    std::wstring folder;
    // The returned string is freed even when the call fails, as SHGetKnownFolderPath requires;
    // CoTaskMemFree accepts null.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base))) folder = base;
    CoTaskMemFree(base);
    // Without the known folder, the path becomes .\Ledrovo\Broker relative to the current
    // directory.
    if (folder.empty()) folder = L".";
    return WideToUtf8(folder + L"\\Ledrovo\\Broker");
}
}  // namespace

// Returns 1 when COM cannot be initialised or the class cannot be registered, and 0 otherwise.
int Serve(bool embedding) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int code = 0;
    {
        const std::string folder = DataFolder();
        broker::Broker broker(folder + "\\Database");
        Lifetime life;
        // On the heap because Release deletes it when the last reference goes.
        Application* app = new Application(broker, life);
        Factory factory(app, life);
        DWORD classCookie = 0, activeCookie = 0;
        // REGCLS_MULTIPLEUSE lets one registration serve every client that connects.
        if (FAILED(CoRegisterClassObject(kClassId, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &classCookie))) {
            code = 1;
        } else {
            // Weak: the table lets a client find the running server without keeping it alive.
            const bool active = SUCCEEDED(
                RegisterActiveObject(static_cast<IDispatch*>(app), kClassId, ACTIVEOBJECT_WEAK, &activeCookie));
            // A timer with no window and no callback posts WM_TIMER with a null hwnd, which the
            // loop below picks out.
            const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                // A server started by a user never exits through the timer; its loop ends only
                // when GetMessageW returns 0 on WM_QUIT or -1 on error.
                if (msg.message == WM_TIMER && msg.hwnd == nullptr && embedding && life.TimeToLeave()) break;
                DispatchMessageW(&msg);
            }
            KillTimer(nullptr, timer);
            // Registrations are revoked before CoDisconnectObject cuts off any proxies clients
            // still hold, so no new client can reach the object while it is being torn down.
            if (active) RevokeActiveObject(activeCookie, nullptr);
            CoRevokeClassObject(classCookie);
            CoDisconnectObject(static_cast<IDispatch*>(app), 0);
        }
        // Drops Serve's own reference; Broker and Lifetime live in this block, so they outlast the
        // object.
        app->Release();
    }
    // The inner block has ended by now, so the Broker is destroyed before COM is uninitialised.
    CoUninitialize();
    return code;
}

}  // namespace brokercom
