// Start-up: the run state from the command line and settings, then the main window.
#include <QApplication>
#include <cstdlib>

#include "app/Prompts.h"
#include "app/modLedrovo.h"
#include "ui/main/Fonts.h"
#include "ui/main/QtPrompts.h"
#include "ui/main/frmLedrovo.h"

int main(int argc, char** argv) {
    const std::string argText = modLedrovo::ArgumentText(argc, argv);
    const bool autoMode = modLedrovo::ParseCommandLine(argText).autoMode;

    // A scheduled run has no display to talk to.
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (autoMode && !haveDisplay && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    app.setApplicationName("Ledrovo");
    ledrovo::InstallFontSubstitutes();

    // In automatic mode nobody answers: boxes go to standard error and take their default button.
    ledrovo::HeadlessPrompts headless;
    ledrovo::QtPrompts qtPrompts;
    ledrovo::SetPrompts(autoMode ? static_cast<ledrovo::IPrompts*>(&headless) : &qtPrompts);

    modLedrovo::InitRunState(argText);

    ledrovo::frmLedrovo window;
    window.Form_Load();
    if (modLedrovo::gAutoMode || window.ExitRequested()) return modLedrovo::gRunFailed ? 1 : 0;
    // The exchange the list falls back to when a pick is refused.
    window.cboSource->setProperty("Tag", QString::number(modLedrovo::gExchange));
    window.show();
    return app.exec();
}
