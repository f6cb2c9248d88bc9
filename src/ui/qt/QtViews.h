#pragma once
// The windows as Qt widgets: built from their tables, forwarding events to their forms and
// showing what the forms ask. No decisions are taken here.
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "ui/forms/IndexForm.h"
#include "ui/forms/MainForm.h"
#include "ui/forms/ProgressForm.h"
#include "ui/forms/SessionsForm.h"
#include "ui/qt/QtFormView.h"

namespace ledrovo {

class QtMainView : public QWidget, public QtFormView, public IMainView {
    Q_OBJECT
public:
    explicit QtMainView(MainForm& form);

    int WindowLeft() const override { return frameGeometry().left(); }
    void Exit(int status) override;
    std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) override;
    std::unique_ptr<IIndexView> NewIndexView(IndexForm& form) override;
    std::unique_ptr<ISessionsView> NewSessionsView(SessionsForm& form) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainForm& m_form;
};

class QtProgressView : public QDialog, public QtFormView, public IProgressView {
    Q_OBJECT
public:
    QtProgressView(ProgressForm& form, QWidget* parent);

    void RunModal() override;
    void Close() override;
    void StartTimer(int intervalMs) override;
    void StopTimer() override { m_timer->stop(); }
    bool TimerActive() const override { return m_timer->isActive(); }
    void ServeEvents() override;

public slots:
    void reject() override;  // the close box and Esc

protected:
    void showEvent(QShowEvent* e) override;

private:
    ProgressForm& m_form;
    QTimer* m_timer;
    bool m_activated = false, m_closing = false;
};

class QtIndexView : public QDialog, public QtFormView, public IIndexView {
    Q_OBJECT
public:
    QtIndexView(IndexForm& form, QWidget* parent);

    void ShowModalAt(int left, int topTwips) override;
    void Hide() override;

public slots:
    void reject() override;  // the close box acts as Cancel

private:
    IndexForm& m_form;
};

class QtSessionsView : public QDialog, public QtFormView, public ISessionsView {
    Q_OBJECT
public:
    QtSessionsView(SessionsForm& form, QWidget* parent);

    void ShowModal() override;
    void Hide() override;
    std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) override;

public slots:
    void reject() override;  // the close box and Esc act as Close

private:
    SessionsForm& m_form;
};

MainViewFactory QtMainViews();

}  // namespace ledrovo
