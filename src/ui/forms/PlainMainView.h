#pragma once
// The main window without a window: unattended runs and the behaviour tests drive the main form
// through it. Its progress and indices windows are plain ones too.
#include <functional>

#include "ui/forms/MainForm.h"
#include "ui/forms/PlainFormView.h"
#include "ui/forms/PlainIndexView.h"
#include "ui/forms/PlainProgressView.h"
#include "ui/forms/PlainSessionsView.h"

namespace ledrovo {

class PlainMainView : public PlainFormView, public IMainView {
public:
    PlainMainView() : PlainFormView(MainWindowTable()) {}

    int WindowLeft() const override { return 0; }
    void Exit(int status) override {
        m_exited = true;
        m_status = status;
    }
    std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) override;
    std::unique_ptr<IIndexView> NewIndexView(IndexForm& form) override;
    std::unique_ptr<ISessionsView> NewSessionsView(SessionsForm& form) override;

    bool Exited() const { return m_exited; }
    int ExitStatus() const { return m_status; }

    // Tests reach the windows this one opens.
    std::function<void(PlainProgressView&)> onProgressView;
    std::function<void(PlainIndexView&)> onIndexView;
    std::function<void(PlainSessionsView&, SessionsForm&)> onSessionsView;

    static MainViewFactory Factory();

private:
    bool m_exited = false;
    int m_status = 0;
};

}  // namespace ledrovo
