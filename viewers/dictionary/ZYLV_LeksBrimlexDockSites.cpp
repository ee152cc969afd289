/*
 * Arranges sub-editors in a tab control, a right panel and a bottom panel built from nested
 * splitters: the outer one stacks the inner one over the bottom panel, and the inner one sets the
 * tabs beside the right panel. DockSubViewer drives each move: it takes the control out of its old
 * place, inserts it in the new one and then shows or hides the panels by whether they have
 * members. Each panel remembers a client, the member whose space is split next. While a move runs,
 * docking_ silences the tab-change handler.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexDockSites.h"

#include "foundation/ZYL_Errors.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kBottomHeight = 100;
constexpr int kPanelMinimum = 50;

} // namespace

TZylLeksBrimlexDockSites::TZylLeksBrimlexDockSites(QWidget* host) : QWidget(host), host_(host) {
    outer_ = new QSplitter(Qt::Vertical, this);
    inner_ = new QSplitter(Qt::Horizontal, outer_);
    pageControlMain_ = new QTabWidget(inner_);
    pageControlMain_->setObjectName(QStringLiteral("PageControlMain"));
    right_.panel = new QSplitter(Qt::Vertical, inner_);
    right_.panel->setObjectName(QStringLiteral("PanelDockSiteRight"));
    right_.panel->setMinimumWidth(kPanelMinimum);
    bottom_.panel = new QSplitter(Qt::Horizontal, outer_);
    bottom_.panel->setObjectName(QStringLiteral("PanelDockSiteBottom"));
    bottom_.panel->setMinimumHeight(kPanelMinimum);
    // Dragging a handle can then shrink a part only to its minimum size, not make it vanish.
    for (QSplitter* s : {outer_, inner_, right_.panel, bottom_.panel})
        s->setChildrenCollapsible(false);
    // The tab control takes the room gained or lost when the editor is resized; the panels tend to
    // keep theirs.
    inner_->setStretchFactor(0, 1);
    outer_->setStretchFactor(0, 1);
    right_.panel->hide();
    bottom_.panel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer_);
    connect(pageControlMain_, &QTabWidget::currentChanged, this, &TZylLeksBrimlexDockSites::PageControlMainChange);
}

// Handle 1 is the one in front of the splitter's second widget, here the bottom panel; handle 0 is
// always hidden.
QSplitterHandle* TZylLeksBrimlexDockSites::SplitterDockSiteBottom() const { return outer_->handle(1); }
QSplitterHandle* TZylLeksBrimlexDockSites::SplitterDockSiteRight() const { return inner_->handle(1); }

QWidget* TZylLeksBrimlexDockSites::ClientOf(const QSplitter* panel) const {
    return panel == bottom_.panel ? bottom_.client.data() : panel == right_.panel ? right_.client.data() : nullptr;
}

// Gives null for a tab sheet or the host, which is how takeOut knows that a control is in no
// panel.
TZylLeksBrimlexDockSites::Panel* TZylLeksBrimlexDockSites::panelOf(const QWidget* widget) {
    return widget == bottom_.panel ? &bottom_ : widget == right_.panel ? &right_ : nullptr;
}

void TZylLeksBrimlexDockSites::DockSubViewer(QWidget* control, quint8 position) {
    ZYL_ASSERT(control);
    if (position > 3)
        throw Exception(QStringLiteral("Ukjent docking-posisjon"));
    // Adding and removing tabs changes the current page. The flag keeps those changes from
    // reaching PageActivated and is restored on every way out, exceptions included.
    const QScopedValueRollback<bool> docking(docking_, true);
    takeOut(control);
    auto* subViewer = qobject_cast<TZylLeksBrimlexSubViewer*>(control);
    if (subViewer)
        subViewer->BeforeUndock();
    switch (position) {
    case 0: addTabPage(control); break;
    case 1: insertIntoPanel(bottom_, control); break;
    case 2: insertIntoPanel(right_, control); break;
    default:
        // Floating has no site: the control waits on the editor, hidden, so the services'
        // walk of the editor's children still reaches it.
        control->hide();
        control->setParent(host_);
        break;
    }
    updatePanelVisibility();
    if (subViewer)
        subViewer->AfterDock();
}

// A control that floats matches neither branch and stays where it is. One that shares its sheet
// with other widgets also stays, and leaves the sheet only when its new place reparents it.
void TZylLeksBrimlexDockSites::takeOut(QWidget* control) {
    const ZylTabPage page = ZylTabPageOf(control);
    if (page.tabs) {
        QWidget* sheet = page.tabs->widget(page.index);
        const bool alone = sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() == 1;
        if (alone) {
            // The page goes only once the control is off it.
            control->hide();
            control->setParent(host_);
            page.tabs->removeTab(page.index);
            // removeTab only takes the page out of the tab control; the sheet itself has to be
            // deleted here.
            delete sheet;
        }
    } else if (Panel* panel = panelOf(control->parentWidget())) {
        removeFromPanel(*panel, control);
    }
}

// The space goes to the member before it: with sizes 100, 200, 300, removing the second leaves
// 300, 300. The first member has no predecessor, so the splitter shares its space out and the
// panel has no client until the next insert.
void TZylLeksBrimlexDockSites::removeFromPanel(Panel& panel, QWidget* control) {
    ZYL_ASSERT(control->parentWidget() == panel.panel);
    const int index = panel.panel->indexOf(control);
    // Read before the control leaves, because the splitter lays out its members anew afterwards.
    QList<int> sizes = panel.panel->sizes();
    const int size = sizes.takeAt(index);
    QWidget* predecessor = index > 0 ? panel.panel->widget(index - 1) : nullptr;
    if (predecessor)
        sizes[index - 1] += size;
    if (panel.client == control)
        panel.client = predecessor;
    control->hide();
    control->setParent(host_);
    panel.panel->setSizes(sizes);
}

void TZylLeksBrimlexDockSites::insertIntoPanel(Panel& panel, QWidget* control) {
    QSplitter* splitter = panel.panel;
    if (splitter->count() == 0) {
        splitter->addWidget(control);
    } else {
        // With no client in this panel, the last member gives up half its space instead.
        QWidget* halved = panel.client && panel.client->parentWidget() == splitter ? panel.client.data()
                                                                                    : splitter->widget(splitter->count() - 1);
        const int index = splitter->indexOf(halved);
        QList<int> sizes = splitter->sizes();
        // The newcomer gets the odd pixel: 301 becomes 150 and 151, so the total is unchanged.
        const int half = sizes[index] / 2;
        sizes.insert(index + 1, sizes[index] - half);
        sizes[index] = half;
        splitter->insertWidget(index + 1, control);
        // Shown before the sizes are set, since a splitter gives a hidden member no room.
        control->show();
        splitter->setSizes(sizes);
    }
    control->show();
    panel.client = control;
}

void TZylLeksBrimlexDockSites::addTabPage(QWidget* control) {
    auto* sheet = new QWidget(pageControlMain_);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    control->setParent(sheet);
    layout->addWidget(control);
    control->show();
    pageControlMain_->setCurrentIndex(pageControlMain_->addTab(sheet, QString()));
}

void TZylLeksBrimlexDockSites::updatePanelVisibility() {
    for (Panel* panel : {&bottom_, &right_}) {
        const bool holds = panel->panel->count() > 0;
        // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
        // while the editor is not yet on screen.
        if (holds && panel->panel->isHidden()) {
            panel->panel->show();
            if (panel == &bottom_) {
                const int total = outer_->sizes().value(0) + outer_->sizes().value(1);
                // A total of 600 becomes 500 and 100; a total below 100 gives the upper part 0
                // rather than a negative size.
                outer_->setSizes({qMax(0, total - kBottomHeight), kBottomHeight});
            }
        } else if (!holds && !panel->panel->isHidden()) {
            panel->panel->hide();
        }
    }
}

void TZylLeksBrimlexDockSites::PageControlMainChange(int index) {
    // The index is -1 when the last page has gone.
    if (docking_ || index < 0)
        return;
    QWidget* sheet = pageControlMain_->widget(index);
    for (TZylLeksBrimlexSubViewer* subViewer :
         sheet->findChildren<TZylLeksBrimlexSubViewer*>(Qt::FindDirectChildrenOnly))
        subViewer->PageActivated();
}
