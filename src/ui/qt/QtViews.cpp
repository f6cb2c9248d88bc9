/*
 * Builds the Qt windows for the main, progress, index and sessions forms and wires user signals to
 * the matching form handlers. Each window is both the Qt widget and its QtFormView. Because
 * QtFormView's setters block signals, the handlers connected here are reached by user actions.
 * Progress, index and sessions dialogs send Escape and the close button to their form through
 * reject. The form ends a dialog with Close or Hide, which call done. Child dialogs are parented
 * to the view that creates them, so they stay above it.
 */
#include "ui/qt/QtViews.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "ui/qt/DayGridWidget.h"

namespace ledrovo {
namespace {

void OnClick(QtFormView& view, int c, std::function<void()> handler) {
    // clicked comes from the user's press, and from a programmatic click; setChecked does not
    // raise it.
    QObject::connect(view.As<QAbstractButton>(c), &QAbstractButton::clicked, std::move(handler));
}

// A box's Click runs whenever the user changes its value; changes from the form raise nothing.
void OnToggle(QtFormView& view, int c, std::function<void()> handler) {
    // toggled is raised by setChecked as well, which is why SetChecked blocks the box's signals.
    QObject::connect(view.As<QAbstractButton>(c), &QAbstractButton::toggled, std::move(handler));
}

}  // namespace

// QtFormView has already built every control by the time the body runs, so the body can look
// widgets up by their rows.
QtMainView::QtMainView(MainForm& form) : QWidget(nullptr), QtFormView(this, MainWindowTable()), m_form(form) {
    using C = MainCtl;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    OnToggle(*this, C::chkOptionData, [this] { m_form.OptionDataToggled(); });
    OnToggle(*this, C::chkScriptName, [this] { m_form.SwapBseCodeToggled(); });
    // A user's pick runs the Click handler even when it picks the same entry again.
    connect(As<QComboBox>(C::cboSource), &QComboBox::activated, this, [this] { m_form.SourceChosen(); });
    // The filter lets the form learn when the source list gains focus; eventFilter passes every
    // event on.
    Widget(C::cboSource)->installEventFilter(this);
    OnClick(*this, C::cmdDownload, [this] { m_form.DownloadClicked(); });
    OnClick(*this, C::cmdExportToAmi, [this] { m_form.ExportClicked(); });
    OnClick(*this, C::cmdAmiError, [this] { m_form.DatabaseButtonClicked(); });
    OnClick(*this, C::cmdIndex, [this] { m_form.IndicesClicked(); });
    OnClick(*this, C::cmdSessions, [this] { m_form.SessionsClicked(); });
    OnClick(*this, C::cmdExit, [this] { m_form.ExitClicked(); });
}

bool QtMainView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Widget(MainCtl::cboSource) && event->type() == QEvent::FocusIn) m_form.SourceFocused();
    return QWidget::eventFilter(watched, event);
}

void QtMainView::closeEvent(QCloseEvent* e) {
    // The form hears of the close before QWidget handles the event.
    m_form.Closing();
    QWidget::closeEvent(e);
}

void QtMainView::Exit(int status) {
    // Exit does nothing to the event loop when no application object exists, but the window is
    // hidden in either case.
    if (QCoreApplication::instance()) QCoreApplication::exit(status);
    hide();
}

std::unique_ptr<IProgressView> QtMainView::NewProgressView(ProgressForm& form) {
    return std::make_unique<QtProgressView>(form, this);
}

std::unique_ptr<IIndexView> QtMainView::NewIndexView(IndexForm& form) {
    return std::make_unique<QtIndexView>(form, this);
}

std::unique_ptr<ISessionsView> QtMainView::NewSessionsView(SessionsForm& form) {
    return std::make_unique<QtSessionsView>(form, this);
}

QtProgressView::QtProgressView(ProgressForm& form, QWidget* parent)
    : QDialog(parent), QtFormView(this, ProgressWindowTable()), m_form(form), m_timer(new QTimer(this)) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_timer->setObjectName("Timer1");
    connect(m_timer, &QTimer::timeout, this, [this] { m_form.TimerTicked(); });
    OnClick(*this, ProgressCtl::cmdStopDownload, [this] { m_form.StopClicked(); });
}

void QtProgressView::RunModal() {
    exec();
}

void QtProgressView::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The form's Shown runs only for the first show; later shows of the same dialog skip it.
    if (m_activated) return;
    m_activated = true;
    // After show has returned, so the modal loop already serves events during the run.
    QTimer::singleShot(0, this, [this] { m_form.Shown(); });
}

void QtProgressView::Close() {
    // While m_closing is set, a reject that reaches this dialog closes it at once instead of
    // asking the form again.
    m_closing = true;
    done(QDialog::Rejected);
    m_closing = false;
}

void QtProgressView::reject() {
    // Escape and the close button only tell the form; the dialog stays open until the form calls
    // Close.
    if (m_closing)
        QDialog::reject();
    else
        m_form.Closing();
}

void QtProgressView::StartTimer(int intervalMs) {
    m_timer->setInterval(intervalMs);
    m_timer->start();
}

void QtProgressView::ServeEvents() {
    // Lets a long run keep the dialog responsive, including to the stop button.
    QCoreApplication::processEvents();
}

QtIndexView::QtIndexView(IndexForm& form, QWidget* parent)
    : QDialog(parent), QtFormView(this, IndexWindowTable()), m_form(form) {
    using C = IndexCtl;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setModal(true);
    auto* index = As<QListWidget>(C::lstIndex);
    auto* alias = As<QListWidget>(C::lstAlias);
    // Raised by a user's tick only: ticks from the form are the form's own.
    connect(index, &QListWidget::itemChanged, this,
            [this, index](QListWidgetItem* item) { m_form.IndexTickChanged(index->row(item)); });
    connect(alias, &QListWidget::itemChanged, this,
            [this, alias](QListWidgetItem* item) { m_form.AliasTickChanged(alias->row(item)); });
    // Side by side, one row of each per entry: scrolling either list scrolls both.
    connect(index->verticalScrollBar(), &QScrollBar::valueChanged, alias->verticalScrollBar(), &QScrollBar::setValue);
    connect(alias->verticalScrollBar(), &QScrollBar::valueChanged, index->verticalScrollBar(), &QScrollBar::setValue);
    connect(index, &QListWidget::clicked, this, [this] { m_form.IndexClicked(); });
    connect(alias, &QListWidget::itemDoubleClicked, this, [this] { m_form.AliasDoubleClicked(); });
    // Typed by the user only: text set by the form raises nothing.
    connect(As<QLineEdit>(C::txtFilter), &QLineEdit::textEdited, this, [this] { m_form.FilterChanged(); });
    OnClick(*this, C::chkAll, [this] { m_form.SelectAllClicked(); });
    OnClick(*this, C::cmdSave, [this] { m_form.SaveClicked(); });
    OnClick(*this, C::cmdCancel, [this] { m_form.CancelClicked(); });
}

void QtIndexView::ShowModalAt(int left, int topTwips) {
    // The left edge is already in pixels; only the top is given in twips from the screen's top.
    int top = Tw(topTwips);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) top += screen->geometry().top();
    move(left, top);
    exec();
}

void QtIndexView::Hide() {
    // Accepted ends the exec started in ShowModalAt.
    done(QDialog::Accepted);
}

void QtIndexView::reject() {
    // Escape and the close button act as Cancel.
    m_form.CancelClicked();
}

QtSessionsView::QtSessionsView(SessionsForm& form, QWidget* parent)
    : QDialog(parent), QtFormView(this, SessionsWindowTable()), m_form(form) {
    using C = SessionsCtl;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    OnClick(*this, C::cmdPrevMonth, [this] { m_form.PreviousMonthClicked(); });
    OnClick(*this, C::cmdNextMonth, [this] { m_form.NextMonthClicked(); });
    // picked is emitted only when the user moves to a different day.
    connect(As<DayGridWidget>(C::grdDays), &DayGridWidget::picked, this, [this] { m_form.DayClicked(); });
    OnToggle(*this, C::chkAdjustHistory, [this] { m_form.AdjustHistoryToggled(); });
    OnToggle(*this, C::chkFollowRenames, [this] { m_form.FollowRenamesToggled(); });
    OnClick(*this, C::cmdFetchMissing, [this] { m_form.FetchMissingClicked(); });
    OnClick(*this, C::cmdClose, [this] { m_form.CloseClicked(); });
}

void QtSessionsView::ShowModal() {
    exec();
}

void QtSessionsView::Hide() {
    done(QDialog::Accepted);
}

void QtSessionsView::reject() {
    // Escape and the close button act as the Close button.
    m_form.CloseClicked();
}

std::unique_ptr<IProgressView> QtSessionsView::NewProgressView(ProgressForm& form) {
    return std::make_unique<QtProgressView>(form, this);
}

MainViewFactory QtMainViews() {
    // Each call of the factory makes a new main view bound to the given form.
    return [](MainForm& form) { return std::make_unique<QtMainView>(form); };
}

}  // namespace ledrovo
