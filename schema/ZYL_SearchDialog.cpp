/*
 * Runs a modal search window: the user types a text, the owner's OnQueryRequest turns it into SQL,
 * and the rows land in a grid to choose from. One action serves both steps, searching while the
 * text field has the focus and choosing while the grid has it. RunQuery fills the dataset,
 * PrepareResultGrid rebuilds the columns from it, and closing with the OK number makes Execute
 * return true. The caller then reads the choice through SelectedCount and GetSelectedFieldValue.
 * Showing and hiding the window drive its placement and the remembered offset.
 */
#include "schema/ZYL_SearchDialog.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylAnchors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kMargin = 10;

// The form a widget belongs to: the widget inside an MDI child window, else its window.
QWidget* formOf(QWidget* widget) {
    // Climbs until a parent is an MDI child window. Coming from the child's content the result is
    // that content widget; coming from another part of the child, such as its frame, it is the
    // child window itself.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return sub->widget() == w ? w : sub;
    return widget ? widget->window() : nullptr;
}

QMdiSubWindow* mdiChildOf(QWidget* form) {
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

QRect screenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// Escape closes with the library's cancel number, as "&Avbryt" does.
class SearchWindow : public QDialog {
public:
    SearchWindow() : QDialog(nullptr, Qt::Tool) {}
    void reject() override { done(kSearchDialogResultCancel); }
};

} // namespace

// ---- custom buttons ----

TZylSearchDialogCustomButton::TZylSearchDialogCustomButton(TZylSearchDialog* dialog, int number)
    : dialog_(dialog), button_(std::make_unique<QPushButton>(dialog->window())) {
    button_->setObjectName(QStringLiteral("Button%1").arg(number));
    // In a QDialog a push button with auto default takes over Enter when focused. Switched off,
    // Enter stays with okButton_.
    button_->setAutoDefault(false);
    QObject::connect(button_.get(), &QPushButton::clicked, dialog, [this] { dialog_->customButtonClicked(this); });
}

TZylSearchDialogCustomButton::~TZylSearchDialogCustomButton() = default;

QString TZylSearchDialogCustomButton::Caption() const { return button_->text(); }
void TZylSearchDialogCustomButton::SetCaption(const QString& caption) { button_->setText(caption); }
// Asks whether the button was hidden, not whether it is on screen, so the answer is right also
// before the dialog is shown.
bool TZylSearchDialogCustomButton::Visible() const { return !button_->isHidden(); }
void TZylSearchDialogCustomButton::SetVisible(bool visible) {
    // The layout skips hidden buttons, so the others must be placed again after each change.
    button_->setHidden(!visible);
    dialog_->LayoutControls();
}
bool TZylSearchDialogCustomButton::Enabled() const { return button_->isEnabled(); }
void TZylSearchDialogCustomButton::SetEnabled(bool enabled) { button_->setEnabled(enabled); }
QString TZylSearchDialogCustomButton::ButtonName() const { return button_->objectName(); }
void TZylSearchDialogCustomButton::SetButtonName(const QString& name) { button_->setObjectName(name); }
QString TZylSearchDialogCustomButton::Hint() const { return button_->toolTip(); }
void TZylSearchDialogCustomButton::SetHint(const QString& hint) { button_->setToolTip(hint); }

// Copies the settings into this item's own button, which keeps its place in the list and its click
// connection. SetVisible comes last because it lays out the dialog, by then with the new caption.
void TZylSearchDialogCustomButton::Assign(const TZylSearchDialogCustomButton& source) {
    SetCaption(source.Caption());
    SetEnabled(source.Enabled());
    SetButtonName(source.ButtonName());
    SetModalResult(source.ModalResult());
    SetTag(source.Tag());
    SetHint(source.Hint());
    SetVisible(source.Visible());
}

// The list owns the new item; the returned pointer is valid until Delete or Clear removes it.
TZylSearchDialogCustomButton* TZylSearchDialogCustomButtons::Add() {
    items_.emplace_back(new TZylSearchDialogCustomButton(dialog_, Count() + 1));
    dialog_->LayoutControls();
    return items_.back().get();
}

// The index must be an existing one. Erasing destroys the item together with its push button, and
// the layout then closes the gap.
void TZylSearchDialogCustomButtons::Delete(int index) {
    items_.erase(items_.begin() + index);
    dialog_->LayoutControls();
}

void TZylSearchDialogCustomButtons::Clear() {
    items_.clear();
    dialog_->LayoutControls();
}

int TZylSearchDialogCustomButtons::IndexOf(const TZylSearchDialogCustomButton* item) const {
    for (int i = 0; i < Count(); ++i)
        if (items_.at(i).get() == item)
            return i;
    return -1;
}

// ---- the dialog ----

TZylSearchDialog::TZylSearchDialog(QObject* owner)
    : QObject(owner), window_(new SearchWindow), anchors_(new TZylAnchors(window_)),
      dataSet_(new platform::DataSet(this)), dataSource_(new TZylDataSource(this)), customButtons_(this) {
    // The widgets must exist before LayoutControls, which reads the size hints of nearly all of
    // them.
    buildWindow();
    LayoutControls();
}

TZylSearchDialog::~TZylSearchDialog() {
    // The window's children go one by one: no focus change may reach the action meanwhile.
    disconnect(qApp, nullptr, this, nullptr);
    // The items own buttons that are also children of the window. They go first: deleting the
    // window would delete the buttons too, and the items would then delete them a second time.
    // Clear also runs a layout, which needs a living window.
    customButtons_.Clear();
    delete window_;
}

void TZylSearchDialog::buildWindow() {
    window_->setObjectName(QStringLiteral("SearchDialogWindow"));
    window_->setSizeGripEnabled(true);
    window_->resize(380, 280);
    // Show and Hide of the window reach eventFilter, which places the window and remembers its
    // offset.
    window_->installEventFilter(this);

    dataSet_->setReadOnly(true);
    dataSource_->setDataSet(dataSet_);

    label_ = new QLabel(QStringLiteral("Søke&tekst"), window_);
    label_->setObjectName(QStringLiteral("LabelSearchText"));
    edit_ = new QLineEdit(window_);
    edit_->setObjectName(QStringLiteral("EditSearchText"));
    edit_->setToolTip(QStringLiteral("Skriv inn det du vil søke etter her"));
    // Alt+T, from the label's mnemonic, moves the focus to the text field.
    label_->setBuddy(edit_);

    groupBox_ = new QCheckBox(QStringLiteral("&Gruppér"), window_);
    groupBox_->setObjectName(QStringLiteral("CheckBoxGroup"));
    groupBox_->setToolTip(QStringLiteral("Gi mulighet for å sortere/gruppere søkeresultatet"));
    // Stays hidden until SetKeyField gives a field name.
    groupBox_->setHidden(true);
    autoReturnBox_ = new QCheckBox(QStringLiteral("Auto&retur"), window_);
    autoReturnBox_->setObjectName(QStringLiteral("CheckBoxAutoReturn"));
    autoReturnBox_->setToolTip(QStringLiteral("Velg automatisk og lukk søkeboksen ved bare ett tilslag"));

    cancelButton_ = new QPushButton(QStringLiteral("&Avbryt"), window_);
    cancelButton_->setObjectName(QStringLiteral("ButtonCancel"));
    cancelButton_->setAutoDefault(false);
    cancelButton_->setToolTip(QStringLiteral("Avbryt/lukk søkeboksen"));
    connect(cancelButton_, &QPushButton::clicked, window_, [this] { window_->done(kSearchDialogResultCancel); });

    action_ = new QAction(QStringLiteral("&Søk"), window_);
    action_->setObjectName(QStringLiteral("ActionSearch"));
    action_->setShortcut(Qt::Key_F5);
    action_->setShortcutContext(Qt::WindowShortcut);
    window_->addAction(action_);
    connect(action_, &QAction::triggered, this, &TZylSearchDialog::executeAction);
    okButton_ = new QPushButton(action_->text(), window_);
    okButton_->setObjectName(QStringLiteral("ButtonOK"));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, action_, &QAction::trigger);
    // The button follows the action and holds no state of its own: text, hint and enabled state
    // are set on the action in updateAction, and F5 and the button both trigger that action.
    connect(action_, &QAction::changed, okButton_, [this] {
        okButton_->setText(action_->text());
        okButton_->setToolTip(action_->toolTip());
        okButton_->setEnabled(action_->isEnabled());
    });

    grid_ = new TZylGrid(window_);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setDataSource(dataSource_);
    // The panel becomes a child of the window so that it can stand above the grid as a sibling.
    // The explicit hide keeps it from appearing together with the window.
    grid_->groupPanel()->setParent(window_);
    grid_->groupPanel()->hide();
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click where no row is focused, or on an empty result, does not close the
        // window.
        if (hasRows() && grid_->focusedRow() >= 0)
            closeWithOk();
    });
    // In group mode the panel takes the top of the grid's place.
    connect(grid_, &TZylGrid::groupModeChanged, this, [this] {
        TZylGridGroupPanel* panel = grid_->groupPanel();
        const bool show = grid_->groupPanelVisible();
        // Without this check a repeated signal would take the panel's height from the grid twice.
        // isVisibleTo gives the right answer also while the window itself is not shown.
        if (show == panel->isVisibleTo(window_))
            return;
        const int height = panel->sizeHint().height();
        QRect area = grid_->geometry();
        if (show) {
            panel->setGeometry(area.left(), area.top(), area.width(), height);
            // setTop keeps the bottom edge. With the grid's top at 50 and a panel 30 high, the
            // panel takes 50 to 79 and the grid starts at 80; hiding the panel reads 50 back from
            // it.
            area.setTop(area.top() + height);
        } else {
            area.setTop(panel->geometry().top());
        }
        grid_->setGeometry(area);
        panel->setVisible(show);
    });
    connect(groupBox_, &QCheckBox::toggled, this, [this](bool on) { L1ExpressGrid_SetGroupMode(grid_, on); });

    // The label needs no anchors: its place is the margin at the top left whatever the window's
    // size.
    anchors_->setAnchors(edit_, akLeft | akTop | akRight);
    anchors_->setAnchors(groupBox_, akLeft | akBottom);
    anchors_->setAnchors(autoReturnBox_, akLeft | akBottom);
    anchors_->setAnchors(grid_, akLeft | akTop | akRight | akBottom);
    anchors_->setAnchors(grid_->groupPanel(), akLeft | akTop | akRight);
    anchors_->setAnchors(okButton_, akRight | akBottom);
    anchors_->setAnchors(cancelButton_, akRight | akBottom);

    // Focus and data decide together what the action offers, so a change in either one updates it.
    connect(qApp, &QApplication::focusChanged, this, [this] { updateAction(); });
    connect(dataSource_, &TZylDataSource::dataChanged, this, [this] { updateAction(); });
}

// Places the controls from the window's current size: label and text field from the top, check
// boxes from the bottom, the grid in what is left between them, then the buttons. Each step uses
// the geometry of the ones before it, so the order matters. An unknown button position raises
// before anything has moved.
void TZylSearchDialog::LayoutControls() {
    if (buttonPosition_ != bpRight && buttonPosition_ != bpBottom)
        throw platform::Exception(QStringLiteral("Ukjent knappeposisjon"));
    const bool right = buttonPosition_ == bpRight;
    const int clientWidth = window_->width();
    const int clientHeight = window_->height();
    const bool panelShown = grid_->groupPanel()->isVisibleTo(window_);

    label_->adjustSize();
    label_->move(kMargin, kMargin);
    // With buttons on the right their column is left free: a window 380 wide and buttons of 80
    // give 380 - 20 - 90 = 270.
    const int fieldWidth = clientWidth - 2 * kMargin - (right ? buttonWidth_ + 10 : 0);
    // QRect's bottom() is the last row inside the rectangle, so + 1 steps to the first row below
    // it and + 2 is the gap. The same + 1 recurs below.
    edit_->setGeometry(kMargin, label_->geometry().bottom() + 1 + 2, fieldWidth, edit_->sizeHint().height());

    const QSize boxSize = groupBox_->sizeHint();
    const QSize autoSize = autoReturnBox_->sizeHint();
    // The boxes stand side by side when the buttons are on the right, and one above the other when
    // they are at the bottom. With height 280 and boxes 20 high the group box starts at 250 or at
    // 230. Its place is reserved also while it is hidden, so SetKeyField can show it without a new
    // layout.
    if (right) {
        groupBox_->setGeometry(kMargin, clientHeight - boxSize.height() - 10, boxSize.width(), boxSize.height());
        autoReturnBox_->setGeometry(groupBox_->geometry().right() + 1 + 5, groupBox_->y(), autoSize.width(),
                                    autoSize.height());
    } else {
        groupBox_->setGeometry(kMargin, clientHeight - 2 * boxSize.height() - 10, boxSize.width(), boxSize.height());
        autoReturnBox_->setGeometry(kMargin, groupBox_->geometry().bottom() + 1, autoSize.width(), autoSize.height());
    }

    QRect gridArea(kMargin, edit_->geometry().bottom() + 1 + 5, fieldWidth, 0);
    // The grid ends 5 pixels above the group box.
    gridArea.setHeight(groupBox_->y() - gridArea.top() - 5);
    // A visible group panel keeps the top strip of the grid's area, as when group mode is switched
    // on.
    if (panelShown) {
        const int height = grid_->groupPanel()->sizeHint().height();
        grid_->groupPanel()->setGeometry(gridArea.left(), gridArea.top(), gridArea.width(), height);
        gridArea.setTop(gridArea.top() + height);
    }
    grid_->setGeometry(gridArea);

    const int buttonHeight = cancelButton_->sizeHint().height();
    // The buttons line up with the grid's lower edge on the right, or with the lower edge of the
    // auto return box at the bottom.
    const int bottom = right ? grid_->geometry().bottom() + 1 : autoReturnBox_->geometry().bottom() + 1;
    cancelButton_->setGeometry(clientWidth - buttonWidth_ - kMargin, bottom - buttonHeight, buttonWidth_, buttonHeight);
    if (right)
        okButton_->setGeometry(cancelButton_->x(), cancelButton_->y() - buttonHeight - 2, buttonWidth_, buttonHeight);
    else
        okButton_->setGeometry(cancelButton_->x() - buttonWidth_ - 2, cancelButton_->y(), buttonWidth_, buttonHeight);

    // Goes from the last custom button to the first, away from the OK button, so that they read in
    // list order with the last one nearest OK. With buttons at the bottom, OK at x 208 and a width
    // of 80, edge starts at 203, the last button stands at 121 and the one before it at 39.
    int edge = (right ? okButton_->y() : okButton_->x()) - 5;
    for (int i = customButtons_.Count() - 1; i >= 0; --i) {
        QPushButton* button = customButtons_.Items(i)->button();
        if (button->isHidden())
            continue;
        const int height = button->sizeHint().height();
        if (right) {
            button->setGeometry(cancelButton_->x(), edge - height - 2, buttonWidth_, height);
            edge = button->y();
        } else {
            button->setGeometry(edge - buttonWidth_ - 2, cancelButton_->y(), buttonWidth_, height);
            edge = button->x();
        }
        // Custom buttons come and go after buildWindow, so they get their anchors here.
        anchors_->setAnchors(button, akRight | akBottom);
    }

    // Tab goes through the text field, the grid and the boxes, then the custom buttons in list
    // order, with OK and Cancel last.
    QList<QWidget*> order{edit_, grid_, groupBox_, autoReturnBox_};
    for (int i = 0; i < customButtons_.Count(); ++i)
        order << customButtons_.Items(i)->button();
    order << okButton_ << cancelButton_;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    anchors_->placedForCurrentSize();
}

bool TZylSearchDialog::hasRows() const { return dataSet_->isActive() && !dataSet_->isEmpty(); }

// Leaves the dataset closed when no OnQueryRequest is set. The handler receives the text by
// reference and may change it; the changed text is shown in the field. AfterQuery runs with the
// new result open.
void TZylSearchDialog::RunQuery() {
    dataSet_->close();
    if (!OnQueryRequest)
        return;
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    QString searchString = edit_->text();
    QString queryString;
    OnQueryRequest(searchString, queryString);
    dataSet_->setSql(queryString);
    // Marks the text as searched, so the next Execute does not repeat the query unless
    // SetSearchText is called again.
    searchTextChanged_ = false;
    edit_->setText(searchString);
    dataSet_->open();
    if (AfterQuery)
        AfterQuery(this);
}

bool TZylSearchDialog::HasExactlyOneRow() {
    // Two or more counted rows settle the answer without moving the cursor.
    if (!dataSet_->isActive() || dataSet_->isEmpty() || dataSet_->recordCount() >= 2)
        return false;
    // With a single row, next runs past the end and eof becomes true. The cursor is put back on
    // the first row, where Execute relies on finding it.
    dataSet_->first();
    dataSet_->next();
    const bool one = dataSet_->eof() && !dataSet_->bof();
    dataSet_->first();
    return one;
}

// Runs after each query that is to be shown. The columns are made anew from the result, so
// captions and hidden fields must be applied again each time, after the columns exist. A header or
// hidden field that the result lacks is skipped.
void TZylSearchDialog::PrepareResultGrid() {
    grid_->beginUpdate();
    L1ExpressGrid_CreateColumnsFromDataset(grid_, dataSet_, true);
    L1ExpressGrid_SetGroupMode(grid_, groupBox_->isChecked());
    for (const TZylSearchDialogHeader& header : std::as_const(headers_))
        if (TZylGridColumn* column = grid_->columnByFieldName(header.FieldName))
            column->setCaption(header.Header);
    for (const QString& fieldName : std::as_const(hiddenFields_))
        if (TZylGridColumn* column = grid_->columnByFieldName(fieldName))
            column->setVisible(false);
    grid_->endUpdate();
    if (!fieldAutoWidth_)
        L1ExpressGrid_ApplyBestFitAll(grid_);
    // A focused row lets the choice go through at once, without a click in the grid first.
    if (grid_->rowCount() > 0)
        grid_->setFocusedRow(0);
    updateAction();
}

void TZylSearchDialog::FocusDefaultControl() {
    if (hasRows())
        grid_->setFocus();
    else
        edit_->setFocus();
}

// Searches before showing only if auto search is on and SetSearchText was called since the last
// query. With auto return and exactly one row it returns true and the window never appears.
// Otherwise the window opens, and closing it with any number other than OK gives false.
bool TZylSearchDialog::Execute() {
    if (autoSearch_ && searchTextChanged_) {
        RunQuery();
        if (HasExactlyOneRow() && autoReturnBox_->isChecked()) {
            // The grid has no columns yet: the dataset stands on the one row.
            if (grid_->rowCount() > 0)
                grid_->setFocusedRow(0);
            return true;
        }
        PrepareResultGrid();
        FocusDefaultControl();
    }
    return window_->exec() == kSearchDialogResultOk;
}

void TZylSearchDialog::closeWithOk() { window_->done(kSearchDialogResultOk); }

// The action's text is the mode itself, and executeAction compares against it. With the focus on
// neither the text field nor the grid, the mode stays as it was: clicking the OK button may move
// the focus there, and it must still do what its caption says.
void TZylSearchDialog::updateAction() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == edit_) {
        action_->setText(QStringLiteral("&Søk"));
        action_->setToolTip(QStringLiteral("Utfør nytt søk basert på søketekst"));
    } else if (focus && (focus == grid_ || grid_->isAncestorOf(focus))) {
        action_->setText(QStringLiteral("&Velge"));
        action_->setToolTip(QStringLiteral("Velg rad/rader fra søkeresultat"));
    }
    const bool empty = !dataSet_->isActive() || dataSet_->isEmpty();
    // Choosing needs a row, while a search may start at any time.
    action_->setEnabled(!(action_->text() == QStringLiteral("&Velge") && empty));
}

void TZylSearchDialog::executeAction() {
    // Brings the mode up to date with the focus before acting on it.
    updateAction();
    if (!action_->isEnabled())
        return;
    if (action_->text() == QStringLiteral("&Velge")) {
        closeWithOk();
        return;
    }
    RunQuery();
    // Decided before the grid is rebuilt, because the check moves the dataset's cursor.
    // PrepareResultGrid then focuses the row that closing returns.
    const bool one = autoReturnBox_->isChecked() && HasExactlyOneRow();
    PrepareResultGrid();
    if (one)
        closeWithOk();
    else
        FocusDefaultControl();
}

// The button's result number gives the proposed action. Without a handler a number other than 0
// closes the window with that number, and 0 leaves it open. With a handler the action decides
// instead, and the handler may change it: a number that is neither OK nor Cancel starts as daNone
// and does not close by itself.
void TZylSearchDialog::customButtonClicked(TZylSearchDialogCustomButton* item) {
    TZylSearchDialogAction action = item->ModalResult() == kSearchDialogResultOk       ? daOk
                                    : item->ModalResult() == kSearchDialogResultCancel ? daCancel
                                                                                       : daNone;
    if (!OnCustomButtonClick) {
        if (item->ModalResult() != 0)
            window_->done(item->ModalResult());
        return;
    }
    OnCustomButtonClick(this, item, action);
    switch (action) {
    case daSearch:
        RunQuery();
        // The same outcome as executeAction after a search: a single hit with auto return closes
        // the window, anything else shows the result and sets the focus.
        if (HasExactlyOneRow() && autoReturnBox_->isChecked()) {
            PrepareResultGrid();
            if (grid_->rowCount() > 0) {
                grid_->setFocusedRow(0);
                closeWithOk();
            }
        } else {
            PrepareResultGrid();
            FocusDefaultControl();
        }
        break;
    case daOk:
        closeWithOk();
        break;
    case daCancel:
        window_->done(kSearchDialogResultCancel);
        break;
    case daNone:
        break;
    }
}

QVariant TZylSearchDialog::GetFieldValue(const QString& fieldName) { return GetSelectedFieldValue(0, fieldName); }

// Without multi select the answer is 0 or 1. A single row counts even when no grid row is focused,
// which covers an Execute that returned before the grid got its columns. With multi select and
// nothing marked, the focused row is selected as a side effect, so it counts as 1.
int TZylSearchDialog::SelectedCount() {
    if (!grid_->multiSelect())
        return grid_->focusedRow() >= 0 || HasExactlyOneRow() ? 1 : 0;
    if (grid_->selectedRowCount() == 0 && grid_->focusedRow() >= 0)
        grid_->selectRow(grid_->focusedRow());
    return grid_->selectedRowCount();
}

QVariant TZylSearchDialog::GetSelectedFieldValue(int index, const QString& fieldName) {
    // SelectedCount may first select the focused row, so index 0 is valid for a user who marked
    // nothing.
    if (index < 0 || index >= SelectedCount())
        throw platform::Exception(QStringLiteral("Ugyldig indeks"));
    // Moves the dataset to the chosen row and leaves it there. Without multi select the dataset's
    // current row is read.
    if (grid_->multiSelect())
        dataSet_->gotoBookmark(grid_->rowBookmark(grid_->selectedRow(index)));
    platform::Field* field = dataSet_->findField(fieldName);
    if (!field)
        throw platform::Exception(QStringLiteral("Ukjent nøkkelfelt, [%1]").arg(fieldName));
    return field->value();
}

// Empty services are stored but leave the dataset's connection as it was.
void TZylSearchDialog::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    if (services_)
        services_->AssignConnectionTo(dataSet_);
}

// ---- properties ----

platform::Session* TZylSearchDialog::Session() const { return dataSet_->session(); }
void TZylSearchDialog::SetSession(platform::Session* session) { dataSet_->setSession(session); }
QString TZylSearchDialog::Caption() const { return window_->windowTitle(); }
void TZylSearchDialog::SetCaption(const QString& caption) { window_->setWindowTitle(caption); }
bool TZylSearchDialog::AutoReturn() const { return autoReturnBox_->isChecked(); }
void TZylSearchDialog::SetAutoReturn(bool on) { autoReturnBox_->setChecked(on); }
QString TZylSearchDialog::SearchText() const { return edit_->text(); }

void TZylSearchDialog::SetSearchText(const QString& text) {
    edit_->setText(text);
    // Set even when the text is the same as before, so Execute searches again with auto search on.
    // RunQuery writes to the field directly and does not set this.
    searchTextChanged_ = true;
}

// Grouping is offered only with a key field. Taking the field away also clears the box, and its
// toggled signal switches the grid's group mode off.
void TZylSearchDialog::SetKeyField(const QString& fieldName) {
    keyField_ = fieldName;
    groupBox_->setHidden(fieldName.isEmpty());
    if (fieldName.isEmpty())
        groupBox_->setChecked(false);
}

bool TZylSearchDialog::MultiSelect() const { return grid_->multiSelect(); }
void TZylSearchDialog::SetMultiSelect(bool on) { grid_->setMultiSelect(on); }
int TZylSearchDialog::Width() const { return window_->width(); }
void TZylSearchDialog::SetWidth(int width) { window_->resize(width, window_->height()); }
int TZylSearchDialog::Heigth() const { return window_->height(); }
void TZylSearchDialog::SetHeigth(int height) { window_->resize(window_->width(), height); }

void TZylSearchDialog::SetConstraints(const QSize& minimum, const QSize& maximum) {
    window_->setMinimumSize(minimum);
    // isEmpty is true when either side is 0 or less, so a maximum of 600 by 0 lifts the limit in
    // both directions.
    window_->setMaximumSize(maximum.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : maximum);
}

void TZylSearchDialog::SetShowHint(bool on) {
    showHint_ = on;
    window_->setAttribute(Qt::WA_AlwaysShowToolTips, on);
}

QString TZylSearchDialog::SearchTextLabel() const { return label_->text(); }
void TZylSearchDialog::SetSearchTextLabel(const QString& caption) { label_->setText(caption); }

void TZylSearchDialog::SetButtonWidth(int width) {
    buttonWidth_ = width;
    LayoutControls();
}

void TZylSearchDialog::SetButtonPosition(TZylSearchDialogButtonPosition position) {
    buttonPosition_ = position;
    LayoutControls();
}

int TZylSearchDialog::ModalResult() const { return window_->result(); }

// ---- showing and placing the window ----

bool TZylSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Hide arrives while the window still has its coordinates, so its place can be saved there.
    // The filter returns false, so the window handles the events itself as well.
    if (watched == window_) {
        if (event->type() == QEvent::Show)
            onShow();
        else if (event->type() == QEvent::Hide)
            SaveDialogPosition();
    }
    return false;
}

// Without rows the focus goes to the text field even when the result is the preferred place. The
// action is updated last, since its mode follows the focus set here.
void TZylSearchDialog::onShow() {
    SetDialogPosition();
    if (!hasRows())
        edit_->setFocus();
    else if (focusedField_ == ffSearchText)
        edit_->setFocus();
    else if (focusedField_ == ffSearchResult)
        grid_->setFocus();
    else
        FocusDefaultControl();
    updateAction();
}

QWidget* TZylSearchDialog::ownerForm() const {
    // Starts at the owner itself and climbs to the first widget. An owner chain without widgets
    // gives null, and CenterOnForm then puts the window at the screen's origin.
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* widget = qobject_cast<QWidget*>(o))
            return formOf(widget);
    return nullptr;
}

// On the first showing, or with roDefaultPosition, position_ decides the place. With
// roRelativeLastPosition the window takes its saved offset from the reference form. In the
// remaining cases it is not moved and stays where it was.
void TZylSearchDialog::SetDialogPosition() {
    const int width = window_->width();
    const int height = window_->height();
    if (!shownBefore_ || reopenPosition_ == roDefaultPosition) {
        switch (position_) {
        case dpScreenCenter:
        case dpDesktopCenter: {
            const QRect screen = screenRect();
            int left = (screen.width() - width) / 2;
            int top = (screen.height() - height) / 2;
            if (position_ == dpScreenCenter)
                for (QScreen* monitor : QGuiApplication::screens())
                    if (monitor->geometry().contains(left, top)) {
                        left = (monitor->geometry().width() - width) / 2;
                        top = (monitor->geometry().height() - height) / 2;
                        break;
                    }
            window_->move(left, top);
            break;
        }
        case dpMainFormCenter:
            CenterOnForm(ZylMainMdiArea() ? ZylMainMdiArea()->window() : nullptr);
            break;
        case dpOwnerFormCenter:
            CenterOnForm(ownerForm());
            break;
        case dpActiveFormCenter:
            CenterOnForm(formOf(QApplication::activeWindow()));
            break;
        default:
            ZYL_ASSERT_MSG(false, QStringLiteral("Unsupported SearchDialogPosition in SetDialogPosition"));
        }
    } else if (reopenPosition_ == roRelativeLastPosition && position_ >= dpMainFormCenter && referenceForm_) {
        const QPoint origin = GetFormOrigin(referenceForm_);
        const QRect screen = screenRect();
        // The sum is kept on the primary screen. On 1920 by 1080, a window of 380 by 280 that
        // would land at 1800, 950 goes to 1540, 800. A window larger than the screen starts at 0.
        int top = qMax(origin.y() + relativeTop_, 0);
        int left = qMax(origin.x() + relativeLeft_, 0);
        if (top > screen.height() - height)
            top = qMax(screen.height() - height, 0);
        if (left > screen.width() - width)
            left = qMax(screen.width() - width, 0);
        window_->move(left, top);
    }
    shownBefore_ = true;
}

void TZylSearchDialog::CenterOnForm(QWidget* form) {
    // Remembered also when null, so that SaveDialogPosition skips an offset that would have no
    // form.
    referenceForm_ = form;
    if (!form) {
        window_->move(0, 0);
        return;
    }
    // The position of an MDI child's content is relative to its child window, so it is mapped to
    // the screen. A form of 800 by 600 at 100, 100 puts a window of 380 by 280 at 310, 260.
    const QPoint point = mdiChildOf(form) ? form->mapToGlobal(QPoint(0, 0)) : form->pos();
    const int top = qMax((form->height() - window_->height()) / 2 + point.y(), 0);
    const int left = qMax((form->width() - window_->width()) / 2 + point.x(), 0);
    window_->move(left, top);
}

// The point that offsets are measured from. Saving and restoring both use it, so the offset
// follows the form when it moves. Both callers check for a form before they ask.
QPoint TZylSearchDialog::GetFormOrigin(QWidget* form) const {
    if (!form)
        return {-1, -1};
    if (QMdiSubWindow* child = mdiChildOf(form)) {
        QMdiArea* area = child->mdiArea();
        const QPoint origin = area ? area->viewport()->mapToGlobal(QPoint(0, 0)) : QPoint();
        // A maximized child fills the area, so the area's own corner serves as its origin.
        return child->isMaximized() ? origin : origin + child->pos();
    }
    return form->pos();
}

// Runs at each hiding and matters only for roRelativeLastPosition. A window at 310, 260 over a
// form at 100, 100 saves 210 and 160; if the form has moved to 300, 200, the window reopens at
// 510, 360.
void TZylSearchDialog::SaveDialogPosition() {
    if (reopenPosition_ != roRelativeLastPosition)
        return;
    switch (position_) {
    case dpScreenCenter:
    case dpDesktopCenter:
        return;
    case dpMainFormCenter:
    case dpOwnerFormCenter:
    case dpActiveFormCenter:
        if (referenceForm_) {
            const QPoint origin = GetFormOrigin(referenceForm_);
            relativeTop_ = window_->y() - origin.y();
            relativeLeft_ = window_->x() - origin.x();
        }
        return;
    default:
        ZYL_ASSERT_MSG(false, QStringLiteral("Unsupported SearchDialogPosition in SaveDialogPosition"));
    }
}
