/*
 * Shows the objects of one stored list above a viewer for the object picked. LoadList makes one
 * query per table in the list and turns each row into an item that owns a TZylDBListObject; the
 * item's data pointer is the way back to that object from painting, sorting and dragging. Icon
 * places and sort numbers are kept in the objects, so they outlive a change of view style.
 * Thumbnails go round in steps: painting queues a key, a timer reads the bytes, the maker scales
 * them and a repaint picks up the result. Mouse and drag events arrive through the event filter.
 */
#include "shell/Units/ZylDBListWindow.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylObjectViewerArgument.h"
#include "foundation/ZylWait.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/KeyboardState.h"
#include "platform/PopupMenu.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SQLText.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZYL_ExplorerImages.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListBrowser.h"
#include "shell/Units/ZylDBListThumbnailMaker.h"

#include "foundation/L1StringList.h"
#include "foundation/ZylImageList.h"

#include <QAbstractItemView>
#include <QListView>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QPainter>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using platform::ListViewStyle;

// How long one slice of picture reading may keep the main thread.
constexpr qint64 kReadSliceMs = 8;

// The list columns a window query adds, by name without regard to case.
enum class ListColumn { None, ListId, ObjectId, TableId, Owner, GroupId, Mode, SortOrder, XPos, YPos };

// Separates the columns the window's query adds from the table's own. The answer None means an
// ordinary column, whose text loadRows may show.
ListColumn listColumnOf(const QString& name) {
    static const QList<std::pair<QString, ListColumn>> columns = {
        {QStringLiteral("liste#liste_id"), ListColumn::ListId},   {QStringLiteral("liste#objekt_id"), ListColumn::ObjectId},
        {QStringLiteral("liste#tabell_id"), ListColumn::TableId}, {QStringLiteral("liste#usr"), ListColumn::Owner},
        {QStringLiteral("liste#gruppe_id"), ListColumn::GroupId}, {QStringLiteral("liste#modus"), ListColumn::Mode},
        {QStringLiteral("liste#sortering"), ListColumn::SortOrder}, {QStringLiteral("liste#xpos"), ListColumn::XPos},
        {QStringLiteral("liste#ypos"), ListColumn::YPos},
    };
    for (const auto& [text, column] : columns)
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return column;
    return ListColumn::None;
}

// Columns of these types are left out of the caption and the texts, as they hold bytes and not
// words.
bool binaryType(platform::TFieldType type) {
    return type == platform::ftOraBlob || type == platform::ftBlob || type == platform::ftBytes ||
           type == platform::ftVarBytes || type == platform::ftGraphic || type == platform::ftTypedBinary;
}

// A NULL number is stored as -1. For the two position columns RestorePositions relies on this: it
// takes -1 in both as an object without a saved place.
void setObjectColumn(TZylDBListObject* object, ListColumn column, const platform::Query& query, int index) {
    const auto number = [&] { return query.fieldIsNull(index) ? -1 : int(query.fieldAsInteger(index)); };
    switch (column) {
    case ListColumn::ListId: object->SetListId(number()); break;
    case ListColumn::ObjectId: object->SetObjectId(number()); break;
    // A multi-table list's NULL table reads as 0.
    case ListColumn::TableId: object->SetTableId(query.fieldIsNull(index) ? 0 : number()); break;
    case ListColumn::Owner: object->SetOwner(query.fieldAsString(index)); break;
    case ListColumn::GroupId: object->SetGroupId(number()); break;
    case ListColumn::Mode: object->SetMode(number()); break;
    case ListColumn::SortOrder: object->LoadSortOrder(number()); break;
    case ListColumn::XPos: object->SetXPos(number()); break;
    case ListColumn::YPos: object->SetYPos(number()); break;
    case ListColumn::None: break;
    }
}

// Any table-objects drag: this program's own or one from a list.
TZylTableObjectsDragObject* tableObjects(platform::DragControlObject* drag) {
    return qobject_cast<TZylTableObjectsDragObject*>(drag);
}

} // namespace

// --- construction ---

TZylDBListViewForm::TZylDBListViewForm(TZYL_MetaController* metaController, platform::Session* session, QWidget* parent)
    : QWidget(parent),
      metaController_(metaController),
      session_(session),
      package_(std::make_unique<TZylListerPakke>(session)),
      thumbProperties_(new TZylDBThumbProperties(this)),
      thumbnails_(std::make_unique<TZylThumbnailMaker>()),
      listView_(new platform::ListView),
      viewer_(new TZylMultiObjectViewer),
      openDialog_(new TZylDBListOpenDialog(this)),
      saveDialog_(new TZylDBListSaveDialog(this)),
      popup_(new QMenu(this)),
      pictureReader_(new QTimer(this)) {
    ZYL_ASSERT(metaController_);
    // An accepted close deletes the form, so a refusal in closeEvent is also what keeps the object
    // alive.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 500);

    openAction_ = new QAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("&Åpne"), this);
    saveAction_ = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Lagre"), this);
    auto* toolBar = new QToolBar;
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(openAction_);
    toolBar->addAction(saveAction_);
    connect(openAction_, &QAction::triggered, this, [this] {
        if (auto internal = zyl::queryInterface<IZylDBListInternal>(list_))
            openDialog_->SetDirId(internal->GetDirectoryID());
        if (openDialog_->Execute() && openDialog_->GetSelectedList())
            LoadList(metaController_, session_, openDialog_->GetSelectedList());
    });
    connect(saveAction_, &QAction::triggered, this, [this] {
        if (auto internal = zyl::queryInterface<IZylDBListInternal>(list_))
            saveDialog_->SetDirId(internal->GetDirectoryID());
        if (saveDialog_->Execute() && saveDialog_->GetSelectedList())
            ZylShowMessage(QStringLiteral("Skal lagre i ") + saveDialog_->GetSelectedList()->GetName());
    });
    for (TZylDBListOpenDialog* dialog : {static_cast<TZylDBListOpenDialog*>(openDialog_), static_cast<TZylDBListOpenDialog*>(saveDialog_)}) {
        dialog->SetSession(session_);
        dialog->SetMetaController(metaController_);
    }
    // "&Lagre" is for adding to a list that exists too.
    saveDialog_->SetAppendAllowed(true);

    listView_->setMultiSelect(true);
    listView_->setIconOptions({false, true, false, true});
    // These three columns are fixed: the first shows the caption, the next two the item's first
    // two texts. loadRows appends unnamed columns behind them when a query has more to show, and
    // LoadList cuts back to three before the next list. SortBy and ZylDBListCompare use the same
    // numbers, 0 to 2.
    listView_->setColumns({{QStringLiteral("Navn"), Qt::AlignLeft, false, -1, 0, 0, 150},
                           {QStringLiteral("Type"), Qt::AlignLeft, false, -1, 0, 0, 80},
                           {QStringLiteral("Sortering"), Qt::AlignLeft, false, -1, 0, 0, 40}});
    listView_->setViewStyle(ListViewStyle::Details);
    listView_->paintLargeIcon = [this](QPainter& painter, const QRect& rect, void* data) {
        paintLargeIcon(painter, rect, data);
    };
    connect(listView_, &platform::ListView::columnClicked, this, &TZylDBListViewForm::ColumnClicked);
    // The list view itself receives the drag events, while Qt delivers mouse events to the
    // viewports of the two inner views. Both viewports are watched because the view style decides
    // which one is in use.
    for (QWidget* watched : {static_cast<QWidget*>(listView_), listView_->iconView()->viewport(),
                             listView_->detailsView()->viewport()})
        watched->installEventFilter(this);

    browser_ = zyl::Ref<IZYLObjectViewerBrowser>(new TZylDBListBrowser(this));
    viewer_->SetMetaController(TZylDBListViewInterfacedMetaController::Create(metaController_));
    viewer_->SetMetaData(metaController_->MetaData());
    viewer_->SetBrowser(browser_);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(listView_);
    splitter->addWidget(viewer_);
    splitter->setSizes({250, 250});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    buildPopup();
    applyImages();
    // The key is not traced back to an item; the whole icon viewport is repainted and each visible
    // item asks for its thumbnail again.
    connect(thumbnails_.get(), &TZylThumbnailMaker::ThumbnailReady, this,
            [this] { listView_->iconView()->viewport()->update(); });
    // An interval of 0 fires each time the event loop has handled its waiting events, so reading
    // fills idle time between input and painting.
    pictureReader_->setInterval(0);
    connect(pictureReader_, &QTimer::timeout, this, &TZylDBListViewForm::readPictures);
}

// The viewers' controls go before their clones, and late thumbnails before the items.
TZylDBListViewForm::~TZylDBListViewForm() {
    // The order matters. The timer stops first, so no new picture is read. Deleting the maker
    // waits for its running jobs. The viewer goes while the form is still whole, and clearing the
    // list last releases the list objects, which were made with a pointer to this form.
    pictureReader_->stop();
    thumbnails_.reset();
    delete viewer_;
    listView_->clear();
}

void TZylDBListViewForm::buildPopup() {
    // Every command made here first drops the cached order by place, so a handler never starts
    // from an order that older icon places gave.
    const auto add = [this](QMenu* menu, const QString& text, auto handler) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, handler] {
            DropPlaceList();
            handler();
        });
        return action;
    };
    viewMenu_ = popup_->addMenu(QStringLiteral("&Vis"));
    auto* styles = new QActionGroup(this);
    // The order must follow the values of ListViewStyle, because updatePopup finds the action to
    // check by using the style as an index.
    const std::pair<QString, ListViewStyle> styleItems[] = {
        {QStringLiteral("S&tore ikon/Miniatyrer"), ListViewStyle::LargeIcons},
        {QStringLiteral("S&må ikon"), ListViewStyle::SmallIcons},
        {QStringLiteral("&Liste"), ListViewStyle::List},
        {QStringLiteral("&Detaljer"), ListViewStyle::Details}};
    for (const auto& [text, style] : styleItems) {
        // The style is copied by an init-capture, since a C++17 lambda cannot capture a structured
        // binding by its name.
        QAction* action = add(viewMenu_, text, [this, style = style] { SetViewStyle(style); });
        action->setCheckable(true);
        styles->addAction(action);
        styleActions_ << action;
    }

    thumbMenu_ = popup_->addMenu(QStringLiteral("&Minityrer"));
    showThumbsAction_ = add(thumbMenu_, QStringLiteral("Vis &minityrer"), [this] {
        thumbProperties_->SetDisplayThumbs(!thumbProperties_->DisplayThumbs());
        applyImages();
    });
    add(thumbMenu_, QStringLiteral("&Frisk opp"), [this] { RefreshThumbnails(); });
    thumbMenu_->addSeparator();
    add(thumbMenu_, QStringLiteral("&Størrelse..."), [this] {
        if (thumbProperties_->EditSize(this)) {
            applyImages();
            RefreshThumbnails();
        }
    });
    canvasAction_ = add(thumbMenu_, QStringLiteral("Vis &lerret"), [this] {
        thumbProperties_->SetDrawCanvas(!thumbProperties_->DrawCanvas());
        RefreshThumbnails();
    });
    thumbMenu_->addSeparator();
    quickAction_ = add(thumbMenu_, QStringLiteral("&Hurtig forminsking"), [this] {
        thumbProperties_->SetQuickStretch(!thumbProperties_->QuickStretch());
        RefreshThumbnails();
    });
    thumbMenu_->addSeparator();
    filterMenu_ = thumbMenu_->addMenu(QStringLiteral("&Filter"));
    auto* filters = new QActionGroup(this);
    const QString filterNames[] = {QStringLiteral("&Box"),    QStringLiteral("&Triangle"), QStringLiteral("&Hermite"),
                                   QStringLiteral("B&ell"),   QStringLiteral("&Spline"),   QStringLiteral("&Lanczos3"),
                                   QStringLiteral("&Mitchell")};
    // The index is cast straight to zyl::StretchFilter, and updatePopup casts the filter back to
    // an index, so the names above must stand in the order of that enum.
    for (int i = 0; i < 7; ++i) {
        QAction* action = add(filterMenu_, filterNames[i], [this, i] {
            thumbProperties_->SetStretchFilter(zyl::StretchFilter(i));
            RefreshThumbnails();
        });
        action->setCheckable(true);
        filters->addAction(action);
        filterActions_ << action;
    }
    for (QAction* action : {showThumbsAction_, canvasAction_, quickAction_})
        action->setCheckable(true);
    popup_->addSeparator();

    sortMenu_ = popup_->addMenu(QStringLiteral("&Sorter"));
    add(sortMenu_, QStringLiteral("&Navn"), [this] { SortBy(0, true); });
    add(sortMenu_, QStringLiteral("&Type"), [this] { SortBy(1, true); });
    add(sortMenu_, QStringLiteral("&Egendefinert"), [this] { SortBy(2, true); });
    sortMenu_->addSeparator();
    autoArrangeAction_ = add(sortMenu_, QStringLiteral("&Autosorter"), [this] { ToggleAutoArrange(); });
    autoArrangeAction_->setCheckable(true);
    tidyAction_ = add(popup_, QStringLiteral("&Rydd opp"), [this] { listView_->arrange(); });
    popup_->addSeparator();
    generateAction_ = add(popup_, QStringLiteral("&Generer sorteringsorden"), [this] { GenerateSortOrder(); });
    popup_->addSeparator();
    saveArrangementAction_ = add(popup_, QStringLiteral("&Lagre organisering"), [this] { SaveArrangement(); });
    popup_->addSeparator();
    deleteAction_ = add(popup_, QStringLiteral("&Slett"), [this] { RemoveSelected(); });
}

// Brings the whole menu into line with the current state just before it shows. With a selection
// the delete command appears and the commands for the whole list are hidden; without one it is the
// other way round. The check marks are set from the properties and the list view, and the toggle
// handlers read those too and not the action, so a mark cannot drift from what it stands for.
void TZylDBListViewForm::updatePopup() {
    const bool selection = !listView_->selectedData().isEmpty();
    const ListViewStyle style = listView_->viewStyle();
    deleteAction_->setVisible(selection);
    for (QAction* action : {sortMenu_->menuAction(), tidyAction_, generateAction_, saveArrangementAction_,
                            viewMenu_->menuAction()})
        action->setVisible(!selection);
    thumbMenu_->menuAction()->setVisible(thumbProperties_->DisplayMenu());
    thumbMenu_->menuAction()->setEnabled(style == ListViewStyle::LargeIcons);
    styleActions_.at(int(style))->setChecked(true);
    autoArrangeAction_->setChecked(listView_->autoArrange());
    autoArrangeAction_->setEnabled(IconStyle());
    tidyAction_->setEnabled(IconStyle());
    showThumbsAction_->setChecked(thumbProperties_->DisplayThumbs());
    canvasAction_->setChecked(thumbProperties_->DrawCanvas());
    quickAction_->setChecked(thumbProperties_->QuickStretch());
    filterMenu_->menuAction()->setEnabled(!thumbProperties_->QuickStretch());
    filterActions_.at(int(thumbProperties_->StretchFilter()))->setChecked(true);
}

void TZylDBListViewForm::ShowPopup(const QPoint& screenPoint) {
    updatePopup();
    platform::popupMenu(popup_, screenPoint);
}

// The large pictures are the thumbnail box while thumbnails show, else the small icons.
void TZylDBListViewForm::applyImages() {
    smallImages_ = std::make_unique<TZylExplorerImages>(metaController_->SmallImages());
    listView_->setImages(smallImages_.get(), smallImages_.get(), nullptr);
    // The box follows the thumbnail settings, so this method has to run again after the thumbnails
    // are switched on or off and after a new size.
    listView_->setIconBoxSize(thumbProperties_->DisplayThumbs()
                                  ? QSize(thumbProperties_->MaxWidth(), thumbProperties_->MaxHeight())
                                  : smallImages_->imageSize());
}

// --- loading ---

QStringList TZylDBListViewForm::WindowQueries() {
    // Builds one query for each table the list involves. The table ids come from the stored rows
    // and from the list itself; each table then gives its own list query and key, and the list's
    // kind decides what subquery goes with them.
    ZYL_ASSERT(list_);
    ZYL_ASSERT(session_ && session_->isConnected());
    const QString id = QString::number(list_->GetListID());
    platform::Query tables;
    tables.setSession(session_);
    // The second half of the union brings in the list's own table, so a list without stored rows
    // still gets a query. The union also removes duplicates, so a table is not loaded twice.
    tables.setSql(QStringLiteral("select distinct tabell_id from lister__listedata where liste_id = ") + id +
                  QStringLiteral(" union select tabell_id from lister__liste where liste_id = ") + id);
    tables.execute();
    QList<int> tableIds;
    for (; !tables.eof(); tables.next())
        tableIds << (tables.fieldIsNull(0) ? 0 : int(tables.fieldAsInteger(0)));
    // A union promises no order; sorting makes the tables load in the same sequence each time.
    std::sort(tableIds.begin(), tableIds.end());

    const zyl::Ref<IZYLMetaData> metaData = metaController_->MetaData();
    // The kind decides the subquery below: an SQL list uses its own text for each table, a query
    // in XML is built anew per table and reduced to that table's key, and for other kinds the
    // subquery stays empty.
    const auto kind = TZylListQueryKind(list_->GetQueryKind());
    QStringList queries;
    for (int tableId : tableIds) {
        TZylMetaData_Table* table = metaData ? metaData->FindTableByID(tableId) : nullptr;
        if (!table) {
            L1DebugWindow().Print(QStringLiteral("Fann ikkje tabelltype ") + QString::number(tableId));
            continue;
        }
        // One table's query that cannot be made is shown; the others still are.
        try {
            const QString key = table->PrimaryKeyFieldName();
            // A table whose list query is blank after normalising falls back to the default one,
            // so it can still be listed.
            QString base = ZylNormalisedListQuery(table->ListQuery());
            if (base.trimmed().isEmpty())
                base = ZylDefaultListQuery(table);
            QString subquery;
            if (kind == lqkSql)
                subquery = list_->GetQuery();
            else if (kind == lqkQueryXml)
                subquery = ZylKeyedSubquery(BuildSQLForXMLQuery(metaData, tableId, list_->GetQuery()), key);
            queries << ZylDBListWindowSQL(base, kind, tableId, list_->GetListID(), key, subquery, table->Name());
        } catch (const std::exception& e) {
            ZylShowError(platform::MessageOf(e));
        }
    }
    return queries;
}

// Runs one window query and adds an item per row. The columns are sorted out once, before the
// rows: added columns go into the object, binary ones are skipped, the first remaining one becomes
// the caption and the rest become texts. With the shown fields name, address and phone, the name
// is the caption and the texts are two blanks, address and phone, which takes five columns.
void TZylDBListViewForm::loadRows(const QString& sql) {
    platform::Query query;
    query.setSession(session_);
    query.setSql(sql);
    // An error shows and ends this query's rows; the next query still runs.
    try {
        query.execute();
        const int fields = query.fieldCount();
        QList<ListColumn> kinds;
        QList<bool> shown;
        for (int i = 0; i < fields; ++i) {
            kinds << listColumnOf(query.fieldName(i));
            shown << (kinds.last() == ListColumn::None && !binaryType(query.fieldType(i)));
        }
        for (; !query.eof(); query.next()) {
            auto object = std::make_shared<TZylDBListObject>(this);
            platform::ListViewItem item;
            // Two blanks hold the places of the Type and Sortering columns, so the query's own
            // extra values start in the fourth column.
            item.texts = {QString(), QString()};
            // The row's item is added also when a value cannot be read.
            const auto add = qScopeGuard([&] {
                QList<platform::ListViewColumn> columns = listView_->columns();
                // Columns only grow here. Queries of different tables share the list view, so the
                // widest row decides the count and narrower rows leave the last columns blank.
                if (columns.size() < item.texts.size() + 1) {
                    while (columns.size() < item.texts.size() + 1)
                        columns.append(platform::ListViewColumn{});
                    listView_->setColumns(columns);
                }
                // The item shares ownership of the object, so the object lives until the item is
                // removed; the raw pointers used elsewhere in the window are good for just as
                // long.
                item.ownedData = object;
                listView_->addItem(item);
                // Runs after addItem, when the object's item is in the list view and can be found
                // there.
                object->UpdateItem();
            });
            bool captioned = false;
            for (int i = 0; i < fields; ++i) {
                if (kinds.at(i) != ListColumn::None) {
                    setObjectColumn(object.get(), kinds.at(i), query, i);
                } else if (shown.at(i) && !captioned) {
                    item.caption = query.fieldAsString(i);
                    captioned = true;
                } else if (shown.at(i)) {
                    item.texts << query.fieldAsString(i);
                }
            }
        }
    } catch (const std::exception& e) {
        ZylShowError(platform::MessageOf(e));
    }
}

// Replaces the window's whole content with the given list and is also used to reload the current
// one after a drop. The title, package and session are set before the queries run, because
// WindowQueries and loadRows read them from the members.
void TZylDBListViewForm::LoadList(TZYL_MetaController* metaController, platform::Session* session,
                                  const zyl::Ref<IZylDBList>& list) {
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    DropPlaceList();
    list_ = list;
    ZYL_ASSERT(list_);
    setWindowTitle(list_->GetName());
    metaController_ = metaController;
    // Compared before session_ is overwritten; the package is bound to the session it was made
    // with and is only made anew when that changes.
    if (session != session_)
        package_ = std::make_unique<TZylListerPakke>(session);
    session_ = session;
    // The waiting keys must go before the items do, since wantedKeys_ holds plain pointers to
    // objects that the clear below releases.
    thumbnails_->Restart();
    wanted_.clear();
    wantedKeys_.clear();
    listView_->beginUpdate();
    try {
        listView_->clear();
        listView_->setColumns(listView_->columns().mid(0, 3));
        applyImages();
        for (const QString& sql : WindowQueries())
            loadRows(sql);
    } catch (...) {
        // Every beginUpdate needs its endUpdate, so the error is passed on only after the list
        // view has been released for painting again.
        listView_->endUpdate();
        throw;
    }
    listView_->endUpdate();
    RestorePositions();
}

// --- objects and arrangement ---

TZylDBListObject* TZylDBListViewForm::ObjectOf(void* data) { return static_cast<TZylDBListObject*>(data); }

// The objects come in row order, as plain pointers that hold only until their items are removed or
// the list is loaded again.
QList<TZylDBListObject*> TZylDBListViewForm::Objects() const {
    QList<TZylDBListObject*> objects;
    for (int row = 0; row < listView_->count(); ++row)
        objects << ObjectOf(listView_->item(row).data);
    return objects;
}

// Tells the two styles with free icon places from the list and details styles; places are captured
// and restored only around these two.
bool TZylDBListViewForm::IconStyle() const {
    return listView_->viewStyle() == ListViewStyle::LargeIcons || listView_->viewStyle() == ListViewStyle::SmallIcons;
}

void TZylDBListViewForm::CapturePositions() {
    for (TZylDBListObject* object : Objects()) {
        const QPoint place = listView_->itemPosition(object);
        object->SetXPos(place.x());
        object->SetYPos(place.y());
    }
}

// An object loaded with NULL in both columns has -1 and -1 and stays where the list view puts it.
void TZylDBListViewForm::RestorePositions() {
    for (TZylDBListObject* object : Objects())
        if (object->XPos() >= 0 || object->YPos() >= 0)
            listView_->setItemPosition(object, QPoint(object->XPos(), object->YPos()));
}

// Places are captured before the change, while the list view still has them, and put back
// afterwards if the new style has icons. Going from large icons to details and back therefore
// keeps the layout, unless auto-arrange is on and decides the places itself.
void TZylDBListViewForm::SetViewStyle(ListViewStyle style) {
    DropPlaceList();
    if (IconStyle())
        CapturePositions();
    listView_->setViewStyle(style);
    if (IconStyle() && !listView_->autoArrange())
        RestorePositions();
}

// The current places are captured in both directions. Switching on arranges the icons; switching
// off gives them back the places they had a moment ago, so nothing jumps.
void TZylDBListViewForm::ToggleAutoArrange() {
    DropPlaceList();
    listView_->beginUpdate();
    if (IconStyle())
        CapturePositions();
    listView_->setAutoArrange(!listView_->autoArrange());
    listView_->endUpdate();
    if (!IconStyle())
        return;
    // This reads the new state, as the flag was turned round above.
    if (listView_->autoArrange())
        listView_->arrange();
    else
        RestorePositions();
}

// A second click on the same column turns the direction round; a click on another column starts
// ascending.
void TZylDBListViewForm::ColumnClicked(int column) {
    DropPlaceList();
    if (column == sortColumn_)
        sortAscending_ = !sortAscending_;
    else
        sortAscending_ = true;
    SortBy(column, sortAscending_);
}

// Answers below, equal or above zero like other compare functions. The Sortering column compares
// the numbers kept in the objects and not the shown text, so 9 comes before 10.
int ZylDBListCompare(const platform::ListViewItem& a, int sortOrderA, const platform::ListViewItem& b, int sortOrderB,
                     int column) {
    if (column == 2)
        return sortOrderA < sortOrderB ? -1 : sortOrderA > sortOrderB;
    // Built once and reused, since a sort makes many comparisons. The Norwegian rules put æ, ø and
    // å after z, which a plain comparison of character codes does not do in that order.
    static const QCollator collator = [] {
        QCollator made(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    const auto textOf = [column](const platform::ListViewItem& item) {
        // Column 1 is the first text, hence the minus one. For a row with fewer texts, value()
        // gives an empty string, so rows of a narrow table compare as blank in the extra columns.
        return column == 0 ? item.caption : item.texts.value(column - 1);
    };
    return collator.compare(textOf(a), textOf(b));
}

void TZylDBListViewForm::SortBy(int column, bool ascending) {
    DropPlaceList();
    sortColumn_ = column;
    sortAscending_ = ascending;
    const auto compare = [this, column](void* a, void* b) {
        return ZylDBListCompare(listView_->item(listView_->rowOf(a)), ObjectOf(a)->SortOrder(),
                                listView_->item(listView_->rowOf(b)), ObjectOf(b)->SortOrder(), column);
    };
    // Descending order swaps the arguments and does not negate the answer. Negating would make two
    // equal items each come before the other, which a sort's ordering must not do.
    listView_->sortItems([&](void* a, void* b) { return ascending ? compare(a, b) < 0 : compare(b, a) < 0; });
}

// Numbers the objects from 0 in the order the user sees. In the list and details styles that is
// the row order; in the icon styles the order is read from the places, row by row and from left to
// right.
void TZylDBListViewForm::GenerateSortOrder() {
    DropPlaceList();
    if (!IconStyle()) {
        // The rows as they are shown, top to bottom.
        for (int row = 0; row < listView_->count(); ++row)
            ObjectOf(listView_->item(row).data)->SetSortOrder(row);
        return;
    }
    // The icons are arranged only to get clean rows to read the order from. The places captured
    // here are put back at the end, so the user's layout is unchanged.
    CapturePositions();
    listView_->arrange();
    int order = 0;
    for (TZylDBListObject* object : ObjectsByPlace())
        object->SetSortOrder(order++);
    // The order was cached from the arranged places, which stop being true on the next line.
    DropPlaceList();
    RestorePositions();
}

void TZylDBListViewForm::SaveArrangement() {
    DropPlaceList();
    // Only a picked list can store an arrangement; for the other kinds the user gets a message and
    // nothing is written.
    if (list_->GetQueryKind() != lqkPicked) {
        ZylShowMessage(QStringLiteral("Kan ikkje lagre ordning for denne listetypen"));
        return;
    }
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    // The first database error ends the loop, so objects after it are not written, while
    // SaveOrdering has already run for those before it.
    try {
        for (TZylDBListObject* object : Objects())
            object->SaveOrdering();
    } catch (const platform::DatabaseError& e) {
        ZylShowError(e.message());
    }
}

// Works through the caller's own list, last object first, because the view's rows change as
// objects leave. A database error is shown and ends the loop, so the objects not yet reached stay.
void TZylDBListViewForm::removeObjects(const QList<TZylDBListObject*>& objects) {
    DropPlaceList();
    try {
        for (auto it = objects.crbegin(); it != objects.crend(); ++it)
            (*it)->RemoveFromList();
    } catch (const platform::DatabaseError& e) {
        ZylShowError(e.message());
    }
}

void TZylDBListViewForm::RemoveSelected() {
    QList<TZylDBListObject*> objects;
    for (void* data : listView_->selectedInOrder())
        objects << ObjectOf(data);
    removeObjects(objects);
}

// Builds the order by place on first use and keeps it until DropPlaceList. The reference is only
// good until then, and code that moves, adds or removes items has to drop the cache first.
const QList<TZylDBListObject*>& TZylDBListViewForm::ObjectsByPlace() {
    if (!byPlace_) {
        byPlace_ = std::make_unique<QList<TZylDBListObject*>>(Objects());
        // The places are read once into a table, so the sort does not ask the list view at every
        // comparison.
        QHash<TZylDBListObject*, QPoint> places;
        for (TZylDBListObject* object : *byPlace_)
            places.insert(object, listView_->itemPosition(object));
        // Height goes before the left edge: the places (100,0), (0,80) and (0,0) come out as
        // (0,0), (100,0), (0,80). The sort is stable, so icons on the same spot keep their row
        // order.
        std::stable_sort(byPlace_->begin(), byPlace_->end(), [&](TZylDBListObject* a, TZylDBListObject* b) {
            const QPoint pa = places.value(a);
            const QPoint pb = places.value(b);
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
    }
    return *byPlace_;
}

// --- the viewer ---

void TZylDBListViewForm::ShowObject(TZylDBListObject* object) {
    viewer_->ShowObjectOfTableId(object->TableId(), QString::number(object->ObjectId()));
}

void TZylDBListViewForm::ShowSelected() {
    // The presses of a double-click can have begun a drag, which must not go on while the viewer
    // opens the object.
    if (platform::DragEngine::instance().isDragging())
        platform::DragEngine::instance().cancel();
    const QList<void*> selected = listView_->selectedInOrder();
    if (selected.isEmpty())
        return;
    void* focused = listView_->focusedData();
    // The focused item can lie outside the selection; then the first selected one is shown.
    ShowObject(ObjectOf(selected.contains(focused) ? focused : selected.first()));
}

// The viewer has the first say: if it sets caNone, the close is ignored and the window stays with
// its content. Otherwise the close runs on and the form is deleted.
void TZylDBListViewForm::closeEvent(QCloseEvent* event) {
    TCloseAction action = caFree;
    viewer_->CloseQuery(action);
    if (action == caNone) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// --- thumbnails ---

QImage TZylDBListViewForm::TableIcon(TZylDBListObject* object) const {
    TZylMetaData_Table* table = object->Table();
    TImageList* images = metaController_->SmallImages();
    // An object without a table takes image 7. An index outside the image list, or no image list
    // at all, gives a null image, and nothing is drawn for it.
    const int index = table ? table->ImageIndex() : 7;
    return images && index >= 0 && index < images->Count() ? images->Image(index) : QImage();
}

QImage TZylDBListViewForm::Thumbnail(TZylDBListObject* object) {
    // Runs during painting, so it never reads the database itself. A missing picture is queued for
    // readPictures and the table icon is returned for now; the repaint after ThumbnailReady then
    // finds the finished thumbnail.
    const QImage made = thumbnails_->Thumbnail(object->ThumbKey());
    if (!made.isNull())
        return made;
    // The maker knows the keys it has been handed, and wantedKeys_ knows those still waiting to be
    // read. Both are asked, or each repaint would queue the same key again.
    if (thumbnails_->NeedsRequest(object->ThumbKey()) && !wantedKeys_.contains(object->ThumbKey())) {
        wanted_.append(object->ThumbKey());
        wantedKeys_.insert(object->ThumbKey(), object);
        pictureReader_->start();
    }
    return TableIcon(object);
}

// Nothing is requested here. The repaint makes the visible icons ask anew, so pictures out of
// sight cost nothing until they are scrolled into view.
void TZylDBListViewForm::RefreshThumbnails() {
    thumbnails_->Restart();
    wanted_.clear();
    wantedKeys_.clear();
    listView_->iconView()->viewport()->update();
}

void TZylDBListViewForm::paintLargeIcon(QPainter& painter, const QRect& iconRect, void* data) {
    TZylDBListObject* object = ObjectOf(data);
    ZYL_ASSERT_MSG(object, "Manglar data i node");
    // With thumbnails off, the table icon is centred without a tile, and no picture is queued.
    if (!thumbProperties_->DisplayThumbs()) {
        const QImage icon = TableIcon(object);
        painter.drawImage(iconRect.x() + (iconRect.width() - icon.width()) / 2,
                          iconRect.y() + (iconRect.height() - icon.height()) / 2, icon);
        return;
    }
    ZylDrawThumbnail(painter, iconRect, object->GetThumbnail(), thumbProperties_->Settings());
}

// Reads the pictures of objects still shown, a slice at a time, and hands them to the
// workers; what cannot be read keeps its icon.
void TZylDBListViewForm::readPictures() {
    QElapsedTimer slice;
    slice.start();
    const QRect shown = listView_->iconView()->viewport()->rect();
    // The time is checked between pictures, not within one, so a slow read can run past the 8 ms.
    // What remains waits for the timer's next round.
    while (!wanted_.isEmpty() && slice.elapsed() < kReadSliceMs) {
        const quint64 key = wanted_.takeFirst();
        TZylDBListObject* object = wantedKeys_.take(key);
        // The object may have left the window since it asked.
        const int row = listView_->rowOf(object);
        // The order of the tests matters. rowOf looks the pointer up among the items, and only a
        // pointer found there is followed to its key. Comparing the key then catches a new object
        // that has come to lie at the old one's address.
        if (row < 0 || object->ThumbKey() != key || listView_->viewStyle() != ListViewStyle::LargeIcons ||
            !thumbnails_->NeedsRequest(key))
            continue;
        // An icon scrolled out of sight is skipped without loss: its key has left the queue, so
        // the next painting can ask for it again.
        const QRect rect = listView_->iconView()->visualRect(listView_->iconView()->model()->index(row, 0));
        if (!rect.intersects(shown))
            continue;
        QByteArray bytes;
        if (TZylMetaData_Table* table = object->Table()) {
            // Only the first field with image information is used; the break below ends the search
            // even when that field is NULL or cannot be read.
            for (int i = 0; i < table->GetFieldCount(); ++i) {
                TZylMetaData_Field* field = table->GetField(i);
                if (!field->GetImageInfo())
                    continue;
                try {
                    platform::Query query;
                    query.setSession(session_);
                    // The names have to go into the text, but the object's id is bound as a
                    // variable.
                    query.setSql(QStringLiteral("select ") + ZylSQLName(field->Name()) + QStringLiteral(" from ") +
                                 ZylSQLTableName(table) + QStringLiteral(" where ") +
                                 ZylSQLName(table->PrimaryKeyFieldName()) + QStringLiteral(" = :objectId"));
                    query.declareVariable(QStringLiteral("objectId"), platform::otInteger);
                    query.setVariable(QStringLiteral("objectId"), object->ObjectId());
                    query.execute();
                    for (; !query.eof(); query.next())
                        if (!query.fieldIsNull(0))
                            bytes = query.field(0).toByteArray();
                } catch (const platform::DatabaseError&) {
                    bytes.clear();
                }
                break;
            }
        }
        // Handed over even when the bytes are empty. If no picture comes of them, the maker marks
        // the key as failed, which keeps the icon from being read again at each repaint until a
        // restart.
        thumbnails_->Request(key, bytes, thumbProperties_->Settings());
    }
    // A timer with interval 0 would otherwise keep the processor busy with nothing to read;
    // Thumbnail starts it again.
    if (wanted_.isEmpty())
        pictureReader_->stop();
}

// --- drags ---

TZylDBListViewItemsDragObject* TZylDBListViewForm::CurrentDrag() const {
    return qobject_cast<TZylDBListViewItemsDragObject*>(currentDrag_.data());
}

// Goes from the widest yes to the narrowest. The list's own icons may be moved about whatever its
// kind. A drag from another window on the same list is refused, as its objects belong here
// already, and so is a drag into a list that is not picked. A picked list with table 0 takes
// objects of any table; one with a table takes only that table's.
bool TZylDBListViewForm::AcceptsDrag(platform::DragControlObject* drag) const {
    TZylTableObjectsDragObject* objects = tableObjects(drag);
    if (!objects || !list_)
        return false;
    if (objects->control() == listView_)
        return true;
    if (auto* fromList = qobject_cast<TZylDBListObjectsDragObject*>(objects);
        fromList && fromList->SourceListId() == list_->GetListID())
        return false;
    if (list_->GetQueryKind() != lqkPicked)
        return false;
    if (list_->GetTableID() == 0)
        return true;
    if (auto* fromList = qobject_cast<TZylDBListObjectsDragObject*>(objects)) {
        // One foreign table is enough to refuse the whole drag, so a mixed selection is not split.
        for (int i = 0; i < fromList->GetTableCount(); ++i)
            if (!fromList->GetTable(i) || fromList->GetTable(i)->TableID() != list_->GetTableID())
                return false;
        // A drag without tables passes the loop untested, so it is refused here.
        return fromList->GetTableCount() > 0;
    }
    return objects->GetSourceTable() && objects->GetSourceTable()->TableID() == list_->GetTableID();
}

// Has two quite different uses. A drag from this window only moves icons; one from elsewhere adds
// objects to the stored list and loads the list again.
void TZylDBListViewForm::Drop(platform::DragControlObject* drag, QPoint pos) {
    DropPlaceList();
    TZylTableObjectsDragObject* objects = tableObjects(drag);
    if (!objects)
        return;
    if (objects->control() == listView_) {
        auto* own = qobject_cast<TZylDBListViewItemsDragObject*>(objects);
        if (!own || own->GetItemCount() == 0 || own->ReferenceItem.isNull())
            return;
        const QPoint reference = listView_->itemPosition(own->ReferenceItem.data());
        // All icons move by the same offset, so their layout is kept. With the reference at
        // (100,50), grabbed at (10,5) inside it and dropped at (210,85), the offset is (100,30)
        // and the reference ends at (200,80).
        const QPoint offset = listView_->contentPoint(pos) - reference - QPoint(own->GrabX, own->GrabY);
        // A handle whose item has gone since the drag began gives null and is passed over.
        for (int i = 0; i < own->GetItemCount(); ++i)
            if (void* data = own->GetItem(i).data())
                listView_->setItemPosition(data, listView_->itemPosition(data) + offset);
        return;
    }
    auto internal = zyl::queryInterface<IZylDBListInternal>(list_);
    if (!internal)
        return;
    if (auto* fromList = qobject_cast<TZylDBListObjectsDragObject*>(objects)) {
        // Taken before anything is added, as it has to tell objects already here from ones that
        // could not be added. If 4 was shown, 5 is reported as added and 6 is neither, then 6
        // makes allThere false and the source keeps all three.
        QSet<QPair<int, int>> shownBefore;
        for (TZylDBListObject* object : Objects())
            shownBefore.insert({object->TableId(), object->ObjectId()});
        bool allThere = true;
        for (int i = 0; i < fromList->GetTableCount(); ++i) {
            const int tableId = fromList->GetTable(i)->TableID();
            const QStringList ids = fromList->GetIds(i)->toStringList();
            QStringList added;
            internal->AddObjects(tableId, ids, &added);
            for (const QString& id : ids)
                if (!added.contains(id) && !shownBefore.contains({tableId, id.toInt()}))
                    allThere = false;
        }
        // Moved only when every object is in this list now, so a failed addition loses none.
        if (auto* items = qobject_cast<TZylDBListViewItemsDragObject*>(fromList))
            items->MoveFlag = allThere && platform::currentKeyboardModifiers().testFlag(Qt::ShiftModifier);
    } else if (objects->GetSourceTable() && objects->GetObjectIDs()) {
        internal->AddObjects(objects->GetSourceTable()->TableID(), objects->GetObjectIDs()->toStringList(), nullptr);
    }
    // Shows the added objects by reading the list again; icon places that have not been saved are
    // lost in this.
    LoadList(metaController_, session_, list_);
}

// Collects the selected items as handles, notes where the reference item was grabbed, paints a
// picture of the selection and gives the drag to the engine. The position is in the list view's
// coordinates.
void TZylDBListViewForm::StartDrag(QPoint pos) {
    const QList<void*> selected = listView_->selectedInOrder();
    if (selected.isEmpty() || !list_)
        return;
    auto* drag = new TZylDBListViewItemsDragObject(listView_, list_->GetListID());
    for (void* data : selected)
        drag->AddItem(listView_->handleOf(data));
    // Without a focused item among the selection the first selected one is the reference.
    void* reference = listView_->focusedData();
    if (!selected.contains(reference))
        reference = selected.first();
    drag->ReferenceItem = listView_->handleOf(reference);
    // The distance from the reference item's place to the mouse. Drop subtracts it again, so the
    // icon keeps its position under the pointer and does not jump to it with its corner.
    const QPoint grab = listView_->contentPoint(pos) - listView_->itemPosition(reference);
    drag->GrabX = grab.x();
    drag->GrabY = grab.y();

    QRect bounds;
    for (void* data : selected)
        bounds |= listView_->iconRect(data);
    // Only the part inside the list view is pictured, which keeps the image small when a long
    // selection reaches far out of sight. If none of it is visible, the drag goes without a
    // picture.
    bounds &= listView_->rect();
    if (bounds.isValid()) {
        QImage image(bounds.size(), QImage::Format_ARGB32);
        // White is the colour the mask below makes transparent, so the gaps between the icons let
        // the screen through.
        image.fill(Qt::white);
        QPainter painter(&image);
        for (void* data : selected) {
            const QRect rect = listView_->iconRect(data).translated(-bounds.topLeft());
            const bool thumbs = listView_->viewStyle() == ListViewStyle::LargeIcons && thumbProperties_->DisplayThumbs();
            const QImage picture = thumbs ? ObjectOf(data)->GetThumbnail() : TableIcon(ObjectOf(data));
            painter.drawImage(rect.x() + (rect.width() - picture.width()) / 2,
                              rect.y() + (rect.height() - picture.height()) / 2, picture);
        }
        // The painter must be finished before the image it paints on is converted.
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
        drag->SetDragImages(pixmap);
        // The second argument is the grab point within the picture, so the picture stays in place
        // under the pointer when the drag begins.
        drag->setDragImage(pixmap, pos - bounds.topLeft());
    }
    // Set before the start, because eventFilter recognises the end of this window's own drag by
    // comparing with it.
    currentDrag_ = drag;
    platform::DragEngine::instance().start(drag);
}

// Finishes a move on the source side. The target window sets MoveFlag in its Drop once it holds
// every object; only then, and only for another target than this list view, are the dragged
// objects removed here. A drag that ends without a target removes nothing.
void TZylDBListViewForm::EndDrag(QObject* target) {
    TZylDBListViewItemsDragObject* drag = CurrentDrag();
    if (drag && target && target != listView_ && drag->MoveFlag) {
        QList<TZylDBListObject*> objects;
        for (int i = 0; i < drag->GetItemCount(); ++i)
            if (void* data = drag->GetItem(i).data())
                objects << ObjectOf(data);
        removeObjects(objects);
    }
    // Deleted later and not at once, since the event being handled still refers to the drag
    // object.
    if (currentDrag_)
        currentDrag_->deleteLater();
    currentDrag_ = nullptr;
}

// Drag events for the list view are answered here and go no further, hence the true; its other
// events pass on. Events of the two viewports go to viewportMouse.
bool TZylDBListViewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listView_) {
        if (event->type() == platform::DragOverEvent::eventType()) {
            auto* over = static_cast<platform::DragOverEvent*>(event);
            // Leaving is never accepted, whatever is being dragged.
            over->setDropAccepted(over->state() != platform::DragState::Leave && AcceptsDrag(over->dragObject()));
            return true;
        }
        if (event->type() == platform::DragDropEvent::eventType()) {
            auto* drop = static_cast<platform::DragDropEvent*>(event);
            Drop(drop->dragObject(), drop->pos());
            return true;
        }
        if (event->type() == platform::DragEndEvent::eventType()) {
            auto* end = static_cast<platform::DragEndEvent*>(event);
            // The end of a drag that is not the current one changes nothing here.
            if (end->dragObject() == currentDrag_)
                EndDrag(end->target());
            return true;
        }
        return false;
    }
    if (auto* viewport = qobject_cast<QWidget*>(watched))
        return viewportMouse(viewport, event);
    return false;
}

bool TZylDBListViewForm::viewportMouse(QWidget* viewport, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressPos_ = mouse->position().toPoint();
        // The press is only noted, and the event passes on so that selecting still works. dataAt
        // expects the list view's coordinates, while pressPos_ stays in the viewport's for the
        // distance test below.
        pressOnItem_ = mouse->button() == Qt::LeftButton && listView_->dataAt(viewport->mapTo(listView_, pressPos_));
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A small shake of the hand is no drag. With a start distance of 10, moving 6 right and 5
        // down gives 11 and starts one; 5 and 5 does not.
        if (pressOnItem_ && mouse->buttons().testFlag(Qt::LeftButton) &&
            (mouse->position().toPoint() - pressPos_).manhattanLength() > QApplication::startDragDistance()) {
            // Cleared first, so one press starts at most one drag however far the mouse moves.
            pressOnItem_ = false;
            // Starts from where the button went down, not from where the mouse is now, so the grab
            // point lies on the item that was pressed.
            StartDrag(viewport->mapTo(listView_, pressPos_));
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressOnItem_ = false;
        if (mouse->button() == Qt::RightButton) {
            // The menu opens on release, after the press has had its effect on the selection that
            // updatePopup goes by.
            ShowPopup(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ShowSelected();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// --- showing ---

TZylDBListViewForm* ShowDBListWindow(TZYL_MetaController* metaController, platform::Session* session,
                                     const zyl::Ref<IZylDBList>& list) {
    // Has no parent yet, so until it is shown an error in loading must delete it here before it is
    // passed on.
    auto* form = new TZylDBListViewForm(metaController, session);
    try {
        form->LoadList(metaController, session, list);
    } catch (...) {
        delete form;
        throw;
    }
    if (QMdiSubWindow* window = ZylShowMdiChild(form)) {
        // Makes the frame around the form go too when it is closed. From then on the form belongs
        // to its window, and the returned pointer is good only until the user closes it.
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        form->show();
    }
    return form;
}
