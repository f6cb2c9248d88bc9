// The interactive start with Qt windows.
#include <QApplication>
#include <QWidget>

#include "app/Interactive.h"
#include "ui/forms/MainForm.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/QtPrompts.h"
#include "ui/qt/QtViews.h"

namespace ledrovo {

int RunInteractive(int argc, char** argv, const StartServices& start) {
    QApplication app(argc, argv);
    app.setApplicationName("Ledrovo");
    // The main form ends the program, with its exit status, when its window closes.
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();

    QtPrompts prompts;
    MainForm form(start(prompts), QtMainViews());
    form.Load();
    dynamic_cast<QWidget&>(form.View()).show();
    return app.exec();
}

}  // namespace ledrovo
