/*
 * Shows a run's log, a caption bar and a Stop button, and runs the transfer watchdog on Timer1
 * with the shared gWatchdogTicks count. The run given to SetRun starts from a zero-delay timer
 * after the first show, so a modal exec() is already serving events. Because the transfer blocks
 * this thread, its progress callback pumps events, and that is how Stop clicks and watchdog ticks
 * are served during a transfer. Close requests and deferred deletes that arrive during the run are
 * only recorded in m_closeAfterRun and m_deleteAfterRun, and StartRun carries them out once the
 * run returns. In automatic mode, m_echoed marks how much of the log has already gone to standard
 * output.
 */
#include "download/frmDownloadProgress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFont>
#include <QTextCursor>
#include <iostream>

#include "app/modLedrovo.h"
#include "download/ProgressText.h"
#include "ui/main/Twips.h"

namespace ledrovo {
namespace {
QFont Font(const char* family, double points) {
    QFont f(family);
    f.setPointSizeF(points);
    return f;
}

// The log holds CR LF line ends; the text box shows plain lines.
QString Display(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}
}  // namespace

frmDownloadProgress::frmDownloadProgress(QWidget* parent, int watchdogIntervalMs) : QDialog(parent) {
    setObjectName("frmDownloadProgress");
    setWindowTitle("Download Progress...");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Tw(5385), Tw(3300));
    setFont(Font("Tahoma", 8.25));

    m_text = "DownloadProgress";
    txtDownloadProgress = new QPlainTextEdit(this);
    txtDownloadProgress->setObjectName("txtDownloadProgress");
    txtDownloadProgress->setReadOnly(true);
    txtDownloadProgress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDownloadProgress->setPlainText(Display(m_text));
    PlaceTwips(txtDownloadProgress, 60, 60, 5265, 2400);

    Label1 = new QLabel(QString(50, QChar('>')), this);
    Label1->setObjectName("Label1");
    Label1->setFont(Font("Arial", 9));
    PlaceTwips(Label1, 60, 2520, 5265, 255);

    cmdStopDownload = new QPushButton("Stop Download", this);
    cmdStopDownload->setObjectName("cmdStopDownload");
    cmdStopDownload->setAutoDefault(false);
    PlaceTwips(cmdStopDownload, 1905, 2835, 1575, 375);
    connect(cmdStopDownload, &QPushButton::clicked, this, [this] { cmdStopDownload_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(watchdogIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // The destructor clears this callback, so the transfer never reports to a window being
    // destroyed.
    m_oFileDownload.SetOnProgress([this](long p, long max, long code, const std::string& text) {
        m_oFileDownload_OnProgress(p, max, code, text);
    });
}

frmDownloadProgress::~frmDownloadProgress() {
    // Passing true hands FinalLines the whole log, so any lines not yet written reach standard
    // output before the window goes.
    EchoFinalLines(true);
    Timer1->stop();
    m_oFileDownload.SetOnProgress(nullptr);
}

void frmDownloadProgress::SetRun(std::function<void(frmDownloadProgress&)> run) {
    m_run = std::move(run);
}

void frmDownloadProgress::RunEnded() {
    cmdStopDownload->setText("E&xit");
}

void frmDownloadProgress::Unload() {
    EchoFinalLines(true);
    if (m_runActive) {
        m_closeAfterRun = true;  // closed as the run returns
        return;
    }
    // close() reaches reject() through the dialog's close event; m_unloading makes reject skip the
    // Stop and the deferral, so the window really closes.
    m_unloading = true;
    close();
    m_unloading = false;
}

void frmDownloadProgress::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_run && !m_runStarted) {
        m_runStarted = true;
        // After show has returned, so a modal exec() is already serving messages.
        QTimer::singleShot(0, this, [this] { StartRun(); });
    }
}

void frmDownloadProgress::StartRun() {
    m_runActive = true;
    const auto run = m_run;  // the run may replace m_run
    run(*this);
    m_runActive = false;
    RunEnded();
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        m_unloading = true;
        close();
        m_unloading = false;
    }
    // A delete that event() held back during the run is carried out only now, after the run's
    // frames have unwound.
    if (m_deleteAfterRun) deleteLater();
}

bool frmDownloadProgress::event(QEvent* e) {
    // Deleting the window while the run is still on the stack would destroy the transfer and the
    // controls the run is using.
    if (e->type() == QEvent::DeferredDelete && m_runActive) {
        m_deleteAfterRun = true;
        return true;
    }
    return QDialog::event(e);
}

void frmDownloadProgress::reject() {
    if (!m_unloading) StopRun();
    // While the run goes on the window stays up and modal, so the main window takes no input (and
    // cannot start a second run inside this one); it closes as the run returns.
    if (m_runActive && !m_unloading) {
        m_closeAfterRun = true;
        return;
    }
    QDialog::reject();
}

void frmDownloadProgress::StopRun() {
    m_oFileDownload.AbortDownloading();
    modLedrovo::gStopRequested = true;
}

void frmDownloadProgress::cmdStopDownload_Click() {
    StopRun();
    // close() goes on to reject(), which stops again harmlessly and, during a run, defers the
    // close until the run returns.
    close();
}

void frmDownloadProgress::Timer1_Timer() {
    // Arm sets the count to 1, and the ticks raise it to 2 and then 3. At the default 65356 ms,
    // the tick near 196 s finds it at 3, aborts the transfer and resets it to 0.
    if (modLedrovo::gWatchdogTicks > 2) {
        m_oFileDownload.AbortDownloading();
        modLedrovo::gWatchdogTicks = 0;
    } else {
        ++modLedrovo::gWatchdogTicks;
    }
}

void frmDownloadProgress::m_oFileDownload_OnProgress(long lProgress, long lMaxProgress, long /*lStatusCode*/,
                                                     const std::string& /*sStatusText*/) {
    SetBar(ProgressBar(lProgress, lMaxProgress));
    // The transfer blocks this thread: serve Stop, the watchdog and painting here.
    QCoreApplication::processEvents();
}

void frmDownloadProgress::Append(const std::string& text) {
    m_text += text;
    txtDownloadProgress->setPlainText(Display(m_text));
    EchoFinalLines(false);
}

void frmDownloadProgress::EchoFinalLines(bool all) {
    if (!modLedrovo::gAutoMode) return;
    // Append passes false, while Unload and the destructor pass true to send the rest.
    for (const std::string& line : FinalLines(m_text, m_echoed, all)) std::cout << line << '\n';
    std::cout.flush();
}

void frmDownloadProgress::Cut(std::size_t n) {
    // If n is at least the log's length, the log is emptied. For example, "abc\r\n" with n = 2
    // keeps "abc".
    m_text.erase(n >= m_text.size() ? 0 : m_text.size() - n);
    // The echo mark is clamped so it never points past the shortened log.
    m_echoed = std::min(m_echoed, m_text.size());
    txtDownloadProgress->setPlainText(Display(m_text));
}

void frmDownloadProgress::ScrollLogToEnd() {
    QTextCursor c = txtDownloadProgress->textCursor();
    c.movePosition(QTextCursor::End);
    txtDownloadProgress->setTextCursor(c);
    txtDownloadProgress->ensureCursorVisible();
}

void frmDownloadProgress::SetBar(const std::string& caption) {
    Label1->setText(QString::fromStdString(caption));
}

void frmDownloadProgress::Arm() {
    // A timer that is already running is not restarted, so the first tick after re-arming keeps
    // the timer's existing schedule and can come sooner than a full interval.
    if (!Timer1->isActive()) Timer1->start();
    modLedrovo::gWatchdogTicks = 1;
}

void frmDownloadProgress::Disarm() {
    modLedrovo::gWatchdogTicks = 0;
    Timer1->stop();
}

}  // namespace ledrovo
