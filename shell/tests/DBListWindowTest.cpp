// The list window against the demo lists, as demo: rows of several tables with their own
// columns, the viewer below and its browser, the popup's states, sorting and the stored
// arrangement, refusals of query lists, thumbnails made off the paint path, drags between
// windows, and closing with an edited viewer. Lists that change live in a directory of
// the test's own.
#include "shell/Units/ZylDBListWindow.h"

#include "ListTestSupport.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/DragEngine.h"
#include "platform/KeyboardState.h"
#include "platform/PopupMenu.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListThumbnailMaker.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/DemoIds.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace demoids;


// A viewer that records what it shows and answers close queries as told.
class RecordingObjectViewer final : public QWidget, public zyl::OwnedInterfacedObject, public IZYLObjectViewer {
public:
    // Offers the viewer interface first and hands other ids to the base class, so the one object
    // serves both as a QWidget and as a counted interface.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewer>(this, iid, out) || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }
    // Only the id is kept and the argument is ignored; tests compare `shown` with the object id
    // written as text.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&) override { shown = objectId; }
    void ClearObject(bool) override { shown.clear(); }
    // Reads the answer at the moment of the query, so a test can change `closeAnswer` on a viewer
    // that is already showing and get another outcome at the next close.
    void CloseQuery(TCloseAction& action) override { action = closeAnswer; }
    QWidget* GetControl() override { return this; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override { return browser; }
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& b) override { browser = b; }
    // Goes straight to the stored browser without a null check, so SetBrowser must have been
    // called before a test browses.
    bool BrowseNext() override { return browser->Next(false); }
    bool BrowsePrevious() override { return browser->Previous(false); }

    QString shown;
    TCloseAction closeAnswer = caFree;
    zyl::Ref<IZYLObjectViewerBrowser> browser;
};

// Chooses the popup item with the given path of texts ("&Sorter|&Navn").
class PopupChooser {
public:
    // Takes over the program's popup function, so that ShowPopup returns after the choice instead
    // of waiting for a user. With "&Sorter|&Navn" the first step finds &Sorter and descends into
    // its submenu, and the last step triggers &Navn there. The installed function captures `this`,
    // so the chooser must stay in place for as long as it is installed.
    explicit PopupChooser(QString path) : path_(std::move(path)) {
        previous_ = platform::setPopupFunction([this](QMenu* menu, const QPoint&) {
            QMenu* current = menu;
            const QStringList steps = path_.split(u'|');
            for (int i = 0; i < steps.size(); ++i)
                for (QAction* action : current->actions())
                    if (action->text() == steps.at(i)) {
                        if (i + 1 < steps.size())
                            current = action->menu();
                        else
                            action->trigger();
                        // The inner loop still runs over the actions of the menu just left, so it
                        // has to stop once a step has matched.
                        break;
                    }
        });
    }
    // Puts back the function found at construction. Choosers that overlap must therefore end in
    // reverse order; the tests keep each in its own braces so that one is gone before the next is
    // made.
    ~PopupChooser() { platform::setPopupFunction(previous_); }

private:
    QString path_;
    platform::PopupFunction previous_;
};

// Finds an action by the same kind of path as PopupChooser, but without triggering it. The first
// action whose text matches the first step decides, with no search further on, and each step
// except the last must name an action with a submenu. Null means that no text matched at some
// level.
QAction* actionNamed(QMenu* menu, const QString& path) {
    const QStringList steps = path.split(u'|');
    for (QAction* action : menu->actions())
        if (action->text() == steps.first())
            return steps.size() == 1 ? action : actionNamed(action->menu(), steps.mid(1).join(u'|'));
    return nullptr;
}

class DBListWindow : public ::testing::Test {
protected:
    // The viewer factory is set before any window can open, and the two lists go into a directory
    // made for this test. The commit makes them visible to other sessions, which the observer's
    // checks depend on.
    void SetUp() override {
        session = testsupport::connectedSession();
        controllers = std::make_unique<listtest::MetaControllerOnSession>(session.get(), 1);
        auto* gui = static_cast<TZYLStandardGUIController*>(controllers->controller->GUIController());
        // Stands in for the real viewers. The object name is the table's name, which viewerNamed
        // searches for, and `closeAnswer` is copied here, so a test that wants another answer from
        // the start must set it before the viewer is made.
        gui->OnCreateViewer = [this](TZylMetaData_Table* table, TObjectViewerState, zyl::Ref<IZYLObjectViewer>& viewer) {
            auto* made = new RecordingObjectViewer;
            made->setObjectName(table->Name());
            made->closeAnswer = closeAnswer;
            viewers << made;
            viewer = zyl::Ref<IZYLObjectViewer>(made);
        };
        pakke = std::make_unique<TZylListerPakke>(session.get());
        directory = pakke->katalog_ny(testsupport::uniqueName("test"), kWorkDirectory);
        mixed = pakke->liste_ny(directory, 0, QStringLiteral("Blanding"));
        target = pakke->liste_ny(directory, 0, QStringLiteral("Mål"));
        // Two articles, four slips and one source make seven objects. The row counts of 7 and the
        // sort orders 0 to 6 in the tests below rest on this number.
        pakke->liste_sett_inn(mixed, kArticleTable, {2, 1});
        pakke->liste_sett_inn(mixed, kSlipTable, {2, 3, 4, 5});
        pakke->liste_sett_inn(mixed, kSourceTable, {1});
        session->commit();
    }
    // The windows go first, since they use the controller and the session. A window that a test
    // has already closed or deleted left a null QPointer, and deleting null does nothing.
    void TearDown() override {
        for (QPointer<TZylDBListViewForm>& form : forms)
            delete form.data();
        if (pakke) {
            // Ends whatever transaction the test left behind, perhaps a failed one, so that the
            // directory can be removed and the removal committed.
            session->rollback();
            pakke->katalog_slett(directory);
            session->commit();
        }
        controllers.reset();
    }

    // Loads a list by its id on the fixture's session. The Ref takes the new list before Load
    // runs, so it has an owner from the start.
    zyl::Ref<IZylDBList> list(int id) {
        auto* made = new TZylDBList(session.get(), controllers->controller);
        zyl::Ref<IZylDBList> ref(made);
        made->Load(id);
        return ref;
    }
    // Opens a window on the list and gives it a fixed size, so that the icon places used in the
    // tests fall in an area of known extent. The window is noted for TearDown. Tests that paint or
    // drag call the form's own show() as well.
    TZylDBListViewForm* show(int listId) {
        TZylDBListViewForm* form = ShowDBListWindow(controllers->controller, session.get(), list(listId));
        form->resize(700, 600);
        forms << form;
        return form;
    }
    // Both ids are needed to name an object, because object ids repeat across tables: the mixed
    // list holds an article 2 and a slip 2. Gives null when the window has no such object.
    static TZylDBListObject* objectOf(TZylDBListViewForm* form, int tableId, int objectId) {
        for (TZylDBListObject* object : form->Objects())
            if (object->TableId() == tableId && object->ObjectId() == objectId)
                return object;
        return nullptr;
    }
    // Reads one column from the top row down. Column 0 is the caption and column k is texts[k -
    // 1], so the sort order in column 2 comes from texts[1]. A row with too few texts gives an
    // empty string, which keeps the result one entry per row.
    static QStringList column(TZylDBListViewForm* form, int k) {
        QStringList texts;
        for (int row = 0; row < form->ListView()->count(); ++row) {
            const platform::ListViewItem& item = form->ListView()->item(row);
            texts << (k == 0 ? item.caption : item.texts.value(k - 1));
        }
        return texts;
    }
    // Skips viewers that have been deleted since they were noted, and returns the first living one
    // made for the named table.
    RecordingObjectViewer* viewerNamed(const QString& name) {
        for (QPointer<RecordingObjectViewer>& viewer : viewers)
            if (viewer && viewer->objectName() == name)
                return viewer;
        return nullptr;
    }

    std::unique_ptr<platform::Session> session;
    listtest::Observer observer;
    std::unique_ptr<listtest::MetaControllerOnSession> controllers;
    std::unique_ptr<TZylListerPakke> pakke;
    // QPointers, because a window may delete itself after closing; the entry then turns null
    // instead of dangling.
    QList<QPointer<TZylDBListViewForm>> forms;
    QList<QPointer<RecordingObjectViewer>> viewers;
    // Read only when a viewer is made; later changes here do not reach existing viewers.
    TCloseAction closeAnswer = caFree;
    int directory = 0;
    int mixed = 0;
    int target = 0;
};

TEST_F(DBListWindow, ShowsEachTablesRowsAndTheChosenObjectBelow) {
    TZylDBListViewForm* form = show(23);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Blanda"));
    EXPECT_EQ(form->ListView()->viewStyle(), platform::ListViewStyle::Details);
    const QList<platform::ListViewColumn>& columns = form->ListView()->columns();
    ASSERT_GT(columns.size(), 3);
    EXPECT_EQ(columns.at(0).caption, QStringLiteral("Navn"));
    EXPECT_EQ(columns.at(0).width, 150);
    EXPECT_EQ(columns.at(1).caption, QStringLiteral("Type"));
    EXPECT_EQ(columns.at(1).width, 80);
    EXPECT_EQ(columns.at(2).caption, QStringLiteral("Sortering"));
    EXPECT_EQ(columns.at(2).width, 40);
    // After the three shared columns, what stands in a column depends on the row's table, so no
    // single caption would fit and it stays blank.
    for (int i = 3; i < columns.size(); ++i)
        EXPECT_TRUE(columns.at(i).caption.isEmpty());

    ASSERT_EQ(form->ListView()->count(), 8);
    const zyl::Ref<IZYLMetaData> metaData = controllers->controller->MetaData();
    const struct {
        int table, id;
        QString order;
    } rows[] = {{kArticleTable, 1, "1"}, {kArticleTable, 2, "-1"}, {kSlipTable, 1, "0"},
                {kSlipTable, 5, "-1"},   {kSourceTable, 1, "-1"}};
    // Each object is looked up by its ids and then by its row, so the check does not depend on the
    // order in which the window lists the tables.
    for (const auto& r : rows) {
        TZylDBListObject* object = objectOf(form, r.table, r.id);
        ASSERT_TRUE(object) << r.table << " " << r.id;
        const platform::ListViewItem& item = form->ListView()->item(form->ListView()->rowOf(object));
        EXPECT_EQ(item.texts.value(0), metaData->FindTableByID(r.table)->DisplayName());
        EXPECT_EQ(item.texts.value(1), r.order);
        EXPECT_EQ(object->ListId(), 23);
    }
    // Each table's own columns: the article's headword, the source's title.
    EXPECT_EQ(form->ListView()->item(form->ListView()->rowOf(objectOf(form, kSourceTable, 1))).caption,
              QStringLiteral("1"));
    EXPECT_TRUE(column(form, 2).contains(QStringLiteral("bok")) || column(form, 3).contains(QStringLiteral("bok")));

    // The stored places hold in the icon styles.
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    EXPECT_EQ(form->ListView()->itemPosition(objectOf(form, kArticleTable, 1)), QPoint(200, 10));
    EXPECT_EQ(form->ListView()->itemPosition(objectOf(form, kSlipTable, 1)), QPoint(10, 120));
    form->SetViewStyle(platform::ListViewStyle::Details);

    // A double-click shows the object below; the viewer reads on a session of its own.
    TZylDBListObject* source = objectOf(form, kSourceTable, 1);
    form->ListView()->selectItem(source, true);
    form->ShowSelected();
    RecordingObjectViewer* viewer = viewerNamed(QStringLiteral("KJELDE"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->shown, QStringLiteral("1"));
    const zyl::Ref<IZylDBServices> own = viewer->browser->GetDBServices();
    ASSERT_TRUE(own);
    // PostgreSQL gives every connection its own backend, so two different process ids show that
    // the viewer's services run on another connection than the fixture's session.
    EXPECT_NE(own->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1),
              session->execute(QStringLiteral("select pg_backend_pid()")).value(0, 0).toInt());

    // Next in the details goes to the row below.
    void* below = form->ListView()->itemBelow(source);
    ASSERT_TRUE(below);
    EXPECT_TRUE(viewer->BrowseNext());
    EXPECT_EQ(form->ListView()->focusedData(), below);
    TZylDBListObject* next = TZylDBListViewForm::ObjectOf(below);
    // The row below may belong to another table, and thus to another viewer than the one used so
    // far, so the viewer is looked up by the new object's table.
    const zyl::Ref<IZYLObjectViewer> shownViewer = form->Viewer()->ViewerOfTableId(next->TableId());
    ASSERT_TRUE(shownViewer);
    EXPECT_EQ(dynamic_cast<RecordingObjectViewer*>(shownViewer.get())->shown, QString::number(next->ObjectId()));

    // In the icon styles by place: top first, then left.
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    // Without a focused item Next has no starting point and begins with the first object by place;
    // the second call then moves on to the next one.
    form->ListView()->setFocusedData(nullptr);
    EXPECT_TRUE(form->Browser()->Next(false));
    EXPECT_EQ(form->ListView()->focusedData(), form->ObjectsByPlace().first());
    EXPECT_TRUE(form->Browser()->Next(false));
    EXPECT_EQ(form->ListView()->focusedData(), form->ObjectsByPlace().at(1));
}

// One window goes through all the cases, so each case sets everything the popup's state depends
// on: style, selection and the two thumbnail settings. The thumbnail menu shows the difference
// between hidden and disabled: in the details it is visible but disabled, and with displayMenu off
// it is not there at all.
TEST_F(DBListWindow, PopupStatesFollowSelectionStyleAndSettings) {
    TZylDBListViewForm* form = show(mixed);
    QMenu* menu = form->PopupMenu();
    const struct {
        const char* name;
        bool select;
        platform::ListViewStyle style;
        bool displayMenu;
        bool quick;
        QStringList visible, hidden, enabled, disabled, checked;
    } cases[] = {
        {"details, nothing selected", false, platform::ListViewStyle::Details, true, true,
         {"&Vis", "&Sorter", "&Rydd opp", "&Generer sorteringsorden", "&Lagre organisering", "&Minityrer"},
         {"&Slett"}, {}, {"&Minityrer", "&Rydd opp", "&Sorter|&Autosorter"}, {"&Vis|&Detaljer"}},
        {"large icons, selection", true, platform::ListViewStyle::LargeIcons, true, false,
         {"&Slett", "&Minityrer"}, {"&Vis", "&Sorter", "&Rydd opp", "&Lagre organisering"},
         {"&Minityrer", "&Minityrer|&Filter"}, {}, {"&Vis|S&tore ikon/Miniatyrer", "&Minityrer|&Filter|&Triangle"}},
        {"small icons, no menu", false, platform::ListViewStyle::SmallIcons, false, true,
         {"&Rydd opp"}, {"&Minityrer"}, {"&Rydd opp", "&Sorter|&Autosorter"}, {}, {"&Vis|S&må ikon"}},
    };
    // No action has this text, so nothing is triggered, but the chooser still keeps a real menu
    // from opening and waiting. The states are read from the menu after ShowPopup has returned.
    PopupChooser none(QStringLiteral("-"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetViewStyle(c.style);
        form->ListView()->clearSelection();
        if (c.select)
            form->ListView()->selectItem(form->ListView()->item(0).data, true);
        form->ThumbProperties()->SetDisplayMenu(c.displayMenu);
        form->ThumbProperties()->SetQuickStretch(c.quick);
        form->ShowPopup({});
        // A missing action ends only the current group of paths, since the assertion returns from
        // the lambda and not from the test; the remaining groups are still checked.
        const auto check = [&](const QStringList& paths, auto test) {
            for (const QString& path : paths) {
                QAction* action = actionNamed(menu, path);
                ASSERT_TRUE(action) << path.toStdString();
                EXPECT_TRUE(test(action)) << path.toStdString();
            }
        };
        check(c.visible, [](QAction* a) { return a->isVisible(); });
        check(c.hidden, [](QAction* a) { return !a->isVisible(); });
        check(c.enabled, [](QAction* a) { return a->isEnabled(); });
        check(c.disabled, [](QAction* a) { return !a->isEnabled(); });
        check(c.checked, [](QAction* a) { return a->isChecked(); });
    }
}

TEST_F(DBListWindow, SortOrderAndPlacesAreSavedWithTheList) {
    TZylDBListViewForm* form = show(mixed);
    {
        // The braces end this chooser, and so restore the popup function, before the next one is
        // installed.
        PopupChooser choose(QStringLiteral("&Sorter|&Navn"));
        form->ShowPopup({});
    }
    const QStringList names = column(form, 0);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    });
    {
        PopupChooser choose(QStringLiteral("&Generer sorteringsorden"));
        form->ShowPopup({});
    }
    // Generating numbers the rows as they stand, from 0 at the top, so after sorting by name the
    // seven rows read 0 to 6 downwards.
    EXPECT_EQ(column(form, 2), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    {
        PopupChooser choose(QStringLiteral("&Lagre organisering"));
        form->ShowPopup({});
    }
    const QString stored = QStringLiteral("select sortering from zyl_metadata.lister__listedata where liste_id = %1 "
                                          "order by sortering").arg(mixed);
    // The observer reads in a session of its own, so it sees the numbers only because saving has
    // also committed them.
    EXPECT_EQ(observer.seen(stored), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    // The first by name holds 0.
    TZylDBListObject* first = TZylDBListViewForm::ObjectOf(form->ListView()->item(0).data);
    EXPECT_EQ(observer.seen(QStringLiteral("select sortering from zyl_metadata.lister__listedata where liste_id = %1 "
                                           "and tabell_id = %2 and objekt_id = %3")
                                .arg(mixed).arg(first->TableId()).arg(first->ObjectId())),
              QStringList{"0"});

    // Two icons placed elsewhere; a second session reads their places.
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    form->show();
    TZylDBListObject* slip = objectOf(form, kSlipTable, 3);
    TZylDBListObject* article = objectOf(form, kArticleTable, 2);
    form->ListView()->setItemPosition(slip, QPoint(300, 220));
    form->ListView()->setItemPosition(article, QPoint(40, 330));
    form->SaveArrangement();
    // Joins both coordinates to one text, so that a single comparison such as "300,220" also
    // catches x and y being exchanged.
    const QString places = QStringLiteral("select xpos || ',' || ypos from zyl_metadata.lister__listedata "
                                          "where liste_id = %1 and tabell_id = %2 and objekt_id = %3");
    EXPECT_EQ(observer.seen(places.arg(mixed).arg(kSlipTable).arg(3)), QStringList{"300,220"});
    EXPECT_EQ(observer.seen(places.arg(mixed).arg(kArticleTable).arg(2)), QStringList{"40,330"});
}

TEST_F(DBListWindow, QueryListsKeepNoArrangementAndTakeNoDrops) {
    testsupport::MessageRecorder messages;
    TZylDBListViewForm* sql = show(21);
    ASSERT_GT(sql->ListView()->count(), 0);
    sql->SaveArrangement();
    // Exactly one message: opening the window on this list gave none, and the refused saving gave
    // one.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Kan ikkje lagre ordning for denne listetypen")});

    TZylDBListViewForm* articles = show(20);
    TZylDBListViewForm* source = show(mixed);
    // Builds a drag as if from the source window, with all its objects of one table. Handing over
    // the source's list view and list id lets a target tell its own items from the same list's
    // objects in another window.
    const auto dragOf = [&](int tableId) {
        auto* drag = new TZylDBListViewItemsDragObject(source->ListView(), mixed);
        for (TZylDBListObject* object : source->Objects())
            if (object->TableId() == tableId)
                drag->AddItem(source->ListView()->handleOf(object));
        return drag;
    };
    // A second window on the same list as the source. The list id is equal and only the list view
    // differs, which is what separates the refusal here from the move that the source window
    // allows.
    TZylDBListViewForm* sameList = show(mixed);
    // One drag object lives at a time: a new one frees the one before.
    TZylDBListViewItemsDragObject* drag = dragOf(kArticleTable);
    EXPECT_FALSE(sql->AcceptsDrag(drag));
    EXPECT_TRUE(articles->AcceptsDrag(drag));
    drag = dragOf(kSlipTable);
    EXPECT_FALSE(articles->AcceptsDrag(drag));
    // Its own list's objects from another window are refused; its own items move.
    EXPECT_FALSE(sameList->AcceptsDrag(drag));
    EXPECT_TRUE(source->AcceptsDrag(drag));
    // No drop has taken place and no later drag replaces this one, so the test frees it itself.
    delete drag;
}

TEST_F(DBListWindow, ThumbnailsComeAfterTheIconsAndFollowTheSize) {
    pakke->liste_sett_inn(mixed, kSlipTable, {1}); // its 640 x 480 facsimile
    session->commit();
    TZylDBListViewForm* form = show(mixed);
    form->show();
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    TZylThumbnailMaker* maker = form->ThumbnailMaker();
    // Looks the object up anew at each use, so no pointer is kept across the changes of style and
    // size below.
    const auto slip = [&](int id) { return objectOf(form, kSlipTable, id); };
    // Drawing asks for the pictures; none is made on the paint path.
    form->ListView()->iconView()->viewport()->grab();
    EXPECT_TRUE(maker->Thumbnail(slip(2)->ThumbKey()).isNull());
    // Painting is what asks for pictures, so each poll paints again. PendingCount alone could be 0
    // before anything was asked for; the NeedsRequest checks rule that out. Slip 4 is among them
    // although it fails, so a failure too must count as answered and not be asked for at every
    // paint.
    const auto settled = [&] {
        form->ListView()->iconView()->viewport()->grab();
        return maker->PendingCount() == 0 && !maker->NeedsRequest(slip(1)->ThumbKey()) &&
               !maker->NeedsRequest(slip(2)->ThumbKey()) && !maker->NeedsRequest(slip(4)->ThumbKey());
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, testsupport::kPatienceMs));
    // The expected sizes fit the picture to the box first and then take 4 off each side length for
    // the canvas: 640 x 480 in 64 x 64 becomes 64 x 48 and then 60 x 44. The upright slip 2 gives
    // the same numbers turned round.
    EXPECT_EQ(maker->Thumbnail(slip(1)->ThumbKey()).size(), QSize(60, 44));
    EXPECT_EQ(maker->Thumbnail(slip(2)->ThumbKey()).size(), QSize(44, 60));
    EXPECT_EQ(maker->Thumbnail(slip(3)->ThumbKey()).size(), QSize(12, 8));
    for (int id : {4, 5})
        EXPECT_TRUE(maker->Failed(slip(id)->ThumbKey())) << id;
    EXPECT_TRUE(maker->Failed(objectOf(form, kArticleTable, 1)->ThumbKey()));
    // A failed object shows its table icon.
    EXPECT_EQ(slip(4)->GetThumbnail().size(), QSize(16, 16));

    // Slip 2 on its silver 64 x 64 tile: the tile's corner, and the grey picture inside.
    {
        platform::ListView* view = form->ListView();
        QWidget* viewport = view->iconView()->viewport();
        const QImage shown = viewport->grab().toImage();
        // The icon's rectangle is in the list view's coordinates while the image shows only the
        // viewport, so the corner is mapped over; the size is the same in both.
        const QRect icon(viewport->mapFrom(view, view->iconRect(slip(2)).topLeft()), view->iconRect(slip(2)).size());
        EXPECT_EQ(icon.size(), QSize(64, 64));
        const qreal ratio = shown.devicePixelRatio();
        // The grabbed image counts in device pixels. At a ratio of 2 the widget point (10, 10) is
        // read at (20, 20).
        const auto pixel = [&](QPoint p) { return QColor(shown.pixel((QPointF(p) * ratio).toPoint())); };
        // The 44 x 60 picture centred in the 64 x 64 tile leaves 10 pixels free on the left, so
        // this point lies on the bare tile and the centre, read below, lies inside the picture.
        EXPECT_EQ(pixel(icon.topLeft() + QPoint(4, 4)), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(pixel(icon.topLeft() + QPoint(1, 1)), QColor(Qt::white));
        EXPECT_LE(std::abs(pixel(icon.center()).red() - 100), 3);
    }

    {
        // The size dialog with 128 by 128 makes the thumbnails again.
        auto* timer = new QTimer(form);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // Stopped before the dialog is filled in, so the answer is given only once.
            timer->stop();
            // Every line edit gets the same number, so width and height need not be told apart.
            for (auto* edit : modal->findChildren<QLineEdit*>())
                edit->setText(QStringLiteral("128"));
            for (auto* button : modal->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&OK"))
                    button->click();
        });
        timer->start(5);
        PopupChooser choose(QStringLiteral("&Minityrer|&Størrelse..."));
        form->ShowPopup({});
    }
    EXPECT_EQ(form->ThumbProperties()->MaxWidth(), 128);
    EXPECT_EQ(form->ListView()->iconBoxSize(), QSize(128, 128));
    // The new size makes the old thumbnails invalid, so the same wait serves again. In the larger
    // box 640 x 480 becomes 128 x 96 and, less the canvas, 124 x 92.
    ASSERT_TRUE(QTest::qWaitFor(settled, testsupport::kPatienceMs));
    EXPECT_EQ(maker->Thumbnail(slip(1)->ThumbKey()).size(), QSize(124, 92));
    EXPECT_EQ(maker->Thumbnail(slip(2)->ThumbKey()).size(), QSize(92, 124));

    // Closing while thumbnails are on their way: late results go nowhere.
    form->RefreshThumbnails();
    form->ListView()->iconView()->viewport()->grab();
    // Waits only until the pictures are read, not until the thumbnails are made, so that the
    // window can close while the maker still has work in hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PicturesWanted() == 0; }, testsupport::kPatienceMs));
    QPointer<TZylDBListViewForm> closing(form);
    form->close();
    // Closing does not delete the window at once; the QPointer turns null when the event loop has
    // done so. Results arriving in the meantime must not disturb it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, testsupport::kPatienceMs));
}

TEST_F(DBListWindow, ShiftMovesBetweenWindowsOnlyWhenTheTargetTookEverything) {
    struct Case {
        const char* name;
        bool shift;
        bool readOnlyTarget;
        QStringList targetHolds, sourceKeeps;
    };
    const Case cases[] = {
        {"copy", false, false, {"2", "3", "4", "5"}, {"2", "3", "4", "5"}},
        {"move", true, false, {"2", "3", "4", "5"}, {}},
        {"move onto a list it may not write", true, true, {}, {"2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A round with a move has taken the slips out of the source, so every round puts them back
        // and empties the target. In the first round they are already there from SetUp, and
        // inserting them again must do no harm.
        pakke->liste_sett_inn(mixed, kSlipTable, {2, 3, 4, 5});
        for (int id : {2, 3, 4, 5})
            pakke->liste_ta_ut(target, kSlipTable, id);
        session->commit();
        testsupport::MessageRecorder messages;
        TZylDBListViewForm* from = show(mixed);
        TZylDBListViewForm* to = show(c.readOnlyTarget ? 26 : target);
        from->show();
        to->show();
        // Starts from an empty selection and adds the slips one by one, so that the article and
        // source rows stay out of the drag.
        from->ListView()->clearSelection();
        for (TZylDBListObject* object : from->Objects())
            if (object->TableId() == kSlipTable)
                from->ListView()->selectItem(object, false);
        // Answers for the keyboard from the start of the drag through the drop, so Shift has the
        // same state whenever the window asks. The earlier source is put back right after the
        // drop.
        const auto previous = platform::setKeyboardModifiersSource(
            [&c] { return c.shift ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::KeyboardModifiers(); });
        from->StartDrag(from->ListView()->iconRect(from->ListView()->selectedInOrder().first()).center());
        platform::DragEngine& engine = platform::DragEngine::instance();
        ASSERT_TRUE(engine.isDragging());
        // A list of zyltest that demo only reads accepts the drag, but the addition fails.
        engine.moveTo(to->ListView(), QPoint(10, 10));
        engine.drop();
        platform::setKeyboardModifiersSource(previous);
        // Table 108 must be the same number as kSlipTable, with which the slips were put in.
        const QString slips = QStringLiteral("select objekt_id from zyl_metadata.lister__listedata "
                                             "where liste_id = %1 and tabell_id = 108 order by 1");
        // The read-only case has no use for the fixture's target list; there the sign of the
        // failed addition is the single message. In all cases the source is read afterwards, since
        // losing objects that the target never took is the outcome to rule out.
        if (!c.readOnlyTarget)
            EXPECT_EQ(observer.seen(slips.arg(target)), c.targetHolds);
        else
            EXPECT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(observer.seen(slips.arg(mixed)), c.sourceKeeps);
        // Deleted in each round so that the next one opens windows that read the lists afresh.
        // TearDown meets null pointers for these.
        delete from;
        delete to;
    }
}

TEST_F(DBListWindow, ClosingAsksTheViewersAndRemovingTakesObjectsOut) {
    // Must come before ShowSelected, because the viewer copies the answer when it is made.
    closeAnswer = caNone;
    TZylDBListViewForm* form = show(mixed);
    form->show();
    form->ListView()->selectItem(objectOf(form, kArticleTable, 1), true);
    form->ShowSelected();
    // A viewer that answers caNone holds the whole window back: close() returns false and the
    // window stays up with its objects.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());

    // Passing true replaces the selection and false adds to it. The article selected earlier
    // therefore drops out, and only slips 2 and 3 are removed, which leaves 5 of 7.
    form->ListView()->selectItem(objectOf(form, kSlipTable, 2), true);
    form->ListView()->selectItem(objectOf(form, kSlipTable, 3), false);
    {
        PopupChooser choose(QStringLiteral("&Slett"));
        form->ShowPopup({});
    }
    EXPECT_EQ(form->ListView()->count(), 5);
    EXPECT_EQ(observer.seen(QStringLiteral("select objekt_id from zyl_metadata.lister__listedata where liste_id = %1 "
                                           "and tabell_id = 108 order by 1").arg(mixed)),
              (QStringList{"4", "5"}));

    // The answer is changed on the viewer itself, since the fixture's value was copied when the
    // viewer was made.
    viewerNamed(QStringLiteral("ARTIKKEL"))->closeAnswer = caFree;
    QPointer<TZylDBListViewForm> gone(form);
    EXPECT_TRUE(form->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, testsupport::kPatienceMs));
}

// Needs no database: the rows are built by hand and given straight to the compare function. Column
// 0 compares captions, column 2 compares the order numbers, and the other columns compare
// texts[column - 1].
TEST(DBListWindowCompare, NorwegianOrderByColumn) {
    const auto item = [](const QString& caption, const QStringList& texts) {
        platform::ListViewItem made;
        made.caption = caption;
        made.texts = texts;
        return made;
    };
    const struct {
        const char* name;
        QString a;
        QStringList aTexts;
        // The order is passed beside the texts because comparing the texts would go wrong: as text
        // "10" comes before "9", as numbers it comes after.
        int aOrder;
        QString b;
        QStringList bTexts;
        int bOrder;
        int column;
        // Only the sign of the result is fixed, not its size. Thus a row with two texts reads as
        // empty in column 3 and comes before "a", which gives -1.
        int sign;
    } cases[] = {
        {"caption", "bok", {}, 0, "lese", {}, 0, 0, -1},
        {"z before æ", "zebra", {}, 0, "ære", {}, 0, 0, -1},
        {"æ before ø", "ære", {}, 0, "øy", {}, 0, 0, -1},
        {"ø before å", "øy", {}, 0, "åker", {}, 0, 0, -1},
        {"case ignored", "Bok", {}, 0, "bok", {}, 0, 0, 0},
        {"type column", "x", {"SETEL", ""}, 0, "x", {"ARTIKKEL", ""}, 0, 1, 1},
        {"sort order as numbers", "x", {"", "10"}, 10, "x", {"", "9"}, 9, 2, 1},
        {"later column", "x", {"", "", "b"}, 0, "x", {"", "", "a"}, 0, 3, 1},
        {"missing column is empty", "x", {"", ""}, 0, "x", {"", "", "a"}, 0, 3, -1},
    };
    for (const auto& c : cases) {
        const int result = ZylDBListCompare(item(c.a, c.aTexts), c.aOrder, item(c.b, c.bTexts), c.bOrder, c.column);
        // Reduces any result to -1, 0 or 1; a result of 5, for example, becomes 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name;
        // Descending is the mirror.
        const int back = ZylDBListCompare(item(c.b, c.bTexts), c.bOrder, item(c.a, c.aTexts), c.aOrder, c.column);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.name;
    }
}

TEST_F(DBListWindow, DescendingByTheSameHeaderAndTheSortMenuInEveryStyle) {
    TZylDBListViewForm* form = show(mixed);
    form->ColumnClicked(1);
    const QStringList ascending = column(form, 2);
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    }));
    // A second click on the same header turns the order round, so reading the rows backwards must
    // give the order after the first click.
    form->ColumnClicked(1);
    QStringList descending = column(form, 2);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);

    // In the icon styles the generated order runs by rows from the top left.
    form->show();
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    form->GenerateSortOrder();
    QList<int> orders;
    // ObjectsByPlace goes from the top down and from left to right within a height, so reading the
    // numbers in that sequence must give 0 to 6 without a gap.
    for (TZylDBListObject* object : form->ObjectsByPlace())
        orders << object->SortOrder();
    EXPECT_EQ(orders, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(DBListWindow, DragsInsideTheWindowKeepTheOffsetAndTakeTheFirstSelectedWithoutFocus) {
    TZylDBListViewForm* form = show(mixed);
    form->show();
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    platform::ListView* view = form->ListView();
    TZylDBListObject* a = objectOf(form, kSlipTable, 2);
    TZylDBListObject* b = objectOf(form, kSlipTable, 3);
    view->setItemPosition(a, QPoint(20, 200));
    view->setItemPosition(b, QPoint(120, 210));
    view->clearSelection();
    view->selectItem(a, false);
    view->selectItem(b, false);
    // With no focused item the drag has to take its reference from the selection, and the first
    // one selected is `a`.
    view->setFocusedData(nullptr);
    const QPoint grab = view->iconRect(a).center();
    form->StartDrag(grab);
    TZylDBListViewItemsDragObject* drag = form->CurrentDrag();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->ReferenceItem.data(), static_cast<void*>(a));
    EXPECT_EQ(drag->GetItemCount(), 2);
    EXPECT_FALSE(drag->GetDragImages().isNull());
    platform::DragEngine& engine = platform::DragEngine::instance();
    // The pointer moves by (50, 30) from where it took hold, and both icons must move by just
    // that: (20, 200) goes to (70, 230) and (120, 210) to (170, 240). The point of the icon that
    // was grabbed must not show in the result.
    engine.moveTo(view, grab + QPoint(50, 30));
    ASSERT_TRUE(engine.isAccepted());
    engine.drop();
    EXPECT_EQ(view->itemPosition(a), QPoint(70, 230));
    EXPECT_EQ(view->itemPosition(b), QPoint(170, 240));
    // Nothing left the list.
    EXPECT_EQ(view->count(), 7);
}

TEST_F(DBListWindow, SaveAndOpenGoThroughTheListDialogs) {
    testsupport::MessageRecorder messages;
    TZylDBListViewForm* form = show(mixed);
    // Prepares the answer to a dialog that is not open yet. The actions open their dialogs modally
    // and do not return before these close, so this must be called ahead of the trigger. The timer
    // belongs to the dialog and acts once, when a modal window has appeared.
    const auto chooseInNextDialog = [this](TZylDBListOpenDialog* dialog, const QString& name) {
        QTimer* timer = new QTimer(dialog);
        // The name is captured by value because the timer fires after this function has returned.
        QObject::connect(timer, &QTimer::timeout, [this, timer, dialog, name] {
            if (!QApplication::activeModalWidget())
                return;
            timer->stop();
            dialog->SetDirId(directory);
            // "Alle lister" shows the multi-table lists too.
            dialog->TypeBox()->setCurrentIndex(0);
            // Setting the index from code does not make a QComboBox emit activated, so the signal
            // that a user's choice would give is sent by hand.
            emit dialog->TypeBox()->activated(0);
            for (int row = 0; row < dialog->Contents()->count(); ++row)
                if (dialog->Contents()->item(row).caption == name) {
                    dialog->OpenItem(dialog->Contents()->item(row).data);
                    // Opening the item may end the dialog, so the loop does not go on through its
                    // contents.
                    break;
                }
            // A dialog that refused to close would hold the test.
            if (QWidget* still = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the dialog stayed open";
                // Closed from the event loop, after this handler has returned. The failure is then
                // reported and the test goes on instead of hanging in the modal dialog.
                QTimer::singleShot(0, still, &QWidget::close);
            }
        });
        timer->start(5);
    };
    chooseInNextDialog(form->SaveDialog(), QStringLiteral("Mål"));
    form->SaveAction()->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Skal lagre i Mål")});

    // The target list has been empty so far; with one source in it, the count of 1 after opening
    // tells it from the seven objects shown before.
    pakke->liste_sett_inn(target, kSourceTable, {1});
    session->commit();
    chooseInNextDialog(form->OpenDialog(), QStringLiteral("Mål"));
    // The open window takes over the chosen list: title and rows are replaced in the same form.
    form->OpenAction()->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Mål"));
    ASSERT_EQ(form->ListView()->count(), 1);
    EXPECT_EQ(form->Objects().first()->TableId(), kSourceTable);
}

TEST_F(DBListWindow, ObjectsOfOneTableFromElsewhereAreAddedToAMultiTableList) {
    pakke->liste_sett_inn(target, kSourceTable, {1});
    session->commit();
    TZylDBListViewForm* form = show(target);
    ASSERT_EQ(form->ListView()->count(), 1);
    TZylMetaData_Table* articles = controllers->controller->MetaData()->FindTableByID(kArticleTable);
    // A plain widget as the drag's source, so the objects come from no list window and carry only
    // their table and ids.
    QWidget elsewhere;
    auto* drag = new TZylTableObjectsDragObject(&elsewhere, articles);
    drag->GetObjectIDs()->add(QStringLiteral("1"));
    drag->GetObjectIDs()->add(QStringLiteral("2"));
    ASSERT_TRUE(form->AcceptsDrag(drag));
    // Called directly and not through the drag engine, so the drag is still the test's to delete.
    // The one source and the two articles make 3, in the window and in the stored list.
    form->Drop(drag, QPoint(5, 5));
    delete drag;
    EXPECT_EQ(form->ListView()->count(), 3);
    EXPECT_TRUE(objectOf(form, kArticleTable, 2));
    EXPECT_EQ(observer.seen(QStringLiteral("select count(*) from zyl_metadata.lister__listedata where liste_id = %1")
                                .arg(target)),
              QStringList{"3"});
}

TEST_F(DBListWindow, RemovingFromAListThatCannotBeWrittenShowsTheServersText) {
    // A list of zyltest that demo may read but not change, as list 26.
    const auto owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    TZylListerPakke ownerPakke(owner.get());
    const int listId = ownerPakke.liste_ny(2, 0, QStringLiteral("Berre lesing"));
    ownerPakke.liste_gruppe(listId, 2);
    ownerPakke.liste_modus(listId, 4);
    ownerPakke.liste_sett_inn(listId, kArticleTable, {1, 2});
    owner->commit();
    // The list lies outside the fixture's directory, so TearDown would not remove it. The guard is
    // declared after the session and the package it uses and therefore runs before they are
    // destroyed, also when an assertion ends the test early.
    const auto cleanUp = qScopeGuard([&] {
        owner->rollback();
        ownerPakke.liste_slett(listId);
        owner->commit();
    });
    testsupport::MessageRecorder messages;
    TZylDBListViewForm* form = show(listId);
    ASSERT_EQ(form->ListView()->count(), 2);
    for (TZylDBListObject* object : form->Objects())
        form->ListView()->selectItem(object, false);
    {
        PopupChooser choose(QStringLiteral("&Slett"));
        form->ShowPopup({});
    }
    // The first removal fails and stops the rest: both stay, in the window and the list.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_FALSE(messages.texts().first().isEmpty());
    EXPECT_EQ(form->ListView()->count(), 2);
    EXPECT_EQ(observer.seen(QStringLiteral("select count(*) from zyl_metadata.lister__listedata where liste_id = %1")
                                .arg(listId)),
              QStringList{"2"});
}

// The program's trace client goes to a trace window of the test's own.
class DBListWindowTrace : public DBListWindow {
protected:
    // Members are built before SetUp runs, so the trace already goes to the test's server when the
    // window opens. The server is declared first because the redirection refers to it, and it is
    // destroyed last for the same reason.
    testsupport::RecordingServer server{2};
    testsupport::ProgramTraceTo traced{server};
};

TEST_F(DBListWindowTrace, AMultiTableListTracesItsTableZero) {
    ASSERT_TRUE(L1DebugWindow().Active());
    TZylDBListViewForm* form = show(23);
    EXPECT_EQ(form->ListView()->count(), 8);
    // The trace arrives by way of the event loop, so the test waits for the line. The comparison
    // afterwards also fixes that it came only once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received(0).filter("Fann ikkje tabelltype").isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(server.received(0).filter("Fann ikkje tabelltype"), QStringList{"Print|Fann ikkje tabelltype 0"});
}

TEST_F(DBListWindow, AnErrorBeforeAnyTableLeavesNoWindowAndAWorkspaceHostsIt) {
    // Never connected, so the window's first query fails. The list itself is loaded through the
    // fixture's session, so the error comes from opening the window and not from the list.
    platform::Session loggedOff;
    const zyl::Ref<IZylDBList> articles = list(20);
    EXPECT_ANY_THROW(ShowDBListWindow(controllers->controller, &loggedOff, articles));
    // Qt's list of top-level widgets includes hidden ones, so a half-made window that was never
    // shown would be found here too.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TZylDBListViewForm*>(widget));

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    ZylSetMainForm(&main, area);
    TZylDBListViewForm* form = show(20);
    // Cleared as soon as the window is hosted, because `main` and `area` end with this test and
    // the program must not keep pointers to them.
    ZylSetMainForm(nullptr, nullptr);
    ASSERT_EQ(area->subWindowList().size(), 1);
    // The form now lives inside the workspace and is deleted with `main` at the end of the test;
    // TearDown then finds its pointer null.
    EXPECT_EQ(area->subWindowList().first()->widget(), form);
}

TEST_F(DBListWindow, AutoArrangeAndRefreshingThumbnails) {
    TZylDBListViewForm* form = show(mixed);
    form->show();
    form->SetViewStyle(platform::ListViewStyle::LargeIcons);
    platform::ListView* view = form->ListView();
    TZylDBListObject* slip = objectOf(form, kSlipTable, 2);
    view->setItemPosition(slip, QPoint(400, 300));
    form->ToggleAutoArrange();
    EXPECT_TRUE(view->autoArrange());
    // The place is noted while arranging is on, to show below that turning it off neither moves
    // the icon nor brings back the place it had before.
    const QPoint arranged = view->itemPosition(slip);
    EXPECT_NE(arranged, QPoint(400, 300));
    // Turned off, the icons stay where they were arranged, free to move again.
    form->ToggleAutoArrange();
    EXPECT_FALSE(view->autoArrange());
    EXPECT_EQ(view->itemPosition(slip), arranged);
    view->setItemPosition(slip, QPoint(400, 300));
    EXPECT_EQ(view->itemPosition(slip), QPoint(400, 300));

    // Refreshing while thumbnails are on their way leaves none made with the old settings.
    // Only pictures of icons in sight are read.
    view->setItemPosition(slip, QPoint(10, 10));
    TZylThumbnailMaker* maker = form->ThumbnailMaker();
    // Sets the reading of pictures going, so that the canvas setting below changes while they are
    // under way.
    view->iconView()->viewport()->grab();
    {
        PopupChooser choose(QStringLiteral("&Minityrer|Vis &lerret"));
        form->ShowPopup({});
    }
    EXPECT_FALSE(form->ThumbProperties()->DrawCanvas());
    // Here the pictures still wanted count as well: until they have been read, the maker may have
    // nothing pending although more is to come.
    const auto settled = [&] {
        view->iconView()->viewport()->grab();
        return form->PicturesWanted() == 0 && maker->PendingCount() == 0 && !maker->NeedsRequest(slip->ThumbKey());
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, testsupport::kPatienceMs));
    // Without the canvas nothing is taken off, so slip 2 fills the height of the box with 48 x 64,
    // where it had 44 x 60 with the canvas. A thumbnail left over from the old setting would show
    // by its size.
    EXPECT_EQ(maker->Thumbnail(slip->ThumbKey()).size(), QSize(48, 64));
    // Thumbnails off: the large icons are the table icons again.
    {
        PopupChooser choose(QStringLiteral("&Minityrer|Vis &minityrer"));
        form->ShowPopup({});
    }
    EXPECT_FALSE(form->ThumbProperties()->DisplayThumbs());
    EXPECT_EQ(view->iconBoxSize(), QSize(16, 16));
}

// Tables whose window query cannot be made are shown and skipped; the others still show.
TEST_F(DBListWindow, ATableWithoutQueryConditionOrKeyIsSkipped) {
    const auto owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Plants three tables that each stop at a different point: the first query lacks the
    // :liste_objekt condition, the second table has no primary key, and the third divides by
    // kjelde_id - 1, which is 0 for the object 1 put in the list below. The rows are not
    // committed, so only the owner's session sees them.
    owner->executeScript(QStringLiteral(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, primaer_nokkel_felt, skjema, liste_query) values
          (9121, 'UTAN_MERKE', 1, 'KJELDE_ID', 'ZYL_DEMO_BIBLIOGRAFI',
           'select kjelde.kjelde_id from zyl_demo_bibliografi.kjelde'),
          (9122, 'UTAN_NOKKEL', 1, null, 'ZYL_DEMO_BIBLIOGRAFI', null),
          (9123, 'DELER_PAA_NULL', 1, 'KJELDE_ID', 'ZYL_DEMO_BIBLIOGRAFI',
           'SELECT 1 / (k.kjelde_id - 1) d, k.kjelde_id FROM zyl_demo_bibliografi.kjelde k WHERE k.kjelde_id = :liste_objekt');
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (912, 9121), (912, 9122), (912, 9123), (912, 101);
        insert into skjema__felt (felt_id, tabell_id, navn, data_type) values
          (912101, 9121, 'KJELDE_ID', 'NUMBER'), (912201, 9122, 'KJELDE_ID', 'NUMBER'),
          (912301, 9123, 'KJELDE_ID', 'NUMBER');
    )"));
    // Application 912 is the one the planted tables were assigned to above. The controller, the
    // list and the window all run on the owner's session, since the tables do not exist for any
    // other.
    listtest::MetaControllerOnSession planted(owner.get(), 912);
    TZylListerPakke ownerPakke(owner.get());
    const int listId = ownerPakke.liste_ny(2, 0, QStringLiteral("Planta"));
    for (int tableId : {9121, 9122, 9123, kArticleTable})
        ownerPakke.liste_sett_inn(listId, tableId, {1});
    testsupport::MessageRecorder messages;
    auto* made = new TZylDBList(owner.get(), planted.controller);
    zyl::Ref<IZylDBList> list(made);
    made->Load(listId);
    QPointer<TZylDBListViewForm> form = ShowDBListWindow(planted.controller, owner.get(), list);
    // One message for each of the three planted tables and none for the articles.
    ASSERT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts().at(0), QStringLiteral("Listespørringa for UTAN_MERKE manglar \":liste_objekt\""));
    EXPECT_TRUE(messages.texts().at(1).contains(QStringLiteral("primærnøkkel"))) << messages.texts().at(1).toStdString();
    EXPECT_TRUE(messages.texts().at(1).contains(QStringLiteral("UTAN_NOKKEL")));
    // A query the server refuses while running is shown too, and the next query runs.
    EXPECT_TRUE(messages.texts().at(2).contains(QStringLiteral("division by zero"))) << messages.texts().at(2).toStdString();
    ASSERT_EQ(form->ListView()->count(), 1);
    EXPECT_EQ(form->Objects().first()->TableId(), kArticleTable);
    // The window uses the owner's session and the planted controller, which end with this test and
    // thus before TearDown, so it is deleted here and is not among the fixture's forms. The
    // rollback then takes away the tables and the list together.
    delete form.data();
    owner->rollback();
}

} // namespace
