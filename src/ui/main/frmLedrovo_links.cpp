// The main window's links to the other windows and to the charting program.
#include "ui/main/frmLedrovo.h"

#include <QGuiApplication>
#include <QScreen>

#include "amibroker/Automation.h"
#include "amibroker/DatabaseLocation.h"
#include "amibroker/Export.h"
#include "app/modLedrovo.h"
#include "download/ExchangeRunSteps.h"
#include "download/frmDownloadProgress.h"
#include "indices/frmIndex.h"
#include "ui/main/Twips.h"

namespace ledrovo {

// ProbeAmiBroker hands the main window itself to the amibroker helper, so the helper can work on
// this window; ReleaseAmiBroker passes nothing.
void frmLedrovo::ProbeAmiBroker() { amibroker::ProbeAmiBroker(*this); }
void frmLedrovo::ReleaseAmiBroker() { amibroker::ReleaseAmiBroker(); }
// Creates the index window on first use and keeps it until UnloadIndexWindow. Each new window
// loads once, with the exchange held in gExchange at that moment. Its saved signal refreshes this
// window's index caption through IndexOptions.
frmIndex* frmLedrovo::IndexWindow() {
    if (!m_index) {
        m_index = std::make_unique<frmIndex>(this);
        connect(m_index.get(), &frmIndex::saved, this, [this] { IndexOptions(); });
        m_index->Form_Load(modLedrovo::gExchange);
    }
    return m_index.get();
}

void frmLedrovo::ReloadIndexWindow() {
    // Unloading first makes IndexWindow build a fresh window, which then loads with the current
    // gExchange.
    UnloadIndexWindow();
    IndexWindow();
}

void frmLedrovo::UnloadIndexWindow() { m_index.reset(); }

void frmLedrovo::ShowIndexWindow() {
    frmIndex* dialog = IndexWindow();
    // At the main window's left edge, 200 twips from the top of the screen.
    int top = Tw(200);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) top += screen->geometry().top();
    dialog->move(frameGeometry().left(), top);
    // Runs modally, so the call returns only when the index window closes.
    dialog->exec();
}

void frmLedrovo::IndexOptions() {
    m_indexCaption = IndexWindow()->IndexOptions();
    // The caption keeps its carriage return; the button shows it as a line break.
    QString shown = QString::fromStdString(m_indexCaption);
    shown.replace('\r', '\n');
    cmdIndex->setText(shown);
}
void frmLedrovo::RunDownloadWindow() {
    frmDownloadProgress window(this, m_watchdogInterval);
    // Each run builds its steps and context anew. The closures hold p by reference, so they are
    // only good while the progress window is alive. A failed RunDownload sets gRunFailed; nothing
    // here clears it again.
    window.SetRun([this](frmDownloadProgress& p) {
        // The selection is read through IndexWindow, so asking for it creates and loads the index
        // window if it is not loaded.
        ExchangeRunSteps steps(p.FileTransfer(), p, p, *this, [this] { return IndexWindow()->Selection(); });
        RunContext ctx{p.FileTransfer(),
                       p,
                       p,
                       *this,
                       steps,
                       [&p] { p.Unload(); },
                       [&p](const std::string& caption) { p.cmdStopDownload->setText(QString::fromStdString(caption)); },
                       [&p] { p.Unload(); }};
        if (!RunDownload(ctx)) modLedrovo::gRunFailed = true;
    });
    window.exec();
}
void frmLedrovo::cmdExportToAmi_Click() {
    // Only the EndProgram outcome ends the program; any other outcome leaves the main window open.
    if (amibroker::ExportInAmi(*this) == amibroker::ExportOutcome::EndProgram) cmdExit_Click();
}

void frmLedrovo::cmdAmiError_Click() { amibroker::AmiErrorClick(*this); }

}  // namespace ledrovo
