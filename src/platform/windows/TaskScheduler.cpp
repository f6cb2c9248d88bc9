// Weekday runs in Task Scheduler, through its COM interface with a task definition in XML: the
// definition carries what schtasks.exe cannot set (start a missed run as soon as possible, run on
// batteries), and the program path and its arguments are separate fields that need no quoting.
//
// Under wine 8: schtasks.exe knows /create only with /xml (no /sc, /tr or /query); the COM service
// registers the task and keeps its registration info and settings, but its XML reader skips the
// triggers and the actions, and no task is ever started. Registration, lookup and removal work.
#include <windows.h>
// clang-format off: taskschd.h needs windows.h first
#include <taskschd.h>
// clang-format on

#include <filesystem>

#include "platform/ScheduleText.h"
#include "platform/Scheduler.h"
#include "platform/System.h"
#include "platform/windows/ComAutomation.h"
#include "platform/windows/WindowsBoundary.h"

namespace platform {
namespace {
using windows::DescribeResult;
using windows::Utf8ToWide;

template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
};

class Bstr {
public:
    explicit Bstr(const std::string& text) : m_text(SysAllocString(Utf8ToWide(text).c_str())) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

// The root folder of the local Task Scheduler; the failed step in why.
class TaskFolder {
public:
    TaskFolder() {
        const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_uninit = SUCCEEDED(init);
        Released<ITaskService> service;
        HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                      reinterpret_cast<void**>(&service.p));
        if (FAILED(hr)) {
            m_why = "Task Scheduler cannot be reached: " + DescribeResult(hr);
            return;
        }
        VARIANT none;
        VariantInit(&none);
        hr = service.p->Connect(none, none, none, none);
        if (SUCCEEDED(hr)) {
            Bstr root("\\");
            hr = service.p->GetFolder(root, &m_folder);
        }
        if (FAILED(hr)) m_why = "Task Scheduler cannot be reached: " + DescribeResult(hr);
    }
    ~TaskFolder() {
        if (m_folder) m_folder->Release();
        if (m_uninit) CoUninitialize();
    }
    TaskFolder(const TaskFolder&) = delete;
    TaskFolder& operator=(const TaskFolder&) = delete;

    ITaskFolder* operator->() const { return m_folder; }
    explicit operator bool() const { return m_folder != nullptr; }
    const std::string& Why() const { return m_why; }

private:
    bool m_uninit = false;
    ITaskFolder* m_folder = nullptr;
    std::string m_why;
};

class WindowsTaskScheduler : public ITaskScheduler {
public:
    bool Schedule(const WeekdayTask& task, std::string& report) override {
        if (const std::string why = TaskProblem(task); !why.empty()) {
            report = "Not scheduled: " + why + "\n";
            return false;
        }
        TaskFolder folder;
        if (!folder) {
            report = "Not scheduled: " + folder.Why() + "\n";
            return false;
        }
        const std::string name = TaskSchedulerName(task.name);
        const auto today = LocalToday();
        const std::string now = LocalTimeText();  // "YYYY-MM-DD HH:MM:SS"
        const int minutesNow = std::stoi(now.substr(11, 2)) * 60 + std::stoi(now.substr(14, 2));
        Bstr taskName(name), xml(TaskSchedulerXml(task, FirstStartBoundary(today, minutesNow, task)));
        VARIANT none;
        VariantInit(&none);
        Released<IRegisteredTask> registered;
        // The user who is logged on, with no password stored: no administrator rights needed.
        const HRESULT hr = folder->RegisterTask(taskName, xml, TASK_CREATE_OR_UPDATE, none, none,
                                                TASK_LOGON_INTERACTIVE_TOKEN, none, &registered.p);
        if (FAILED(hr)) {
            report = "Not scheduled: Task Scheduler refused the task \"" + name + "\": " + DescribeResult(hr) + "\n";
            return false;
        }
        report = "Scheduled as the task \"" + name + "\" of Task Scheduler, weekdays at " + TaskTime(task) +
                 " (a run missed while the computer was off starts as soon as it can):\n  runs: " +
                 WindowsCommandLine(task.program, task.arguments) + "\n";
        return true;
    }

    bool Unschedule(const std::string& taskName, std::string& report) override {
        if (const std::string why = TaskProblem({.name = taskName, .program = "-"}); !why.empty()) {
            report = "Not removed: " + why + "\n";
            return false;
        }
        TaskFolder folder;
        if (!folder) {
            report = "Not removed: " + folder.Why() + "\n";
            return false;
        }
        const std::string name = TaskSchedulerName(taskName);
        Bstr bstrName(name);
        const HRESULT hr = folder->DeleteTask(bstrName, 0);
        if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
            report = "Nothing to remove: Task Scheduler has no task \"" + name + "\".\n";
            return true;
        }
        if (FAILED(hr)) {
            report = "Not removed: Task Scheduler kept the task \"" + name + "\": " + DescribeResult(hr) + "\n";
            return false;
        }
        report = "Removed the task \"" + name + "\" from Task Scheduler.\n";
        return true;
    }
};
}  // namespace

std::unique_ptr<ITaskScheduler> SystemTaskScheduler() {
    return std::make_unique<WindowsTaskScheduler>();
}

std::string ScheduledProgram() {
    return ProgramFolder() + "\\ledrovo.exe";
}

}  // namespace platform
