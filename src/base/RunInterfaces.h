#pragma once
// What the download run and the index download need of the progress window, as interfaces,
// so core code never reads a widget and tests use plain implementations.
#include <cstddef>
#include <string>

namespace ledrovo {

// One transfer at a time: fetch an address into a local file, blocking until it ends.
class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    // true only when the whole resource was written to dest.
    virtual bool StartDownloading(const std::string& src, const std::string& dest) = 0;
    virtual void AbortDownloading() = 0;
};

// The progress log (txtDownloadProgress) and the bar (Label1).
class IProgressLog {
public:
    virtual ~IProgressLog() = default;
    virtual void Append(const std::string& text) = 0;  // add text at the end
    virtual void Cut(std::size_t n) = 0;               // remove the last n characters
    virtual void ScrollLogToEnd() = 0;
    virtual std::string Text() const = 0;
    virtual void SetBar(const std::string& caption) = 0;  // Label1's caption
};

// The transfer watchdog (Timer1 with gWatchdogTicks).
class IWatchdog {
public:
    virtual ~IWatchdog() = default;
    virtual void Arm() = 0;     // enable the timer, gWatchdogTicks = 1
    virtual void Disarm() = 0;  // gWatchdogTicks = 0, disable the timer
};

// A log held in memory, for tests and headless callers.
class MemoryLog : public IProgressLog {
public:
    void Append(const std::string& text) override { m_text += text; }
    void Cut(std::size_t n) override { m_text.erase(n >= m_text.size() ? 0 : m_text.size() - n); }
    void ScrollLogToEnd() override {}
    std::string Text() const override { return m_text; }
    void SetBar(const std::string& caption) override { m_bar = caption; }
    const std::string& Bar() const { return m_bar; }

private:
    std::string m_text, m_bar;
};

}  // namespace ledrovo
