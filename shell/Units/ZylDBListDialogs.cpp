/*
 * Lets the user pick a stored list, or name one to save to, by walking a directory tree kept in
 * the database. SetSession and SetMetaController lead to SetActive, which fills the type box once
 * both are ready. Execute then calls SetDirId, which builds the path box and has RefreshContents
 * load the directory's subdirectories and lists. A selection sets selectedList_, and OK passes
 * through ValidateClose, which decides whether the window may close. The save dialog shares all
 * this and replaces only the type box's entries and the closing check.
 */
#include "shell/Units/ZylDBListDialogs.h"

#include "platform/DatabaseError.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "foundation/ZylMessage.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_ExplorerImages.h"
#include "shell/Units/ZYL_ListerPakke.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

// Entries of the type box that are no table.
constexpr int kAllLists = -2;
// Can be chosen like the other entries; ListQuery adds no condition for it, and the save dialog
// refuses it as the type of a new list.
constexpr int kSeparator = -3;
constexpr int kKnownTypes = -4;
// Zero upwards are types a new list can have: 0 for one without a table, a positive number for a
// table id.
constexpr int kMultiList = 0;

// What the last closed dialog of either kind showed.
struct RememberedState {
    // 0 is the root; empty bounds mean no place is known yet, and the window is centred.
    int dirId = 0;
    QRect bounds;
};

// Shared by the open and save dialogs, so each starts where the other left off.
RememberedState& remembered() {
    static RememberedState state;
    return state;
}

// Closing with OK asks first; Cancel, Esc and the close button close at once.
class DialogWindow : public QDialog {
public:
    std::function<bool()> validate;
    // Run before the window first shows: the style's icons, whose reading made Qt load
    // every image plugin while the program started, though the dialog may never show.
    std::function<void()> beforeFirstShow;
    void done(int result) override {
        // Leaving without QDialog::done keeps the window open and its modal loop running.
        if (result == QDialog::Accepted && validate && !validate())
            return;
        QDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (beforeFirstShow)
            std::exchange(beforeFirstShow, {})();
        QDialog::showEvent(event);
    }
};

// Either code means that a select found no row; SetDirId takes it as the end of the path and
// passes other errors on.
bool isNoData(const platform::DatabaseError& e) { return e.errorCode() == 100 || e.errorCode() == 1403; }

} // namespace

void ZylResetDBListDialogState() { remembered() = RememberedState(); }

TZylDBListOpenDialog::TZylDBListOpenDialog(QObject* owner) : QObject(owner) {
    auto* window = new DialogWindow;
    // The call is virtual and made only on closing, so a save dialog gets its own check although
    // this constructor installs it.
    window->validate = [this] { return ValidateClose(); };
    window_ = window;
    window_->setWindowFlag(Qt::Tool);
    window_->setWindowTitle(QStringLiteral("Åpne"));
    window_->resize(400, 350);

    pathBox_ = new QComboBox;
    pathBox_->setMinimumWidth(180);
    auto* up = new QToolButton;
    up->setObjectName(QStringLiteral("up"));
    // Making a directory from here is not offered; the button only stands in its place.
    auto* newDir = new QToolButton;
    auto* listStyle = new QToolButton;
    auto* detailStyle = new QToolButton;
    window->beforeFirstShow = [=] {
        up->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogToParent));
        newDir->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
        listStyle->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogListView));
        detailStyle->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    };
    auto* styles = new QButtonGroup(window_);
    for (QToolButton* b : {listStyle, detailStyle}) {
        b->setCheckable(true);
        styles->addButton(b);
    }
    styles->setExclusive(true);
    listStyle->setChecked(true);

    contents_ = new platform::ListView;
    contents_->setMinimumHeight(120);
    contents_->setColumns({{QStringLiteral("Navn")}, {QStringLiteral("Type")}, {QStringLiteral("Kommentar")}});
    contents_->setViewStyle(platform::ListViewStyle::List);
    contents_->setMultiSelect(false);

    nameEdit_ = new QLineEdit;
    typeBox_ = new QComboBox;
    auto* openButton = new QPushButton(QStringLiteral("&Åpne"));
    // The save dialog's constructor finds this button and the path label by their object names and
    // uses the result unchecked; keep the names the same in both places.
    openButton->setObjectName(QStringLiteral("ok"));
    openButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Avbryt"));
    statusBar_ = new QStatusBar;

    auto* pathLabel = new QLabel(QStringLiteral("Se &i:"));
    pathLabel->setObjectName(QStringLiteral("pathLabel"));
    pathLabel->setBuddy(pathBox_);
    auto* nameLabel = new QLabel(QStringLiteral("Liste&navn:"));
    nameLabel->setBuddy(nameEdit_);
    auto* typeLabel = new QLabel(QStringLiteral("Liste&type:"));
    typeLabel->setMinimumWidth(60);
    typeLabel->setBuddy(typeBox_);

    auto* top = new QHBoxLayout;
    top->addWidget(pathLabel);
    top->addWidget(pathBox_, 1);
    for (QToolButton* b : {up, newDir, listStyle, detailStyle})
        top->addWidget(b);
    auto* bottom = new QGridLayout;
    bottom->addWidget(nameLabel, 0, 0);
    bottom->addWidget(nameEdit_, 0, 1);
    bottom->addWidget(openButton, 0, 2);
    bottom->addWidget(typeLabel, 1, 0);
    bottom->addWidget(typeBox_, 1, 1);
    bottom->addWidget(cancelButton, 1, 2);
    bottom->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(window_);
    layout->addLayout(top);
    layout->addWidget(contents_, 1);
    layout->addLayout(bottom);
    layout->addWidget(statusBar_);
    window_->setMinimumSize(layout->minimumSize());

    // accept goes through the validation in DialogWindow, reject past it.
    connect(openButton, &QPushButton::clicked, window_, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, window_, &QDialog::reject);
    connect(up, &QToolButton::clicked, this, &TZylDBListOpenDialog::GoUp);
    connect(listStyle, &QToolButton::clicked, this, [this] { contents_->setViewStyle(platform::ListViewStyle::List); });
    connect(detailStyle, &QToolButton::clicked, this,
            [this] { contents_->setViewStyle(platform::ListViewStyle::Details); });
    // activated is sent only for the user's choice, so filling the boxes from code starts no
    // query.
    connect(pathBox_, &QComboBox::activated, this, &TZylDBListOpenDialog::PathChosen);
    connect(typeBox_, &QComboBox::activated, this, [this] { TypeChanged(); });
    connect(contents_, &platform::ListView::selectionChanged, this, &TZylDBListOpenDialog::SelectionChanged);
    // The list has one view for icons and one for details; both are connected so that a double
    // click works in either style.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(contents_->iconView()),
                                    static_cast<QAbstractItemView*>(contents_->detailsView())})
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            const QList<void*> selected = contents_->selectedData();
            if (selected.size() == 1)
                OpenItem(selected.first());
        });
}

TZylDBListOpenDialog::~TZylDBListOpenDialog() {
    // Items hold lists on the session; they go before anything else.
    delete window_;
}

// Empties the dialog and fills it again only when a connected session and an active meta
// controller are both there. Otherwise it stays inactive without an error, even when asked for
// true. That lets the two setters come in either order: the later one succeeds.
void TZylDBListOpenDialog::SetActive(bool active) {
    pathBox_->clear();
    contents_->clear();
    directories_.clear();
    pakke_ = session_ ? std::make_unique<TZylListerPakke>(session_) : nullptr;
    active_ = false;
    if (active && session_ && metaController_ && session_->isConnected() && metaController_->Active()) {
        FillTypeBox();
        active_ = true;
    }
}

void TZylDBListOpenDialog::SetSession(platform::Session* session) {
    session_ = session;
    SetActive(session != nullptr);
}

void TZylDBListOpenDialog::SetMetaController(TZYL_MetaController* controller) {
    metaController_ = controller;
    SetActive(controller != nullptr);
}

void TZylDBListOpenDialog::SetTitle(const QString& title) {
    title_ = title;
    window_->setWindowTitle(title);
}

bool TZylDBListOpenDialog::Execute() {
    // A second try, as the session may have been connected after it was set.
    if (!active_)
        SetActive(true);
    if (!active_)
        throw Exception(QStringLiteral("Dialogen er ikke aktiv"));
    SetDirId(remembered().dirId);
    const QRect bounds = remembered().bounds;
    if (bounds.width() > 0 && bounds.height() > 0)
        window_->setGeometry(bounds);
    else
        ZylCentreOnMainForm(window_);
    // The reference survives from an earlier run, and must not be taken for this run's choice.
    selectedList_ = nullptr;
    nameEdit_->clear();
    return window_->exec() == QDialog::Accepted;
}

// Rebuilds the path by climbing from the directory to the root, putting each step in front of the
// last. For directory 7 under 3 under the root, 7 goes in, then 3 before it, then Lister, giving
// Lister, 3, 7 with the last one current.
void TZylDBListOpenDialog::SetDirId(int id) {
    if (!active_)
        return;
    dirId_ = id;
    pathBox_->clear();
    platform::Query query;
    query.setSession(session_);
    // strict turns a missing row into an error, which isNoData recognises below.
    query.setSql(QStringLiteral("begin select namn, forelder_id into strict :name, :parent_id "
                                "from lister__katalog where katalog_id = :directory_id; end;"));
    query.declareVariable(QStringLiteral("directory_id"), platform::otInteger);
    query.declareVariable(QStringLiteral("parent_id"), platform::otInteger);
    query.declareVariable(QStringLiteral("name"), platform::otString);
    // A directory that is its own ancestor would never let the walk end.
    QSet<int> seen;
    for (int current = id; current != 0 && !seen.contains(current);) {
        seen.insert(current);
        query.setVariable(QStringLiteral("directory_id"), current);
        try {
            query.execute();
        } catch (const platform::DatabaseError& e) {
            // A directory that no longer exists ends the climb, and the box holds Lister and the
            // steps found so far.
            if (isNoData(e))
                break;
            throw;
        }
        pathBox_->insertItem(0, query.getVariable(QStringLiteral("name")).toString(), current);
        current = query.getVariable(QStringLiteral("parent_id")).toInt();
    }
    pathBox_->insertItem(0, QStringLiteral("Lister"), 0);
    pathBox_->setCurrentIndex(pathBox_->count() - 1);
    // Has to come last, since RefreshContents reads the directory from the path box's current
    // entry.
    RefreshContents();
}

// Cuts the path after the chosen entry and loads that entry. Choosing index 1 in Lister, 3, 7
// drops 7 and opens 3.
void TZylDBListOpenDialog::PathChosen(int index) {
    while (pathBox_->count() > index + 1)
        pathBox_->removeItem(pathBox_->count() - 1);
    SetDirId(pathBox_->itemData(index).toInt());
}

void TZylDBListOpenDialog::GoUp() {
    // At the root the index stays 0, so the root is just loaded again.
    PathChosen(std::max(pathBox_->currentIndex() - 1, 0));
}

void TZylDBListOpenDialog::TypeChanged() { RefreshContents(); }

// RefreshContents reads the columns by position, 0 to 9, so a change in their order must be made
// there too.
QString TZylDBListOpenDialog::ListQuery() const {
    // Whether each list is writable comes with its row, not one call per row.
    QString sql = QStringLiteral("select liste_id, katalog_id, namn, usr, gruppe_id, modus, tabell_id, sporring, "
                                 "kommentar, lister__pakke.liste_skrivbar(liste_id) from lister__liste "
                                 "where katalog_id = :directory_id");
    const int type = typeBox_->currentIndex() < 0 ? kAllLists : typeBox_->currentData().toInt();
    // With known table ids 4 and 9 the condition is tabell_id in (4,9) or null. Types that match
    // no branch, all lists and the separator, leave the directory as the only condition.
    if (type == kKnownTypes)
        // Without plain tables only the multi-table lists are of a known type.
        sql += knownTableIds_.isEmpty()
                   ? QStringLiteral(" and (tabell_id is null)")
                   : QStringLiteral(" and (tabell_id in (%1) or tabell_id is null)").arg(knownTableIds_);
    else if (type == kMultiList)
        sql += QStringLiteral(" and tabell_id is null ");
    else if (type > 0)
        sql += QStringLiteral(" and tabell_id = %1").arg(type);
    return sql;
}

void TZylDBListOpenDialog::RefreshContents() {
    contents_->beginUpdate();
    // Ends the update on every way out, also when an exception that is not a database error passes
    // through; otherwise the view would be left in its updating state.
    struct EndUpdate {
        platform::ListView* view;
        ~EndUpdate() { view->endUpdate(); }
    } endUpdate{contents_};
    contents_->clear();
    directories_.clear();
    // The view is given a plain pointer, so images_ must stay alive as long as the view uses it.
    images_ = std::make_unique<TZylExplorerImages>(metaController_->SmallImages());
    contents_->setImages(nullptr, images_.get(), nullptr);
    const int directory = pathBox_->currentData().toInt();
    try {
        platform::Query dirs;
        dirs.setSession(session_);
        // The second condition leaves out a directory that is its own parent, which would
        // otherwise appear inside itself.
        dirs.setSql(QStringLiteral("select katalog_id, namn from lister__katalog "
                                   "where forelder_id = :directory_id and katalog_id <> forelder_id"));
        dirs.declareVariable(QStringLiteral("directory_id"), platform::otInteger);
        dirs.setVariable(QStringLiteral("directory_id"), directory);
        dirs.execute();
        for (; !dirs.eof(); dirs.next()) {
            auto record = std::make_shared<TZylDBDirectory>(session_, nullptr, dirs.field(0).toInt());
            platform::ListViewItem item;
            item.caption = dirs.fieldAsString(1);
            item.image = 0;
            // The record's address serves as the item's identity, while ownedData keeps the record
            // alive with the item. The same address goes into directories_, the only way ListOf
            // and OpenItem can tell a directory from a list behind a void pointer.
            item.data = record.get();
            item.ownedData = record;
            directories_.insert(item.data);
            contents_->addItem(item);
        }

        platform::Query lists;
        lists.setSession(session_);
        lists.setSql(ListQuery());
        lists.declareVariable(QStringLiteral("directory_id"), platform::otInteger);
        lists.setVariable(QStringLiteral("directory_id"), directory);
        lists.execute();
        for (; !lists.eof(); lists.next()) {
            zyl::Ref<TZylDBList> list(new TZylDBList(session_, metaController_));
            // Stays on while the row's values are set and is turned off on both ways out, so an
            // error leaves no list in loading mode.
            list->SetLoading(true);
            try {
                list->SetListID(lists.field(0).toInt());
                list->SetDirectoryID(lists.field(1).toInt());
                list->SetName(lists.fieldAsString(2));
                list->SetOwner(lists.fieldAsString(3));
                list->SetGroupID(lists.field(4).toInt());
                list->SetMode(lists.field(5).toInt());
                list->SetTableID(lists.field(6).toInt());
                list->SetQuery(lists.fieldAsString(7));
                list->SetComment(lists.fieldAsString(8));
                list->SetWritable(lists.field(9).toBool());
                // The item needs a unique data pointer before the list can be tied to it, and one
                // byte is enough for that. handleOf finds the item by this pointer, after which
                // SetListItem gets the handle. ListOf reads a TZylDBListInterfaceKeeper from such
                // items, so this tie must be made before anyone asks for the list.
                auto placeholder = std::make_shared<char>(0);
                platform::ListViewItem item;
                item.caption = list->GetName();
                item.data = placeholder.get();
                item.ownedData = placeholder;
                contents_->addItem(item);
                list->SetListItem(contents_->handleOf(item.data));
            } catch (...) {
                list->SetLoading(false);
                throw;
            }
            list->SetLoading(false);
        }
    } catch (const platform::DatabaseError& e) {
        // Items added before the error stay in view; if the directories fail, the lists are not
        // queried.
        ZylShowError(e.message());
    }
}

zyl::Ref<IZylDBList> TZylDBListOpenDialog::ListOf(void* data) const {
    // The cast below has no type check of its own. Null, a directory and an address no longer in
    // the view must all be turned away first.
    if (!data || directories_.contains(data) || !contents_->contains(data))
        return {};
    return static_cast<TZylDBListInterfaceKeeper*>(data)->GetList();
}

// Searches only what the view holds now, that is, one directory under the chosen type. The
// comparison heeds case, and the first match in view order wins.
zyl::Ref<IZylDBList> TZylDBListOpenDialog::ListNamed(const QString& name) const {
    for (int row = 0; row < contents_->count(); ++row)
        if (const zyl::Ref<IZylDBList> list = ListOf(contents_->item(row).data))
            if (list->GetName() == name)
                return list;
    return {};
}

void TZylDBListOpenDialog::SelectionChanged() {
    const QList<void*> selected = contents_->selectedData();
    if (selected.size() != 1)
        return;
    // Selecting a directory or nothing leaves the earlier choice and name standing, so the user
    // can look around without losing them.
    if (const zyl::Ref<IZylDBList> list = ListOf(selected.first())) {
        selectedList_ = list;
        nameEdit_->setText(list->GetName());
    }
}

void TZylDBListOpenDialog::OpenItem(void* data) {
    if (const zyl::Ref<IZylDBList> list = ListOf(data)) {
        selectedList_ = list;
        // The name must be in place before accept, because ValidateClose compares it with the list
        // or looks it up.
        nameEdit_->setText(list->GetName());
        window_->accept();
    } else if (directories_.contains(data)) {
        // The id is read before SetDirId clears the view, which may free the record.
        SetDirId(static_cast<TZylDBDirectory*>(data)->DirId());
    }
}

void TZylDBListOpenDialog::Remember() {
    remembered().dirId = dirId_;
    remembered().bounds = window_->geometry();
}

bool TZylDBListOpenDialog::ValidateClose() {
    bool canClose = false;
    if (selectedList_) {
        // An unchanged name confirms the selected list. An edited one is looked up among the lists
        // in view: a match replaces the selection, anything else gives a message and the window
        // stays open.
        if (selectedList_->GetName() == nameEdit_->text()) {
            canClose = true;
        } else if (const zyl::Ref<IZylDBList> list = ListNamed(nameEdit_->text())) {
            selectedList_ = list;
            // SetDirId empties the view, but selectedList_ holds its own reference to the list.
            if (const auto internal = zyl::queryInterface<IZylDBListInternal>(list.get()))
                SetDirId(internal->GetDirectoryID());
            canClose = true;
        } else {
            ZylShowMessage(QStringLiteral("Ukjent liste"));
        }
    }
    // Called after any change of directory above, so the next dialog opens where the list was
    // found.
    Remember();
    return canClose;
}

void TZylDBListOpenDialog::FillOpenTypeBox() {
    typeBox_->clear();
    typeBox_->addItem(QStringLiteral("Alle lister"), kAllLists);
    typeBox_->addItem(QStringLiteral("Kjente listetyper"), kKnownTypes);
    typeBox_->addItem(QStringLiteral("-----------"), kSeparator);
    typeBox_->addItem(QStringLiteral("Multiliste"), kMultiList);
    typeBox_->setCurrentIndex(0);
    QStringList ids;
    const zyl::Ref<IZYLMetaData> metaData = metaController_->MetaData();
    // Without metadata only the fixed entries remain and knownTableIds_ becomes empty, a case
    // ListQuery handles.
    for (int i = 0; metaData && i < metaData->GetTableCount(); ++i) {
        TZylMetaData_Table* table = metaData->GetTable(i);
        // Only tables of kind 0 are offered. Tables 4 and 9 give the text 4,9, which ListQuery
        // puts into its condition.
        if (table->TableKind() != 0)
            continue;
        typeBox_->addItem(table->DisplayName(), table->TableID());
        ids << QString::number(table->TableID());
    }
    knownTableIds_ = ids.join(QLatin1Char(','));
}

void TZylDBListOpenDialog::FillTypeBox() { FillOpenTypeBox(); }

TZylDBListSaveDialog::TZylDBListSaveDialog(QObject* owner) : TZylDBListOpenDialog(owner) {
    window_->setWindowTitle(QStringLiteral("Lagre som"));
    window_->findChild<QPushButton*>(QStringLiteral("ok"))->setText(QStringLiteral("&Lagre"));
    window_->findChild<QLabel*>(QStringLiteral("pathLabel"))->setText(QStringLiteral("Lagre &i:"));
    nameEdit_->setText(QStringLiteral("Ny liste"));
}

void TZylDBListSaveDialog::SetTableId(int id) {
    tableId_ = id;
    // Activating again refills the type box, where the new table id takes effect.
    SetActive(true);
}

void TZylDBListSaveDialog::FillTypeBox() {
    // The base version is run for knownTableIds_; its entries are thrown away on the next line.
    TZylDBListOpenDialog::FillTypeBox();
    typeBox_->clear();
    typeBox_->addItem(QStringLiteral("Alle lister"), kAllLists);
    typeBox_->addItem(QStringLiteral("-----------"), kSeparator);
    if (multiListAllowed_)
        typeBox_->addItem(QStringLiteral("Multiliste"), kMultiList);
    const zyl::Ref<IZYLMetaData> metaData = metaController_->MetaData();
    for (int i = 0; metaData && i < metaData->GetTableCount(); ++i) {
        TZylMetaData_Table* table = metaData->GetTable(i);
        // A table id of 0 lets in every table of kind 0; any other id lets in just that table.
        if (table->TableKind() != 0 || (tableId_ != 0 && table->TableID() != tableId_))
            continue;
        typeBox_->addItem(table->DisplayName(), table->TableID());
        // The last table added ends up current, so with a fixed table id that table is chosen. If
        // none matches, the first entry stays current, and ValidateClose then refuses to create a
        // new list.
        typeBox_->setCurrentIndex(typeBox_->count() - 1);
    }
}

bool TZylDBListSaveDialog::ValidateClose() {
    // In this dialog the name alone decides, so a list clicked earlier must not remain as the
    // result.
    selectedList_ = nullptr;
    bool canClose = false;
    const QString name = nameEdit_->text();
    if (!name.isEmpty()) {
        // No entry chosen counts as no list type.
        const int type = typeBox_->currentIndex() < 0 ? -1 : typeBox_->currentData().toInt();
        // A name already in view means saving to that list, which takes both write access and
        // AppendAllowed. The chosen type matters only for a new name.
        if (const zyl::Ref<IZylDBList> list = ListNamed(name)) {
            selectedList_ = list;
            const auto internal = zyl::queryInterface<IZylDBListInternal>(list.get());
            if (!internal || !internal->IsWritable()) {
                ZylShowMessage(QStringLiteral("Du har ikke skriverettigheter på lista"));
            } else {
                canClose = AppendAllowed();
                if (!canClose)
                    ZylShowMessage(QStringLiteral("Du kan ikke legge objekter til denne lista"));
            }
        } else if (type < 0) {
            ZylShowMessage(QStringLiteral("Velg listetype"));
            // Leaves before Remember, so the stored directory and place stay as they were.
            return false;
        } else {
            try {
                const int id = pakke_->liste_ny(GetDirId(), type, name);
                // Only a positive id counts as a created list. It is then loaded from the
                // database, so that the caller gets it with its stored values.
                if (id > 0) {
                    zyl::Ref<TZylDBList> created(new TZylDBList(session_, metaController_));
                    created->Load(id);
                    selectedList_ = created;
                    canClose = true;
                }
            } catch (const std::exception&) {
                // Raised out of the window's close it would end the modal loop: shown.
                ZylShowError(QStringLiteral("Kan ikke opprette liste"));
            }
        }
    }
    Remember();
    return canClose;
}
