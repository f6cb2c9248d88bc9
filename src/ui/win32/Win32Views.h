/*
 * Declares one view per form, each built on Win32FormView for its native window and implementing
 * the interface its form drives. Every view keeps a reference to its form, so the form must
 * outlive it. The main view has no owner and runs the program's message loop. The progress, index
 * and sessions views take an owner window that they disable while they are shown. Cancel and close
 * requests are routed to form methods rather than being handled by the window itself.
 */
#pragma once
// The windows as native Win32 windows: built from their tables, forwarding the user's
// actions to their forms and showing what the forms ask. No decisions are taken here.
#include "ui/forms/IndexForm.h"
#include "ui/forms/MainForm.h"
#include "ui/forms/ProgressForm.h"
#include "ui/forms/SessionsForm.h"
#include "ui/win32/Win32FormView.h"

namespace ledrovo {

class Win32MainView : public Win32FormView, public IMainView {
public:
    explicit Win32MainView(MainForm& form);

    int WindowLeft() const override;
    void Exit(int status) override;
    std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) override;
    std::unique_ptr<IIndexView> NewIndexView(IndexForm& form) override;
    std::unique_ptr<ISessionsView> NewSessionsView(SessionsForm& form) override;

    // Shows the window and serves it until the program ends; the exit status.
    int Run();

private:
    void OnCommand(int row, int code) override;
    void OnClose() override;

    // A reference, not ownership: the form must outlive this view.
    MainForm& m_form;
};

class Win32ProgressView : public Win32FormView, public IProgressView {
public:
    Win32ProgressView(ProgressForm& form, HWND owner);
    ~Win32ProgressView() override;

    void RunModal() override;
    void Close() override;
    void StartTimer(int intervalMs) override;
    void StopTimer() override;
    // Reports only what StartTimer and StopTimer last set; the result of SetTimer is not checked.
    bool TimerActive() const override { return m_timerActive; }
    void ServeEvents() override;

private:
    void OnCommand(int row, int code) override;
    // Both ways of dismissing the window go to Closing rather than StopClicked, so the form
    // decides what a close means while a run is going on.
    void OnCancel() override { m_form.Closing(); }
    void OnClose() override { m_form.Closing(); }
    void OnTimer(UINT_PTR id) override;
    bool OnAppMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void EndModal();

    ProgressForm& m_form;
    // m_timerActive lets OnTimer drop late ticks; m_open is the condition of RunModal's loop, set
    // there and cleared by Close.
    bool m_timerActive = false, m_open = false;
};

class Win32IndexView : public Win32FormView, public IIndexView {
public:
    Win32IndexView(IndexForm& form, HWND owner);
    ~Win32IndexView() override;

    void ShowModalAt(int left, int topTwips) override;
    void Hide() override;

private:
    void OnCommand(int row, int code) override;
    void OnNotify(int row, const NMHDR& header) override;
    void OnItemCheck(int row, int item) override;
    // Esc and the window's close box act exactly like the Cancel button.
    void OnCancel() override { m_form.CancelClicked(); }
    void OnClose() override { m_form.CancelClicked(); }

    IndexForm& m_form;
    // Set while the modal loop runs and cleared by Hide; the destructor checks it so the owner is
    // not left disabled.
    bool m_shown = false;
};

class Win32SessionsView : public Win32FormView, public ISessionsView {
public:
    Win32SessionsView(SessionsForm& form, HWND owner);
    ~Win32SessionsView() override;

    void ShowModal() override;
    void Hide() override;
    std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) override;

private:
    void OnCommand(int row, int code) override;
    // Dismissing the window goes through the same path as the Close button.
    void OnCancel() override { m_form.CloseClicked(); }
    void OnClose() override { m_form.CloseClicked(); }

    SessionsForm& m_form;
    bool m_shown = false;
};

MainViewFactory Win32MainViews();

}  // namespace ledrovo
