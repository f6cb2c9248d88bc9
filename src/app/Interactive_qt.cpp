// The interactive start with Qt windows.
#include <QApplication>
#include <QWidget>

#include "app/Interactive.h"
#include "app/SystemServices.h"
#include "app/modLedrovo.h"
#include "ui/main/MainForm.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/QtPrompts.h"
#include "ui/qt/QtViews.h"

namespace modLedrovo {

int RunInteractive(int argc, char** argv, const std::string& argText) {
    QApplication app(argc, argv);
    app.setApplicationName("Ledrovo");
    ledrovo::InstallFontSubstitutes();

    ledrovo::QtPrompts prompts;
    SystemServices system;
    ledrovo::RunState run(system.For(prompts));
    InitRunState(run, argText);

    ledrovo::MainForm form(run, ledrovo::QtMainViews());
    form.Form_Load();
    if (form.ExitRequested()) return run.gRunFailed ? 1 : 0;
    form.SetSourceTag(run.gExchange);
    dynamic_cast<QWidget&>(form.View()).show();
    return app.exec();
}

}  // namespace modLedrovo
