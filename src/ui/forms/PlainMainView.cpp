/*
 * Makes plain views for the windows that the main form opens, and hands each view to its hook,
 * when one is set, before the form receives it. This lets tests fill in a view's own hooks before
 * that window runs. The index view is built without the form.
 */
#include "ui/forms/PlainMainView.h"

namespace ledrovo {

std::unique_ptr<IProgressView> PlainMainView::NewProgressView(ProgressForm& form) {
    auto view = std::make_unique<PlainProgressView>(form);
    if (onProgressView) onProgressView(*view);
    return view;
}

std::unique_ptr<IIndexView> PlainMainView::NewIndexView(IndexForm&) {
    auto view = std::make_unique<PlainIndexView>();
    if (onIndexView) onIndexView(*view);
    return view;
}

std::unique_ptr<ISessionsView> PlainMainView::NewSessionsView(SessionsForm& form) {
    auto view = std::make_unique<PlainSessionsView>();
    if (onSessionsView) onSessionsView(*view, form);
    return view;
}

MainViewFactory PlainMainView::Factory() {
    // The factory ignores the form, and each call makes a new view.
    return [](MainForm&) { return std::make_unique<PlainMainView>(); };
}

}  // namespace ledrovo
