/*
 * Keeps lists and directories of table objects in step with their database rows, shows them in
 * list views and trees, and lets their objects be dragged or walked. A list is filled by Load;
 * after that its setters write through the server package, commit, and only then change the field.
 * The row in a list view holds a keeper with a counted reference, so the view can be what keeps a
 * list alive. Lists and directories each hold a query and a package wrapper on the session they
 * were given. Iterators run either over stored object ids or over the list's own query.
 */
#include "shell/Units/ZYL_DBList.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylBuiltInImage.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylScreenCursors.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "shell/Units/ZYL_ListQuery.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZylShellResources.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QVBoxLayout>

namespace {


// The entries of a pick list from a query: text from one column, value from another.
void fillPickList(QComboBox* box, platform::Session* session, const QString& sql, const QVariant& current) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    query.execute();
    for (; !query.eof(); query.next())
        box->addItem(query.fieldAsString(1), query.field(0));
    // A current value that is not among the rows gives index -1, so the box shows no choice and
    // chosen() later keeps the old value.
    box->setCurrentIndex(box->findData(current));
}

// The chosen value, or the current one when nothing is chosen.
template <class T>
T chosen(const QComboBox* box, const T& current) {
    return box->currentIndex() < 0 ? current : box->currentData().value<T>();
}

// Lists and drag objects carry ids as text, while the server package takes integers.
QList<int> integersOf(const QStringList& ids) {
    QList<int> result;
    result.reserve(ids.size());
    for (const QString& id : ids)
        result.append(ZylStrToInt(id));
    return result;
}

} // namespace

void ZylInitializeDBListUnit() {
    // Must precede the cursor pictures below, which are read from the shell's resources.
    ZylInitShellResources();
    ZylResetDBListDialogState();
    const auto cursor = [](const char* resource) {
        return QCursor(QPixmap::fromImage(ZylReadBuiltInImage(QStringLiteral(":/shell/cursors/") + QLatin1String(resource), "png")),
                       0, 0);
    };
    ZylSetScreenCursor(crZylListAddCursor, cursor("ADDCURSOR"));
    ZylSetScreenCursor(crZylListMoveCursor, cursor("MOVECURSOR"));
}

// --- TZylDBList ---

TZylDBList::TZylDBList(platform::Session* session, TZYL_MetaController* metaController)
    : session_(session), metaController_(metaController) {
    ZYL_ASSERT(session != nullptr);
    ZYL_ASSERT(metaController != nullptr);
    oracleQuery_ = std::make_unique<platform::Query>();
    oracleQuery_->setSession(session);
    // The wrapper is bound to this session; SetSession therefore makes a new one.
    pakke_ = std::make_unique<TZylListerPakke>(session);
}

TZylDBList::~TZylDBList() = default;

bool TZylDBList::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDBList, IZylDBListInternal>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

// Worked out from the query text at each call, so the kind follows at once when SetQuery or Load
// changes the text.
int TZylDBList::GetQueryKind() { return ZylListQueryKind(query_); }

template <class T>
bool TZylDBList::store(T& field, const T& value, const std::function<void()>& call) {
    // An equal value costs no database call and no commit, and the false answer tells the setter
    // that no row needs redrawing.
    if (field == value)
        return false;
    // While loading, the value is only taken into the field, since it comes from the database
    // already.
    if (!loading_) {
        call();
        session_->commit();
    }
    // Assigned after the call and the commit, so an exception from either leaves the field at its
    // old value.
    field = value;
    return true;
}

void TZylDBList::SetName(const QString& name) {
    if (store(name_, name, [&] { pakke_->liste_namn(listId_, name); }))
        RefreshListItem();
}

// Changes the object in memory only; no server call is made, so a later Reload brings back the
// table id of the database row.
void TZylDBList::SetTableID(int id) {
    if (tableId_ == id)
        return;
    tableId_ = id;
    RefreshListItem();
}

// The result of store is ignored because the list view's row shows name, table and comment, but
// not the query.
void TZylDBList::SetQuery(const QString& text) {
    store(query_, text, [&] { pakke_->liste_sporring(listId_, text); });
}

void TZylDBList::SetComment(const QString& text) {
    if (store(comment_, text, [&] { pakke_->liste_kommentar(listId_, text); }))
        RefreshListItem();
}

void TZylDBList::SetOwner(const QString& user) {
    store(owner_, user, [&] { pakke_->liste_eigar(listId_, user); });
}

void TZylDBList::SetGroupID(int id) {
    store(groupId_, id, [&] { pakke_->liste_gruppe(listId_, id); });
}

void TZylDBList::SetMode(int mode) {
    store(mode_, mode, [&] { pakke_->liste_modus(listId_, mode); });
}

void TZylDBList::SetSession(platform::Session* session) {
    ZYL_ASSERT(session != nullptr);
    session_ = session;
    // The query and the package wrapper each hold the session, so both must change together with
    // session_, or later calls would run on different sessions.
    oracleQuery_->setSession(session);
    pakke_ = std::make_unique<TZylListerPakke>(session);
}

void TZylDBList::SetDirectoryNode(QStandardItem* node) {
    if (node == directoryNode_)
        return;
    // OfNode gives null for a null node or one without a directory, so a list can be moved only to
    // a node that carries a directory.
    TZylDBDirectory* directory = TZylDBDirectory::OfNode(node);
    ZYL_ASSERT(directory != nullptr);
    // During loading the node is merely attached: directoryId_ stays as it was and nothing is
    // written.
    if (!loading_) {
        pakke_->liste_katalog(listId_, directory->DirId());
        session_->commit();
        directoryId_ = directory->DirId();
    }
    directoryNode_ = node;
}

void TZylDBList::SetListItem(const platform::ListViewItemHandle& item) {
    // The old item's keeper may hold the last reference to this list.
    const zyl::Ref<IZylDBList> self(this);
    platform::ListView* view = item.view();
    ZYL_ASSERT(view != nullptr);
    // The data pointer identifies an item only within its view, so both are compared. Setting the
    // same item again skips the exchange and just redraws the row.
    if (item.data() != listItem_.data() || listItem_.view() != view) {
        // The old item gets an empty data object of its own, so it stays findable.
        if (platform::ListView* oldView = listItem_.view())
            oldView->replaceItemData(listItem_.data(), nullptr, std::make_shared<char>(0));
        // The keeper becomes the item's data and holds a counted reference, so the list lives at
        // least as long as the row does.
        auto keeper = std::make_shared<TZylDBListInterfaceKeeper>(self);
        // Taken before the move below empties the shared pointer; this address is the item's new
        // key.
        void* keeperData = keeper.get();
        view->replaceItemData(item.data(), keeperData, std::move(keeper));
        // The handle passed in still names the replaced data, so a new one is fetched by the
        // keeper's address.
        listItem_ = view->handleOf(keeperData);
    }
    RefreshListItem();
}

// Rebuilds the row from the fields; without a row in a view it does nothing, so setters may call
// it at any time.
void TZylDBList::RefreshListItem() {
    platform::ListView* view = listItem_.view();
    if (!view)
        return;
    void* data = listItem_.data();
    const int row = view->rowOf(data);
    const platform::ListViewItem& item = view->item(row);
    // Starts from the present texts so that columns after the second keep their content.
    QStringList texts = item.texts;
    // Texts 0 and 1 are written below, so at least two must exist: a view with one column still
    // gets two texts, one with four columns gets four.
    while (texts.size() < std::max<qsizetype>(view->columns().size(), 2))
        texts.append(QString());
    // Stays in use for a multi-table list (table id 0) and for a table id the metadata does not
    // know.
    int image = kZylUnknownTableImage;
    if (tableId_ != 0) {
        const zyl::Ref<IZYLMetaData> metaData = metaController_->MetaData();
        if (TZylMetaData_Table* table = metaData ? metaData->FindTableByID(tableId_) : nullptr) {
            image = table->ImageIndex();
            texts[0] = table->DisplayName();
        } else {
            texts[0] = QStringLiteral("(ukjent)");
        }
    } else {
        texts[0] = QStringLiteral("Multiliste");
    }
    texts[1] = comment_;
    // Overlay and state are passed back unchanged, so a refresh does not disturb marks or
    // selection kept there.
    view->updateItem(data, name_, image, item.overlay, item.state);
    view->setItemTexts(data, texts);
}

// Reads one row through a block with output variables; "into strict" makes a missing row an error.
// The fields are assigned after execute, so an exception from it leaves the previous values. The
// row in the list view is not redrawn here.
void TZylDBList::Load(int listId) {
    platform::Query& q = *oracleQuery_;
    q.close();
    q.setSql(QStringLiteral(
        "begin select namn, katalog_id, usr, gruppe_id, modus, tabell_id, sporring, kommentar "
        "into strict :namn, :katalog_id, :usr, :gruppe_id, :modus, :tabell_id, :sporring, :kommentar "
        "from lister__liste where liste_id = :liste_id; end;"));
    // The same query object serves each Load, so the variables of the previous run are dropped
    // before they are declared again.
    q.deleteVariables();
    for (const char* name : {"liste_id", "katalog_id", "gruppe_id", "modus", "tabell_id"})
        q.declareVariable(QString::fromLatin1(name), platform::otInteger);
    for (const char* name : {"namn", "usr", "sporring", "kommentar"})
        q.declareVariable(QString::fromLatin1(name), platform::otString);
    q.setVariable(QStringLiteral("liste_id"), listId);
    q.execute();
    listId_ = listId;
    name_ = q.getVariable(QStringLiteral("namn")).toString();
    directoryId_ = q.getVariable(QStringLiteral("katalog_id")).toInt();
    owner_ = q.getVariable(QStringLiteral("usr")).toString();
    groupId_ = q.getVariable(QStringLiteral("gruppe_id")).toInt();
    mode_ = q.getVariable(QStringLiteral("modus")).toInt();
    tableId_ = q.getVariable(QStringLiteral("tabell_id")).toInt();
    query_ = q.getVariable(QStringLiteral("sporring")).toString();
    comment_ = q.getVariable(QStringLiteral("kommentar")).toString();
    // Whether the user may write is the server's decision, not a column of the row.
    writable_ = pakke_->liste_skrivbar(listId);
}

// Load changes only the fields, so the visible row needs its own refresh.
void TZylDBList::Reload() {
    Load(listId_);
    RefreshListItem();
}

void TZylDBList::CreateNew(int directoryId, int tableId) {
    const int id = pakke_->liste_ny(directoryId, tableId);   // below 1: a multi-table list
    listId_ = id;
    session_->commit();
    // Reads the new row back, so that name, owner, group and mode are those the server gave it.
    Load(id);
}

QString TZylDBList::GetObjectIDsSQLQuery() {
    // An XML query must first be translated, which needs the metadata and the list's table; the
    // other kinds are turned into SQL from the list id and the query text.
    if (GetQueryKind() == lqkQueryXml) {
        const zyl::Ref<IZYLMetaData> metaData = metaController_->MetaData();
        ZYL_ASSERT(metaData);
        return BuildSQLForXMLQuery(metaData, tableId_, query_);
    }
    return ZylListObjectIdSql(listId_, query_, nullptr);
}

zyl::Ref<IZylTableObjectIterator> TZylDBList::GetObjectIterator() {
    // The iterator gets a counted reference to this list and the session of this moment; a later
    // SetSession does not move it.
    return zyl::Ref<IZylTableObjectIterator>(
        new TZylDBListObjectIterator(zyl::Ref<IZylDBList>(this), session_, metaController_->MetaData()));
}

void TZylDBList::AddObjects(int tableId, const QStringList& ids, QStringList* added) {
    const QList<int> objectIds = integersOf(ids);
    // Nothing to insert means no server call and no commit.
    if (objectIds.isEmpty())
        return;
    QList<int> reallyAdded;
    try {
        // The server reports which ids it really inserted. With ids 5 and 7 given and only 7
        // returned, the caller's list gets just "7".
        reallyAdded = pakke_->liste_sett_inn(listId_, tableId, objectIds);
        session_->commit();
    } catch (const platform::DatabaseError& e) {
        // A database error is shown to the user instead of reaching the caller, and the caller's
        // list stays untouched.
        ZylShowError(e.message());
        return;
    }
    if (added)
        for (int id : reallyAdded)
            added->append(QString::number(id));
}

void TZylDBList::RemoveObjects(int tableId, const QStringList& ids) {
    const QList<int> objectIds = integersOf(ids);
    if (objectIds.isEmpty())
        return;
    try {
        // One server call per id, but a single commit after the last one.
        for (int id : objectIds)
            pakke_->liste_ta_ut(listId_, tableId, id);
        session_->commit();
    } catch (const platform::DatabaseError& e) {
        ZylShowError(e.message());
    }
}

void TZylDBList::Delete() {
    // The item's keeper may hold the last reference to this list.
    const zyl::Ref<IZylDBList> self(this);
    const int answer = ZylMessageBox(ZylMessageType::Confirmation, QString(),
                                     QStringLiteral("Slett lista '%1'?").arg(name_),
                                     {ZylButtonOK(), ZylButtonCancel()}, 0, 1);
    // The answer is the position of the pressed button, so 0 is OK; any other answer leaves the
    // list alone.
    if (answer != 0)
        return;
    pakke_->liste_slett(listId_);
    session_->commit();
    // The row goes only after the commit, so a failing database call leaves it visible. Removing
    // it may release the keeper's reference, which is why self is held above.
    if (platform::ListView* view = listItem_.view())
        view->removeItem(listItem_.data());
}

// Edits copies of the values in a modal dialog and writes the changed ones in a single
// transaction. The setters are bypassed, because each of them would commit on its own.
void TZylDBList::ShowProperties() {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Egenskaper"));
    dialog.resize(400, 350);
    auto* form = new QFormLayout;

    auto* name = new QLineEdit(name_);
    name->setEnabled(writable_);
    form->addRow(QStringLiteral("Navn"), name);
    auto* type = new QLineEdit(QString::number(tableId_));
    type->setReadOnly(true);
    type->setEnabled(false);
    form->addRow(QStringLiteral("Type"), type);

    auto* owner = new QComboBox;
    fillPickList(owner, session_, QStringLiteral("select usr, namn from lister__brukarar order by namn"), owner_);
    owner->setEnabled(false);
    form->addRow(QStringLiteral("Eier"), owner);
    // User names are compared without regard to case, so "abc" and "ABC" are the same owner. Only
    // the owner may change group and mode.
    const bool isOwner = session_->logonUsername().toUpper() == owner_.toUpper();
    auto* group = new QComboBox;
    // Offers only the groups the logged-on user belongs to; a list in another group therefore
    // starts without a choice here.
    fillPickList(group, session_,
                 QStringLiteral("select t1.gruppe_id, gruppe from lister__grupper t1, lister__brukar_gruppe t2 "
                                "where t1.gruppe_id = t2.gruppe_id and usr = user order by gruppe"),
                 groupId_);
    group->setEnabled(isOwner);
    form->addRow(QStringLiteral("Gruppe"), group);
    auto* mode = new QComboBox;
    fillPickList(mode, session_, QStringLiteral("select modus_id, modus from lister__modus order by modus_id"), mode_);
    mode->setEnabled(isOwner);
    form->addRow(QStringLiteral("Modus"), mode);

    auto* kinds = new QGroupBox(QStringLiteral("Listetype"));
    kinds->setFixedHeight(40);
    auto* kindsLayout = new QHBoxLayout(kinds);
    // The order must match the query kind numbers, since button k is checked when k equals
    // GetQueryKind().
    const QStringList kindNames = {QStringLiteral("Plukkliste"), QStringLiteral("Brukardefinert"), QStringLiteral("Søkjeliste")};
    for (int k = 0; k < kindNames.size(); ++k) {
        auto* button = new QRadioButton(kindNames[k]);
        button->setChecked(k == GetQueryKind());
        // Display only: the kind follows from the query text and cannot be set by itself.
        button->setEnabled(false);
        kindsLayout->addWidget(button);
    }
    form->addRow(kinds);
    auto* query = new QPlainTextEdit(query_);
    query->setFixedHeight(50);
    query->setEnabled(writable_);
    form->addRow(QStringLiteral("Spørring"), query);
    auto* comment = new QPlainTextEdit(comment_);
    comment->setEnabled(writable_);
    form->addRow(QStringLiteral("Merknad"), comment);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Avbryt"), QDialogButtonBox::RejectRole);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // A pick list without a choice leaves its value as it was.
    const QString newName = name->text();
    const QString newQuery = query->toPlainText();
    const QString newComment = comment->toPlainText();
    const QString newOwner = chosen(owner, owner_);
    const int newGroup = chosen(group, groupId_);
    const int newMode = chosen(mode, mode_);
    // Only values that differ are sent, and one commit covers them all, so either the whole edit
    // takes effect or none of it.
    try {
        if (newName != name_)
            pakke_->liste_namn(listId_, newName);
        if (newQuery != query_)
            pakke_->liste_sporring(listId_, newQuery);
        if (newComment != comment_)
            pakke_->liste_kommentar(listId_, newComment);
        if (newOwner != owner_)
            pakke_->liste_eigar(listId_, newOwner);
        if (newGroup != groupId_)
            pakke_->liste_gruppe(listId_, newGroup);
        if (newMode != mode_)
            pakke_->liste_modus(listId_, newMode);
        session_->commit();
    } catch (...) {
        // Undoes the calls already made before passing the error on; the fields have not been
        // touched yet and still match the database.
        session_->rollback();
        throw;
    }
    // Copied only after the commit succeeded, followed by a single redraw of the row.
    name_ = newName;
    query_ = newQuery;
    comment_ = newComment;
    owner_ = newOwner;
    groupId_ = newGroup;
    mode_ = newMode;
    RefreshListItem();
}

// --- TZylDBListInterfaceKeeper ---

TZylDBListInterfaceKeeper::TZylDBListInterfaceKeeper(const zyl::Ref<IZylDBList>& list) : list_(list) {
    // A keeper without a list would serve no purpose, as its reference is what keeps the list
    // alive.
    ZYL_ASSERT(list);
}

// --- TZylDBDirectory ---

TZylDBDirectory::TZylDBDirectory(platform::Session* session, QStandardItem* parentNode, int dirId)
    : session_(session), dirId_(dirId) {
    ZYL_ASSERT(session != nullptr);
    query_ = std::make_unique<platform::Query>();
    query_->setSession(session);
    pakke_ = std::make_unique<TZylListerPakke>(session);
    platform::Query& q = *query_;
    // As in TZylDBList::Load, a missing row is an error in the block.
    q.setSql(QStringLiteral(
        "begin select namn, forelder_id, usr, gruppe_id, modus, ekspandert "
        "into strict :namn, :forelder_id, :usr, :gruppe_id, :modus, :ekspandert "
        "from lister__katalog where katalog_id = :katalog_id; end;"));
    for (const char* name : {"katalog_id", "forelder_id", "gruppe_id", "modus"})
        q.declareVariable(QString::fromLatin1(name), platform::otInteger);
    for (const char* name : {"namn", "usr", "ekspandert"})
        q.declareVariable(QString::fromLatin1(name), platform::otString);
    q.setVariable(QStringLiteral("katalog_id"), dirId);
    q.execute();
    name_ = q.getVariable(QStringLiteral("namn")).toString();
    parentId_ = q.getVariable(QStringLiteral("forelder_id")).toInt();
    owner_ = q.getVariable(QStringLiteral("usr")).toString();
    groupId_ = q.getVariable(QStringLiteral("gruppe_id")).toInt();
    protMode_ = q.getVariable(QStringLiteral("modus")).toInt();
    expanded_ = q.getVariable(QStringLiteral("ekspandert")).toString();
    writeable_ = pakke_->katalog_skrivbar(dirId);
    // Without a parent node the directory is only a data object, and the later methods skip their
    // tree work.
    if (parentNode) {
        node_ = new QStandardItem(name_);
        // The node holds a plain pointer back to this object, which OfNode reads; the destructor
        // must clear it.
        node_->setData(QVariant::fromValue(static_cast<void*>(this)), Qt::UserRole);
        // Images 0 and 1 of the dialogs' tree: closed and open directory.
        node_->setData(0, Qt::UserRole + 1);
        node_->setData(1, Qt::UserRole + 2);
        // From here on the tree owns the node, and node_ is only a reference to it.
        parentNode->appendRow(node_);
    }
}

// Clears the back pointer so that OfNode answers null for the remaining node. The node itself is
// not deleted and must still exist at this point.
TZylDBDirectory::~TZylDBDirectory() {
    if (node_)
        node_->setData(QVariant(), Qt::UserRole);
}

// Also null for a top-level node, since Qt reports no parent for items directly under the model's
// invisible root.
QStandardItem* TZylDBDirectory::ParentNode() const { return node_ ? node_->parent() : nullptr; }

// The cast is unchecked, so Qt::UserRole of a node passed here must be empty or hold a directory
// pointer.
TZylDBDirectory* TZylDBDirectory::OfNode(QStandardItem* node) {
    return node ? static_cast<TZylDBDirectory*>(node->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TZylDBDirectory::SetName(const QString& name) {
    // Written and committed first, so a failing call leaves both the field and the node's text as
    // they were.
    pakke_->katalog_namn(dirId_, name);
    session_->commit();
    name_ = name;
    if (node_)
        node_->setText(name);
}

// --- TZylDBListObjectsDragObject ---

TZylDBListObjectsDragObject::TZylDBListObjectsDragObject(QWidget* control, int sourceListId)
    : TZylDBListObjectsDragObject(control, sourceListId, std::make_unique<TZylMetaData_Table>(nullptr, QString())) {}

// The base class needs the table's address before any member exists, so the table arrives as a
// parameter and is moved into emptyTable_ afterwards; the move does not change its address.
TZylDBListObjectsDragObject::TZylDBListObjectsDragObject(QWidget* control, int sourceListId,
                                                         std::unique_ptr<TZylMetaData_Table> emptyTable)
    : TZylTableObjectsDragObject(control, emptyTable.get()), emptyTable_(std::move(emptyTable)),
      sourceListId_(sourceListId) {}

TZylDBListObjectsDragObject::~TZylDBListObjectsDragObject() = default;

// One id list makes sense only with exactly one table; with none or several the answer is null,
// and callers go through GetTable and GetIds.
TStringList* TZylDBListObjectsDragObject::GetObjectIDs() {
    return tables_.size() == 1 ? idLists_.front().get() : nullptr;
}

// With no table or several, the empty table stands in for the source.
TZylMetaData_Table* TZylDBListObjectsDragObject::GetSourceTable() {
    return tables_.size() == 1 ? tables_.front() : emptyTable_.get();
}

// Replaces the first table but keeps the ids collected for it. A new table always comes with an id
// list, so both vectors stay equally long.
void TZylDBListObjectsDragObject::SetSourceTable(TZylMetaData_Table* table) {
    if (tables_.empty()) {
        tables_.push_back(table);
        idLists_.push_back(std::make_unique<TStringList>());
    } else {
        tables_.front() = table;
    }
}

// Groups ids by table in order of first appearance: adding (A,1), (B,2), (A,3) gives the tables A,
// B with the id lists 1,3 and 2.
void TZylDBListObjectsDragObject::AddObject(TZylMetaData_Table* table, const QString& id) {
    auto it = std::find(tables_.begin(), tables_.end(), table);
    if (it == tables_.end()) {
        tables_.push_back(table);
        idLists_.push_back(std::make_unique<TStringList>());
        // The insertion may have moved the vector's storage, so the iterator is taken anew.
        it = tables_.end() - 1;
    }
    idLists_[size_t(it - tables_.begin())]->add(id);
}

// The same index gives a table here and its ids in GetIds; an index out of range gives null in
// both.
TZylMetaData_Table* TZylDBListObjectsDragObject::GetTable(int index) const {
    return index >= 0 && size_t(index) < tables_.size() ? tables_[size_t(index)] : nullptr;
}

TStringList* TZylDBListObjectsDragObject::GetIds(int index) const {
    return index >= 0 && size_t(index) < idLists_.size() ? idLists_[size_t(index)].get() : nullptr;
}

// --- TZylDBListViewItemsDragObject ---

TZylDBListViewItemsDragObject::TZylDBListViewItemsDragObject(QWidget* control, int sourceListId)
    : TZylDBListObjectsDragObject(control, sourceListId) {}

void TZylDBListViewItemsDragObject::AddItem(const platform::ListViewItemHandle& item) {
    ZYL_ASSERT(!item.isNull());
    // The cast is unchecked: only items whose data is a TZylDBListObject may be added.
    auto* object = static_cast<TZylDBListObject*>(item.data());
    const zyl::Ref<IZYLMetaData> metaData = ZylCurrentMetaData();
    ZYL_ASSERT(metaData);
    items_.push_back(item);
    AddObject(metaData->FindTableByID(object->TableId()), QString::number(object->ObjectId()));
}

// --- TZylDBListObjectIterator ---

TZylDBListObjectIterator::TZylDBListObjectIterator(const zyl::Ref<IZylDBList>& list, platform::Session* session,
                                                   const zyl::Ref<IZYLMetaData>& metaData)
    : list_(list), metaData_(metaData), query_(std::make_unique<platform::Query>()) {
    ZYL_ASSERT(list);
    // Asked once, because it decides both the statement and which column holds the object id; a
    // later change of the list's query does not affect this iterator.
    picked_ = list->GetQueryKind() == lqkPicked;
    query_->setSession(session);
    query_->setSql(picked_ ? QStringLiteral("select liste_id, tabell_id, objekt_id from lister__listedata where liste_id = ")
                                 + QString::number(list->GetListID())
                           : list->GetObjectIDsSQLQuery());
    // Runs at once, so a new iterator already stands on the first object and First is needed only
    // to start over.
    query_->execute();
}

TZylDBListObjectIterator::~TZylDBListObjectIterator() = default;

bool TZylDBListObjectIterator::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylTableObjectIterator>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

// Guards the methods that read the current row, as there is none after the last object.
void TZylDBListObjectIterator::checkNotAtEnd() {
    if (query_->eof())
        throw Exception(QStringLiteral("Iterator EOF"));
}

// A query list's statement has no table column: its objects are of the list's table.
TZylMetaData_Table* TZylDBListObjectIterator::GetTable() {
    checkNotAtEnd();
    if (!picked_)
        return GetSingleTable();
    // A picked list may mix tables, so each row names its own in column 1.
    return metaData_ ? metaData_->FindTableByID(query_->field(1).toInt()) : nullptr;
}

TZylMetaData_Table* TZylDBListObjectIterator::GetSingleTable() {
    // Depends on the list alone and not on the current row, so it also works at the end. A
    // multi-table list (table id 0) gives null.
    const int tableId = list_->GetTableID();
    return tableId != 0 && metaData_ ? metaData_->FindTableByID(tableId) : nullptr;
}

QString TZylDBListObjectIterator::GetObjectID() {
    checkNotAtEnd();
    // The stored rows are list, table, object, so the id is column 2; a query list's statement has
    // it in column 0.
    return query_->fieldAsString(picked_ ? 2 : 0);
}

// Runs the statement again instead of rewinding, so objects added or removed meanwhile are taken
// into account.
bool TZylDBListObjectIterator::First() {
    query_->close();
    query_->execute();
    return !query_->eof();
}

// True while there is an object to read. With two objects the first call gives true and the second
// false; further calls stay at the end and give false.
bool TZylDBListObjectIterator::Next() {
    if (!query_->eof())
        query_->next();
    return !query_->eof();
}

bool TZylDBListObjectIterator::Eof() { return query_->eof(); }
