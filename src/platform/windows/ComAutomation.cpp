// Activation on this platform: COM by class name, calls late-bound through IDispatch.
#include "platform/windows/ComAutomation.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>

#include "platform/windows/AutomationVariant.h"
#include "platform/windows/WindowsBoundary.h"

namespace platform {
namespace windows {

std::string DescribeResult(long hresult) {
    struct Known {
        HRESULT code;
        const char* name;
    };
    static const Known kKnown[] = {
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
        {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
        {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
        {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
        {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
        {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), "RPC_S_SERVER_UNAVAILABLE"},
        {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), "RPC_S_CALL_FAILED"},
        {RPC_E_SERVERFAULT, "RPC_E_SERVERFAULT"},
        {RPC_E_CALL_REJECTED, "RPC_E_CALL_REJECTED"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
        {CO_E_SERVER_EXEC_FAILURE, "CO_E_SERVER_EXEC_FAILURE"},
        {CO_E_APPNOTFOUND, "CO_E_APPNOTFOUND"},
        {CO_E_OBJNOTCONNECTED, "CO_E_OBJNOTCONNECTED"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_ACCESSDENIED, "E_ACCESSDENIED"},
        {E_FAIL, "E_FAIL"},
    };
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(hresult));
    for (const Known& k : kKnown)
        if (k.code == hresult) return std::string(k.name) + " (" + hex + ")";
    return hex;
}

namespace {

// How long a server started after a dead registration may take to offer its object.
constexpr DWORD kStartPollMs = 50;
constexpr int kStartTries = 300;

// COM on the calling thread, once, in a single-threaded apartment; it stays until the thread
// ends, since the program keeps its automation object until then.
void EnsureCom() {
    thread_local bool started = false;
    if (started) return;
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A thread that already joined the multi-threaded apartment can make the calls as well.
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) throw ComError("COM cannot start: " + DescribeResult(hr), hr);
    started = true;
}

std::string BstrText(BSTR text) {
    return text ? WideToUtf8(std::wstring_view(text, SysStringLen(text))) : std::string();
}

// Arguments in rgvarg order: the last argument first.
class Arguments {
public:
    explicit Arguments(const std::vector<Variant>& args) : m_values(args.size()) {
        for (VARIANT& v : m_values) VariantInit(&v);
        try {
            for (size_t i = 0; i < args.size(); ++i) ToVariant(args[i], m_values[args.size() - 1 - i]);
        } catch (...) {
            Clear();
            throw;
        }
    }
    ~Arguments() { Clear(); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    DISPPARAMS Params() { return DISPPARAMS{m_values.data(), nullptr, static_cast<UINT>(m_values.size()), 0}; }

private:
    void Clear() {
        for (VARIANT& v : m_values) VariantClear(&v);
    }
    std::vector<VARIANT> m_values;
};

class ComObject : public IAutomationObject {
public:
    explicit ComObject(IDispatch* dispatch) : m_dispatch(dispatch) {}
    ~ComObject() override { m_dispatch->Release(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    Variant Invoke(const std::string& member, const std::vector<Variant>& args) override {
        std::wstring name = Utf8ToWide(member);
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) throw ComError(member + ": " + DescribeResult(hr), hr);

        std::optional<Arguments> arguments;
        try {
            arguments.emplace(args);
        } catch (const AutomationError& e) {
            throw AutomationError(member + ": " + e.what());
        }
        DISPPARAMS params = arguments->Params();
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info{};
        UINT badArgument = 0;
        hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params,
                                &result, &info, &badArgument);
        if (FAILED(hr)) {
            VariantClear(&result);
            std::string text = member + ": " + DescribeResult(hr);
            if (hr == DISP_E_EXCEPTION) {
                if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
                if (info.scode) text += " " + DescribeResult(info.scode);
                if (info.wCode) text += " code " + std::to_string(info.wCode);
                if (info.bstrDescription) text += ": " + BstrText(info.bstrDescription);
            }
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
            throw ComError(text, hr);
        }
        Variant out = FromVariant(result);
        VariantClear(&result);
        return out;
    }

private:
    IDispatch* m_dispatch;
};

IDispatch* AsDispatch(IUnknown* object) {
    IDispatch* dispatch = nullptr;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) dispatch = nullptr;
    object->Release();
    return dispatch;
}

IDispatch* RunningObject(const CLSID& clsid) {
    IUnknown* running = nullptr;
    if (FAILED(GetActiveObject(clsid, nullptr, &running)) || !running) return nullptr;
    return AsDispatch(running);
}

// The activation reached a server that is gone: a registration that the server could not revoke
// because it was ended. Windows notices that; wine keeps such registrations until its RPC service
// restarts.
bool DeadServer(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) || hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) ||
           hr == RPC_E_DISCONNECTED || hr == CO_E_OBJNOTCONNECTED;
}

// Starts the class's registered server as COM would and takes its running object, which the
// running-object table hands out correctly even where the class registration is stale.
IDispatch* StartServer(const CLSID& clsid) {
    wchar_t guid[40];
    if (!StringFromGUID2(clsid, guid, 40)) return nullptr;
    const std::wstring key = std::wstring(L"CLSID\\") + guid + L"\\LocalServer32";
    DWORD size = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return nullptr;
    std::wstring command(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command.data(), &size) !=
        ERROR_SUCCESS)
        return nullptr;
    command.resize(wcslen(command.c_str()));
    command += L" -Embedding";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    IDispatch* dispatch = nullptr;
    for (int tries = 0; tries < kStartTries && !dispatch; ++tries) {
        if (WaitForSingleObject(process.hProcess, kStartPollMs) == WAIT_OBJECT_0) break;  // it gave up
        dispatch = RunningObject(clsid);
    }
    CloseHandle(process.hProcess);
    return dispatch;
}

std::shared_ptr<IAutomationObject> Activate(const std::string& className) {
    EnsureCom();
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(Utf8ToWide(className).c_str(), &clsid);
    if (FAILED(hr)) throw ComError(className + ": " + DescribeResult(hr), hr);

    // A running instance first, as the user may have the program open already.
    if (IDispatch* running = RunningObject(clsid)) return std::make_shared<ComObject>(running);
    IDispatch* dispatch = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (DeadServer(hr) && (dispatch = StartServer(clsid)) != nullptr) hr = S_OK;
    if (FAILED(hr) || !dispatch) throw ComError(className + ": " + DescribeResult(hr), hr);
    return std::make_shared<ComObject>(dispatch);
}

}  // namespace
}  // namespace windows

Activator SystemActivator(const std::string& /*programFolder: the class registration names the server*/) {
    return windows::Activate;
}

}  // namespace platform
