// The explorer window and the open and save dialogs built on it.
#include "shell/Units/ZYL_ExplorerWindow.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/StatusBar.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerNavigators.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Operation names are compared as strings. The open dialog looks for the first in a built
// operation list and adds an operation carrying the second, which its object handler then
// recognises.
const QString OpenName = QStringLiteral("ZylDirectoryOperationOpen");
const QString SelectName = QStringLiteral("ZylDirectoryOperationSelect");
// Dynamic property read in closeEvent. The explorer's constructor sets it to true, so a closed
// window deletes itself; the open dialog sets it to false because it shows the same explorer again
// on the next Execute.
constexpr char FreeOnCloseProperty[] = "zylFreeOnClose";

// A 20-pixel lowered box with a label, above the tree and the contents.
QLabel* header(QWidget* side) {
    auto* label = new QLabel(QStringLiteral("Alle kataloger"), side);
    label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    label->setFixedHeight(20);
    label->setMargin(3);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Stacks a fixed-height header over body, which takes the remaining height through its stretch of
// 1. The new label is handed back through headerLabel. The body is created without a parent, and
// the panel becomes its owner here.
QWidget* sidePanel(QWidget* parent, QLabel*& headerLabel, QWidget* body) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    headerLabel = header(panel);
    layout->addWidget(headerLabel);
    body->setParent(panel);
    layout->addWidget(body, 1);
    return panel;
}

// Finds the controller that deletes obj: a directory's own one if it has one, otherwise that of
// the parent. An object with neither gives null, and ViewerOperation then leaves it alone.
TZylDirectoryController* treeControllerOf(TZylDirectoryContentObject* obj) {
    if (obj->IsDirectory())
        if (TZylDirectoryController* own = static_cast<TZylDirectoryObject*>(obj)->GetDirectoryController())
            return own;
    return obj->GetParent() ? obj->GetParent()->GetDirectoryController() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- explorer

TZylDirectoryExplorer::TZylDirectoryExplorer(QWidget* owner) : QDialog(owner), ExplorerCaption("Utforsker") {
    // The constructor builds the widgets first, then connects the viewer's events, and applies the
    // options last, because SetOptions and UpdateCaption use nearly every part made here.
    setWindowFlags(Qt::Window);
    setProperty(FreeOnCloseProperty, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    ExplorerMenu = MainMenu->addMenu(QStringLiteral("Utforsker"));
    ExplorerMenu->menuAction()->setProperty("zylMenuGroup", 30);
    ToolBarItem = ExplorerMenu->addAction(QStringLiteral("Knapperad"));
    StatusBarItem = ExplorerMenu->addAction(QStringLiteral("Statuslinje"));
    for (QAction* item : {ToolBarItem, StatusBarItem})
        item->setCheckable(true);
    // The xor flips one bit and keeps the rest: with the starting options 0x0F, choosing the tool
    // bar entry gives 0x0F ^ 0x02 = 0x0D. It listens to triggered, which setChecked does not emit,
    // so the setChecked calls in SetOptions cannot come back here.
    connect(ToolBarItem, &QAction::triggered, this, [this] { SetOptions(Options ^ eoToolBar); });
    connect(StatusBarItem, &QAction::triggered, this, [this] { SetOptions(Options ^ eoStatusBar); });

    ToolBarPanel = new QWidget(this);
    ToolBarPanel->setFixedHeight(25);
    PathComboBox = new TZylDirectoryNavigatorComboBox(ToolBarPanel);
    PathComboBox->setGeometry(0, 1, 180, PathComboBox->height());
    UpButton = new TZylDirectoryNavigatorUpBtn(ToolBarPanel);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap of 10. A
    // 180-pixel combo box at x 0 ends at 179, and the button starts at 190.
    UpButton->move(PathComboBox->geometry().right() + 1 + 10, 1);
    layout->addWidget(ToolBarPanel);

    Splitter = new QSplitter(this);
    TreeNavigator = new TZylDirectoryNavigatorTreeView;
    TreePanel = sidePanel(Splitter, TreeHeader, TreeNavigator);
    ListViewer = new TZylDirectoryContentListViewer;
    QWidget* contentPanel = sidePanel(Splitter, ContentHeader, ListViewer);
    // The order of these two calls makes the tree index 0 and the contents index 1, which the
    // stretch factors below refer to. Extra width is shared one to two in favour of the contents.
    Splitter->addWidget(TreePanel);
    Splitter->addWidget(contentPanel);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 2);
    layout->addWidget(Splitter, 1);

    OpenSavePanel = new QWidget(this);
    OpenSavePanel->setFixedHeight(60);
    auto* grid = new QGridLayout(OpenSavePanel);
    grid->setContentsMargins(10, 3, 10, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(10);
    NameEdit = new QLineEdit(OpenSavePanel);
    // The name only mirrors the selection here; the save dialog makes the field editable.
    NameEdit->setReadOnly(true);
    TypeComboBox = new QComboBox(OpenSavePanel);
    OkButton = new QPushButton(QStringLiteral("Åpne"), OpenSavePanel);
    CancelButton = new QPushButton(QStringLiteral("Avbryt"), OpenSavePanel);
    OkButton->setDefault(true);
    grid->addWidget(new QLabel(QStringLiteral("Navn"), OpenSavePanel), 0, 0);
    grid->addWidget(NameEdit, 0, 1);
    grid->addWidget(OkButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Type"), OpenSavePanel), 1, 0);
    grid->addWidget(TypeComboBox, 1, 1);
    grid->addWidget(CancelButton, 1, 2);
    grid->setColumnMinimumWidth(0, 20);
    // Accept and reject end the modal loop in TZylDirectoryOpenDialog::Execute, and the result
    // tells it which button was used.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // SetActiveFilter can move the index without calling itself again.
    connect(TypeComboBox, &QComboBox::activated, this, [this](int i) { SetActiveFilter(GetFilter(i)); });
    layout->addWidget(OpenSavePanel);

    StatusBar = new platform::StatusBar(this);
    StatusBar->setSizeGripEnabled(true);
    StatusBar->addPanel(150);
    StatusBar->addPanel(0, true);
    layout->addWidget(StatusBar);

    ListViewer->SetOnOperation([this](QObject*, TZylDirectoryOperation* op, bool& handled) {
        ViewerOperation(op, handled);
    });
    ListViewer->SetOnObjectOperation(
        [this](QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op, bool& handled) {
            ViewerObjectOperation(obj, op, handled);
        });
    ListViewer->SetOnDirectoryChanged([this](QObject*) { DirectoryChanged(); });
    ListViewer->OnSelectObject = [this](QObject*, TZylDirectoryContentObject*, bool) { SelectionChanged(); };
    // The casts give the three different classes one common pointer type, which the braced list
    // needs. All three navigators work on the same viewer, so path box, tree and up button act on
    // one current directory.
    for (TZylDirectoryNavigator* navigator : {static_cast<TZylDirectoryNavigator*>(PathComboBox),
                                              static_cast<TZylDirectoryNavigator*>(TreeNavigator),
                                              static_cast<TZylDirectoryNavigator*>(UpButton)})
        navigator->SetContentViewer(ListViewer);

    // Sets the bits 0x01, 0x02, 0x04 and 0x08. Menu and open/save panel stay hidden until a caller
    // asks for eoMenu or eoFilterBar.
    SetOptions(eoStatusBar | eoToolBar | eoTreeView | eoSingleWindowBrowsing);
    UpdateCaption();
}

// The child widgets are destroyed by the QWidget base, after this class's own members are gone. An
// event raised by the viewer at that point would use dead fields, so all four are cleared first.
TZylDirectoryExplorer::~TZylDirectoryExplorer() {
    // The viewer's events point back here.
    ListViewer->SetOnOperation(nullptr);
    ListViewer->SetOnObjectOperation(nullptr);
    ListViewer->SetOnDirectoryChanged(nullptr);
    ListViewer->OnSelectObject = nullptr;
}

// Becomes a sub-window only if there is a workspace and the parent is the main form; in other
// cases it is shown as a window of its own.
void TZylDirectoryExplorer::ShowWindow() {
    QMdiArea* area = ZylMainMdiArea();
    if (area && parentWidget() && parentWidget() == ZylMainForm()) {
        QMdiSubWindow* child = area->addSubWindow(this);
        // The sub-window owns the explorer once it has been added, so deleting the frame on close
        // takes the explorer with it.
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
    } else {
        show();
    }
}

// The base class runs first because it may refuse the close, and a refused close must not delete
// the window. Deletion is deferred with deleteLater since this object is still handling the event.
void TZylDirectoryExplorer::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (event->isAccepted() && property(FreeOnCloseProperty).toBool())
        deleteLater();
}

// The viewer holds controller, directory and selection. This class keeps no copies, so the
// accessors that forward to it cannot get out of step with what is shown.
TZylDirectoryController* TZylDirectoryExplorer::GetDirectoryController() { return ListViewer->GetDirectoryController(); }

void TZylDirectoryExplorer::SetDirectoryController(TZylDirectoryController* controller) {
    ListViewer->SetDirectoryController(controller);
}

// Stores the whole set and brings each part's visibility and the menu check marks in line with it.
// Two options have no widget: eoSingleWindowBrowsing is read in ViewerOperation and
// eoPathInCaption in UpdateCaption, which is why the title is rebuilt at the end.
void TZylDirectoryExplorer::SetOptions(TZylDirectoryExplorerOptions value) {
    Options = value;
    TreePanel->setVisible(value.testFlag(eoTreeView));
    StatusBar->setVisible(value.testFlag(eoStatusBar));
    StatusBarItem->setChecked(value.testFlag(eoStatusBar));
    ToolBarPanel->setVisible(value.testFlag(eoToolBar));
    ToolBarItem->setChecked(value.testFlag(eoToolBar));
    for (QAction* item : MainMenu->actions())
        item->setVisible(value.testFlag(eoMenu));
    MainMenu->setVisible(value.testFlag(eoMenu));
    OpenSavePanel->setVisible(value.testFlag(eoFilterBar));
    UpdateCaption();
}

void TZylDirectoryExplorer::SetExplorerCaption(const QString& caption) {
    ExplorerCaption = caption;
    UpdateCaption();
}

bool TZylDirectoryExplorer::GetMultiSelect() const { return ListViewer->GetMultiSelect(); }
void TZylDirectoryExplorer::SetMultiSelect(bool on) { ListViewer->SetMultiSelect(on); }
TZylDirectoryObject* TZylDirectoryExplorer::GetDirectory() { return ListViewer->GetDirectory(); }
void TZylDirectoryExplorer::SetDirectory(TZylDirectoryObject* directory) { ListViewer->SetDirectory(directory); }
int TZylDirectoryExplorer::SelectedCount() const { return ListViewer->SelectedCount(); }

TZylDirectoryContentObject* TZylDirectoryExplorer::GetSelectedObject(int i) const {
    return ListViewer->GetSelectedObject(i);
}

bool TZylDirectoryExplorer::SelectObject(TZylDirectoryContentObject* obj) { return ListViewer->SelectObject(obj); }
void TZylDirectoryExplorer::Refresh() { ListViewer->Refresh(); }

void TZylDirectoryExplorer::SetOnBuildObjectOperationList(TBuildObjectOperationListEvent event) {
    ListViewer->OnBuildObjectOperationList = std::move(event);
}

void TZylDirectoryExplorer::AddFilter(TZylDirectoryFilter* filter) {
    // Must be read before addItem, because a combo box selects the first item put into an empty
    // list by itself. The test would then fail, and the viewer would not be given the first
    // filter.
    const bool first = TypeComboBox->currentIndex() < 0;
    // Only the pointer is stored, as item data. The filter is not owned here and has to stay alive
    // as long as it is listed.
    TypeComboBox->addItem(filter->Caption, QVariant::fromValue(static_cast<void*>(filter)));
    if (first)
        SetActiveFilter(filter);
}

int TZylDirectoryExplorer::FilterCount() const { return TypeComboBox->count(); }

// An index out of range gives an invalid QVariant, which converts to a null pointer.
TZylDirectoryFilter* TZylDirectoryExplorer::GetFilter(int i) const {
    return static_cast<TZylDirectoryFilter*>(TypeComboBox->itemData(i).value<void*>());
}

TZylDirectoryFilter* TZylDirectoryExplorer::GetActiveFilter() const {
    return TypeComboBox->currentIndex() < 0 ? nullptr : GetFilter(TypeComboBox->currentIndex());
}

void TZylDirectoryExplorer::SetActiveFilter(TZylDirectoryFilter* filter) {
    // Looks the filter up by pointer, so an equal caption on another filter does not match. The
    // check comes before any change: when it throws, the old filter stays active in both combo box
    // and viewer.
    const int index = TypeComboBox->findData(QVariant::fromValue(static_cast<void*>(filter)));
    if (index < 0 || !filter)
        throw Exception(ZylFilterMissingText);
    TypeComboBox->setCurrentIndex(index);
    // OnFilter is read at each call, so a handler assigned after activation still takes effect.
    // Without a handler, accept keeps the value the viewer passed in.
    ListViewer->SetFilter([filter](QObject* sender, TZylDirectoryContentObject* obj, bool& accept) {
        if (filter->OnFilter)
            filter->OnFilter(sender, obj, accept);
    });
}

// An outside handler gets the operation first and can stop the built-in treatment by setting
// handled. Otherwise explore and delete are carried out here for the selected objects, and other
// operation names change nothing.
void TZylDirectoryExplorer::ViewerOperation(TZylDirectoryOperation* operation, bool& handled) {
    handled = false;
    if (OnOperation)
        OnOperation(this, operation, handled);
    if (handled)
        return;
    // Handles: deleting one selected object may free others.
    QList<zyl::Ref<IZylDirectoryContentObject>> selected;
    for (TZylDirectoryContentObject* obj : ListViewer->GetSelection().Items())
        selected.append(obj->GetInterface());
    const bool explore = operation->Name == kZylDirectoryOperationExplore;
    const bool remove = operation->Name == kZylDirectoryOperationDelete;
    zyl::Ref<IZylDirectoryContentObject> showHere;
    // Runs from the last selected object to the first. GetObject raises an Exception when the
    // object behind a handle can no longer be had, for instance after an earlier delete in this
    // loop, and that entry is passed over.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        TZylDirectoryContentObject* obj = nullptr;
        try {
            obj = (*it)->GetObject();
        } catch (const Exception&) {
            continue;
        }
        if (explore && obj->IsDirectory()) {
            // With single-window browsing, the first directory met is kept for this window and the
            // others get new ones. For selected directories A, B and C, the backward run keeps C
            // here and opens windows for B and then A. Without the option, all three get new
            // windows.
            if (Options.testFlag(eoSingleWindowBrowsing) && !showHere) {
                showHere = *it;
            } else {
                auto* window = new TZylDirectoryExplorer(parentWidget());
                // The new window takes over events, options and controller, so operations in it
                // are answered the same way as here, though with the new window as sender.
                window->OnOperation = OnOperation;
                window->OnObjectOperation = OnObjectOperation;
                window->SetOptions(Options);
                window->SetDirectoryController(GetDirectoryController());
                window->SetDirectory(static_cast<TZylDirectoryObject*>(obj));
                window->ShowWindow();
            }
            handled = true;
        } else if (remove) {
            if (TZylDirectoryController* controller = treeControllerOf(obj))
                controller->DeleteObject(obj);
        }
    }
    // This window moves only after the loop, when the other directories have been opened. An
    // Exception from fetching the object or from changing directory is swallowed, without a
    // message to the user.
    if (showHere)
        try {
            SetDirectory(static_cast<TZylDirectoryObject*>(showHere->GetObject()));
        } catch (const Exception&) {
        }
}

void TZylDirectoryExplorer::ViewerObjectOperation(TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation,
                                                  bool& handled) {
    // Starts as not handled, and only the outside handler can change that; unlike ViewerOperation
    // there is no built-in treatment.
    handled = false;
    if (OnObjectOperation)
        OnObjectOperation(this, obj, operation, handled);
}

// Without a current directory the header keeps its last path, while the title is rebuilt with an
// empty one.
void TZylDirectoryExplorer::DirectoryChanged() {
    if (GetDirectory())
        ContentHeader->setText(GetDirectory()->GetPath());
    UpdateCaption();
}

// With eoPathInCaption, the caption "Utforsker" and path P give "Utforsker - P", and an empty
// caption gives just P. Without the option the title is the caption alone. Runs whenever caption,
// options or directory change.
void TZylDirectoryExplorer::UpdateCaption() {
    const QString path = GetDirectory() ? GetDirectory()->GetPath() : QString();
    if (!Options.testFlag(eoPathInCaption))
        setWindowTitle(ExplorerCaption);
    else if (ExplorerCaption.isEmpty())
        setWindowTitle(path);
    else
        setWindowTitle(ExplorerCaption + " - " + path);
}

// Replaces the whole text with the names of the selected objects that are not directories, each
// followed by a space. One object "abc" gives "abc " with the trailing space; a selection of
// directories alone gives an empty text.
void TZylDirectoryExplorer::SelectionChanged() {
    QString names;
    for (TZylDirectoryContentObject* obj : ListViewer->GetSelection().Items())
        if (!obj->IsDirectory())
            names += obj->GetName() + ' ';
    NameEdit->setText(names);
}

// ---------------------------------------------------------------- open dialog

TZylDirectoryOpenDialog::TZylDirectoryOpenDialog(QObject* owner)
    : QObject(owner), Explorer(new TZylDirectoryExplorer(ZylMainForm())) {
    // The explorer must survive being closed, since callers read the selection after Execute has
    // returned and may run the dialog again.
    Explorer->setProperty(FreeOnCloseProperty, false);
    Explorer->setWindowFlags(Qt::Dialog);
    Explorer->SetExplorerCaption(QStringLiteral("Åpne"));
    Explorer->SetOptions(eoStatusBar | eoToolBar | eoSingleWindowBrowsing | eoFilterBar);
    Explorer->resize(450, 280);
    Explorer->SetMultiSelect(false);
    // Adds a select entry to lists that offer opening. Existing defaults are cleared first, so
    // none competes with it. Both insertions go to index 0, so the later one ends up on top: a
    // list of Open, Delete becomes Velg, separator, Open, Delete.
    Explorer->SetOnBuildObjectOperationList([](QObject*, TZylDirectoryOperations* operations) {
        if (operations->IndexOfName(OpenName) < 0)
            return;
        for (int i = 0; i < operations->Count(); ++i)
            operations->GetItem(i)->Default = false;
        operations->Insert(0, new TZylDirectoryOperation(QString(), QStringLiteral("-")));
        operations->Insert(0, new TZylDirectoryOperation(SelectName, QStringLiteral("Velg"), true));
    });
    // Choosing the select entry closes the dialog as the OK button does. Other operations go on to
    // the dialog's own event, which is looked up at call time and can therefore be assigned after
    // construction.
    Explorer->OnObjectOperation = [this](QObject* sender, TZylDirectoryContentObject* obj,
                                         TZylDirectoryOperation* operation, bool& handled) {
        if (operation->Name == SelectName) {
            handled = true;
            Explorer->accept();
        } else if (OnObjectOperation) {
            OnObjectOperation(sender, obj, operation, handled);
        }
    };
    // If the dialog's event is unset or leaves handled false, the explorer goes on with its
    // built-in explore and delete.
    Explorer->OnOperation = [this](QObject*, TZylDirectoryOperation* operation, bool& handled) {
        if (OnOperation)
            OnOperation(Explorer, operation, handled);
    };
}

// The explorer's parent is the main form, not this object, so it has to be deleted explicitly. If
// the main form went first, the QPointer is already null and the delete does nothing.
TZylDirectoryOpenDialog::~TZylDirectoryOpenDialog() { delete Explorer.data(); }

bool TZylDirectoryOpenDialog::Execute() {
    if (!Explorer)
        return false;
    // Centres the explorer on the main form. At 450 x 280 its rect centre is (224, 139); over a
    // main form of 1000 x 800 at the origin, with centre (499, 399), it moves to (275, 260).
    if (QWidget* main = ZylMainForm())
        Explorer->move(main->geometry().center() - Explorer->rect().center());
    return Explorer->exec() == QDialog::Accepted;
}

// Gives null once the explorer has been destroyed along with the main form.
TZylDirectoryController* TZylDirectoryOpenDialog::GetDirectoryController() {
    return Explorer ? Explorer->GetDirectoryController() : nullptr;
}

void TZylDirectoryOpenDialog::SetDirectoryController(TZylDirectoryController* controller) {
    Explorer->SetDirectoryController(controller);
}

bool TZylDirectoryOpenDialog::GetMultiSelect() const { return Explorer->GetMultiSelect(); }
void TZylDirectoryOpenDialog::SetMultiSelect(bool on) { Explorer->SetMultiSelect(on); }
TZylDirectoryObject* TZylDirectoryOpenDialog::GetDirectory() { return Explorer ? Explorer->GetDirectory() : nullptr; }
void TZylDirectoryOpenDialog::SetDirectory(TZylDirectoryObject* directory) { Explorer->SetDirectory(directory); }
int TZylDirectoryOpenDialog::SelectedCount() const { return Explorer->SelectedCount(); }

TZylDirectoryContentObject* TZylDirectoryOpenDialog::GetSelectedObject(int i) const {
    return Explorer->GetSelectedObject(i);
}

void TZylDirectoryOpenDialog::AddFilter(TZylDirectoryFilter* filter) { Explorer->AddFilter(filter); }
int TZylDirectoryOpenDialog::FilterCount() const { return Explorer->FilterCount(); }
TZylDirectoryFilter* TZylDirectoryOpenDialog::GetFilter(int i) const { return Explorer->GetFilter(i); }
TZylDirectoryFilter* TZylDirectoryOpenDialog::GetActiveFilter() const { return Explorer->GetActiveFilter(); }
void TZylDirectoryOpenDialog::SetActiveFilter(TZylDirectoryFilter* filter) { Explorer->SetActiveFilter(filter); }
bool TZylDirectoryOpenDialog::SelectObject(TZylDirectoryContentObject* obj) { return Explorer->SelectObject(obj); }
void TZylDirectoryOpenDialog::Refresh() { Explorer->Refresh(); }

// ---------------------------------------------------------------- save dialog

TZylDirectorySaveDialog::TZylDirectorySaveDialog(QObject* owner) : TZylDirectoryOpenDialog(owner) {
    // The base constructor has already set the explorer up for opening; these calls replace what
    // differs for saving, and the select entry and event forwarding stay in force.
    Explorer->SetExplorerCaption(QStringLiteral("Lagre i"));
    Explorer->NameEdit->setReadOnly(false);
    Explorer->SetMultiSelect(false);
    Explorer->OkButton->setText(QStringLiteral("Lagre"));
}

// The text is returned as it stands, including the trailing space that SelectionChanged leaves
// after a chosen name.
QString TZylDirectorySaveDialog::GetObjectName() const { return Explorer->NameEdit->text(); }

// Trimming both sides is what lets a clicked object match: selecting "abc" fills in "abc ", which
// still equals its name. If the user then types "abd", the selection remains but the names differ,
// and the result is null.
TZylDirectoryContentObject* TZylDirectorySaveDialog::GetContentObject() const {
    if (Explorer->SelectedCount() != 1)
        return nullptr;
    TZylDirectoryContentObject* obj = Explorer->GetSelectedObject(0);
    return obj->GetName().trimmed() == GetObjectName().trimmed() ? obj : nullptr;
}
