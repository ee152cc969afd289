// Stored lists against the demo catalogue, as demo: loading, the setters (the database
// first), adding and removing objects, the bound list-view item, deleting, the
// properties dialog, the drag objects of list objects and the iterator over a list.
// Lists made here live in a directory of the test's own under demo's work directory.
#include "shell/Units/ZYL_DBList.h"

#include "ListTestSupport.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/DemoIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace demoids;


// Drives stored lists through a live session and checks both the object and the rows behind it.
// SetUp opens the session, the metadata controller and a fresh directory; the tests get their
// lists from load() for stored demo lists or created() for new ones in that directory. What a call
// did is read back with seen(), and what it raised is turned into text by stateOf(), so a refusal
// can be compared like a value. TearDown rolls back and removes the directory, so a test that
// makes a list must leave it there.
class DBList : public ::testing::Test {
protected:
    // The order matters: the controller and the lister package both take the raw session pointer,
    // so the session comes first. The commit makes the new directory permanent, so the rollback in
    // TearDown cannot undo it before katalog_slett looks for it.
    void SetUp() override {
        session = testsupport::connectedSession();
        controllers = std::make_unique<listtest::MetaControllerOnSession>(session.get(), 1);
        metaController = controllers->controller;
        pakke = std::make_unique<TZylListerPakke>(session.get());
        directory = pakke->katalog_ny(testsupport::uniqueName("test"), kWorkDirectory);
        session->commit();
    }
    void TearDown() override {
        // TearDown also runs when SetUp threw, and then the package may not have been made.
        if (pakke) {
            // Comes first because a test may leave a failed or open transaction behind, in which
            // PostgreSQL would refuse the delete.
            session->rollback();
            pakke->katalog_slett(directory);
            session->commit();
        }
        // Releases the controller while the session it was built on is still there; from here
        // metaController dangles.
        controllers.reset();
    }

    // An exception from Load leaves through here and releases the half-made list, so tests that
    // expect a failure build the object themselves and call Load inside stateOf().
    zyl::Ref<TZylDBList> load(int listId) {
        zyl::Ref<TZylDBList> list(new TZylDBList(session.get(), metaController));
        list->Load(listId);
        return list;
    }
    // A table id of 0 makes a list that is not bound to one table.
    zyl::Ref<TZylDBList> created(int tableId) {
        zyl::Ref<TZylDBList> list(new TZylDBList(session.get(), metaController));
        list->CreateNew(directory, tableId);
        return list;
    }

    // Goes through the observer, which is not given the fixture's session, so the checks do not
    // depend on what the list object holds in memory.
    QStringList seen(const QString& sql) { return observer.seen(sql); }

    // Returns the SQLSTATE of a database error, the message of an Exception, or a fixed text when
    // nothing was raised. The last keeps a missing refusal from passing as an empty string. Other
    // exception types pass through and fail the test.
    static QString stateOf(const std::function<void()>& call) {
        try {
            // DatabaseError is caught first so that it yields its state code even if it is also an
            // Exception.
            call();
        } catch (const platform::DatabaseError& e) {
            return e.sqlState();
        } catch (const Exception& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }

    // Collects from First() until Next() returns false, so the iterator stands at its end
    // afterwards; the iterator test relies on that. An iterator whose First() fails gives an empty
    // list.
    QStringList idsOf(IZylTableObjectIterator* iterator) {
        QStringList ids;
        for (bool more = iterator->First(); more; more = iterator->Next())
            ids << iterator->GetObjectID();
        // Compares as numbers, since as text "10" would sort before "2" and not match the
        // numerically ordered ids the expectations come from.
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return ids;
    }

    // Declared first so that it is destroyed last: the members below were built with its raw
    // pointer.
    std::unique_ptr<platform::Session> session;
    listtest::Observer observer;
    std::unique_ptr<listtest::MetaControllerOnSession> controllers;
    // Borrowed from controllers, and valid only as long as that lives.
    TZYL_DOAMetaController* metaController = nullptr;
    std::unique_ptr<TZylListerPakke> pakke;
    // Id of the directory made in SetUp; new lists are created in it and TearDown deletes it.
    int directory = 0;
};

TEST_F(DBList, LoadsItsRowAndFailsOnMissingAndUnreadableLists) {
    const zyl::Ref<TZylDBList> list = load(20);
    EXPECT_EQ(list->GetName(), QStringLiteral("Artiklar til kontroll"));
    EXPECT_EQ(list->GetDirectoryID(), kWorkDirectory);
    EXPECT_EQ(list->GetTableID(), kArticleTable);
    EXPECT_EQ(list->GetComment(), QStringLiteral("Plukka for hand"));
    EXPECT_EQ(list->GetOwner(), QStringLiteral("demo"));
    EXPECT_EQ(list->GetGroupID(), 1);
    EXPECT_EQ(list->GetMode(), 2);
    EXPECT_TRUE(list->IsWritable());
    EXPECT_EQ(list->GetQueryKind(), 0);
    // Kind 0 is a list of picked objects, so its ids come from the stored rows of the list and not
    // from a query text.
    EXPECT_EQ(list->GetObjectIDsSQLQuery(), QStringLiteral("select objekt_id from lister__listedata where liste_id = 20"));
    // List 26 can be read by demo but not changed; the refusal tests below use it for that.
    EXPECT_FALSE(load(26)->IsWritable());

    // A list that does not exist and one demo may not read answer with the same state, so a caller
    // cannot tell them apart. The second pass also shows that the session is usable after the
    // first failure: a transaction left aborted would give 25P02.
    for (int unseen : {999999, 24}) {
        zyl::Ref<TZylDBList> missing(new TZylDBList(session.get(), metaController));
        EXPECT_EQ(stateOf([&] { missing->Load(unseen); }), QStringLiteral("P0002")) << unseen;
    }

    // A list without a table reads back as 0; coalesce in the check accepts either null or 0 in
    // the row.
    const zyl::Ref<TZylDBList> multi = created(0);
    EXPECT_GT(multi->GetListID(), 0);
    EXPECT_EQ(multi->GetTableID(), 0);
    EXPECT_EQ(multi->GetDirectoryID(), directory);
    EXPECT_EQ(seen(QStringLiteral("select coalesce(tabell_id, 0) from lister__liste where liste_id = %1").arg(multi->GetListID())),
              QStringList{"0"});
}

// The database first: a refused call leaves the value as the database has it.
TEST_F(DBList, SettersStoreOnlyWhatTheDatabaseTook) {
    const zyl::Ref<TZylDBList> readOnly = load(26);
    readOnly->SetName(readOnly->GetName());   // the same value: no call, so no refusal
    EXPECT_EQ(stateOf([&] { readOnly->SetName(QStringLiteral("Nytt")); }), QStringLiteral("42501"));
    EXPECT_EQ(readOnly->GetName(), QStringLiteral("Alle les"));
    // Had the refused name been kept in the object, this call would see an equal value, skip the
    // database and raise nothing.
    EXPECT_EQ(stateOf([&] { readOnly->SetName(QStringLiteral("Nytt")); }), QStringLiteral("42501"));   // tried again

    const zyl::Ref<TZylDBList> list = created(kArticleTable);
    // Joins the four settings into one text to compare at once. The comment needs coalesce because
    // in SQL a null operand makes the whole concatenation null.
    const QString row = QStringLiteral("select namn || '/' || coalesce(kommentar, '') || '/' || gruppe_id || '/' || modus "
                                       "from lister__liste where liste_id = %1").arg(list->GetListID());
    list->SetName(QStringLiteral("Mine"));
    list->SetComment(QStringLiteral("Merknad"));
    list->SetMode(3);
    EXPECT_EQ(seen(row), QStringList{"Mine/Merknad/1/3"});
    // The empty name is refused by the database with 22023, invalid parameter value, and the old
    // name stays in the object.
    EXPECT_EQ(stateOf([&] { list->SetName(QString()); }), QStringLiteral("22023"));
    EXPECT_EQ(list->GetName(), QStringLiteral("Mine"));

    // While loading is on, the setters change the object only. The row checked below therefore
    // still has the old name and group 1, though the object says "Berre her" and 2.
    list->SetLoading(true);
    list->SetName(QStringLiteral("Berre her"));
    list->SetGroupID(2);
    list->SetLoading(false);
    EXPECT_EQ(list->GetName(), QStringLiteral("Berre her"));
    EXPECT_EQ(list->GetGroupID(), 2);
    EXPECT_EQ(seen(row), QStringList{"Mine/Merknad/1/3"});
}

TEST_F(DBList, AddsAndRemovesObjectsAndTellsRefusalsInABox) {
    const zyl::Ref<TZylDBList> list = created(kArticleTable);
    const QString objects = QStringLiteral("select objekt_id from lister__listedata where liste_id = %1 order by objekt_id")
                                .arg(list->GetListID());
    // The out parameter for the added ids is optional.
    list->AddObjects(kArticleTable, {"1", "2", "3"}, nullptr);
    QStringList added;
    // Ids 1, 2 and 3 are in the list already. They are skipped without an error, and added gets
    // the seven others in the order they were passed.
    list->AddObjects(kArticleTable, {"1", "4", "2", "5", "6", "3", "7", "8", "9", "10"}, &added);
    EXPECT_EQ(added, (QStringList{"4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(seen(objects).size(), 10);

    added.clear();
    // "x" is not a number. The id 11 before it is valid, yet the count below is still 10, so one
    // bad id keeps the whole call from storing anything.
    EXPECT_THROW(list->AddObjects(kArticleTable, {"11", "x"}, &added), EConvertError);
    // No ids at all is allowed and changes nothing.
    list->AddObjects(kArticleTable, {}, &added);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(seen(objects).size(), 10);

    // Both ids are gone afterwards; the 10 at the end of the expected row order shows that
    // objekt_id sorts as a number.
    list->RemoveObjects(kArticleTable, {"2", "9"});
    EXPECT_EQ(seen(objects), (QStringList{"1", "3", "4", "5", "6", "7", "8", "10"}));

    // Made before the calls below, because adding and removing report a refusal in a message box
    // instead of raising it.
    testsupport::MessageRecorder boxes;
    const zyl::Ref<TZylDBList> readOnly = load(26);
    readOnly->AddObjects(kArticleTable, {"1"}, &added);
    EXPECT_TRUE(added.isEmpty());
    // An ASSERT, since first() must not be called on an empty list.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("skriverett"))) << boxes.texts().first().toStdString();
    readOnly->RemoveObjects(kArticleTable, {"1"});
    EXPECT_EQ(boxes.texts().size(), 2);
}

TEST_F(DBList, TheBoundItemShowsTheListAndOwnsIt) {
    platform::ListView view;
    view.setColumns({{QStringLiteral("Navn")}, {QStringLiteral("Type")}, {QStringLiteral("Merknad")}});
    // Only the address counts: it is the item's data, by which handleOf() finds the item again.
    int tag = 0;
    // Starts with a placeholder caption and no images, so the values checked below can only come
    // from SetListItem.
    view.addItem({QStringLiteral("?"), {}, -1, -1, -1, &tag});
    zyl::Ref<TZylDBList> list = created(kArticleTable);
    list->SetComment(QStringLiteral("Sjå her"));
    list->SetListItem(view.handleOf(&tag));
    const TZylMetaData_Table* article = metaController->MetaData()->FindTableByID(kArticleTable);
    ASSERT_EQ(view.count(), 1);
    EXPECT_EQ(view.item(0).caption, list->GetName());
    // As many column texts as the view has columns.
    EXPECT_EQ(view.item(0).texts, (QStringList{article->DisplayName(), QStringLiteral("Sjå her"), QString()}));
    EXPECT_EQ(view.item(0).image, article->ImageIndex());

    // An id the metadata does not know and the id 0 get different type texts but the same image 7.
    // SetTableID must refresh the bound item by itself, as nothing else is called before the
    // checks.
    const struct {
        int table;
        QString type;
        int image;
    } cases[] = {{999999, "(ukjent)", 7}, {0, "Multiliste", 7}};
    for (const auto& c : cases) {
        list->SetTableID(c.table);
        EXPECT_EQ(view.item(0).texts.value(0), c.type);
        EXPECT_EQ(view.item(0).image, c.image);
    }
    list->SetName(QStringLiteral("Omdøypt"));
    EXPECT_EQ(view.item(0).caption, QStringLiteral("Omdøypt"));

    // The item's keeper holds the list: the last other reference may go.
    TZylDBList* raw = list.get();
    // Copied now because raw dangles once the list is deleted, while the last query still needs
    // the id.
    const int id = raw->GetListID();
    list = nullptr;
    EXPECT_EQ(raw->GetListID(), id);

    testsupport::MessageRecorder boxes;
    // Cancel first: the question is asked once, and item and list stay, which the second Delete on
    // the same pointer depends on.
    boxes.answerNext(ZylButtonCancel());
    raw->Delete();
    EXPECT_EQ(boxes.texts(), QStringList{"Slett lista 'Omdøypt'?"});
    EXPECT_EQ(view.count(), 1);
    boxes.answerNext(ZylButtonOK());
    // raw must not be used after this call.
    raw->Delete();   // frees the list with its item, after Delete is done
    EXPECT_EQ(view.count(), 0);
    EXPECT_EQ(seen(QStringLiteral("select count(*) from lister__liste where liste_id = %1").arg(id)), QStringList{"0"});
}

using testsupport::inNextModal;

// Compares the whole caption including the & of the shortcut, which QPushButton::text() keeps.
// Returns nullptr when no button has it.
QPushButton* button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST_F(DBList, PropertiesDialogChangesOnlyWhatTheUserTouched) {
    const zyl::Ref<TZylDBList> list = created(kArticleTable);
    // The dialog must not turn a group it cannot show into another one, or into none, when OK is
    // pressed.
    list->SetGroupID(2);   // a group demo is not in: its pick list has no choice
    list->SetMode(3);
    // Registered before ShowProperties, which does not return until the dialog is closed. The
    // widgets are addressed by their position in findChildren(), so a change in the order the
    // dialog creates them breaks the indexes here.
    inNextModal([](QWidget* dialog) {
        const auto edits = dialog->findChildren<QLineEdit*>();
        const auto boxes = dialog->findChildren<QComboBox*>();
        // Guards the indexing below: a dialog with another number of fields stops here.
        ASSERT_EQ(edits.size(), 2);
        ASSERT_EQ(boxes.size(), 3);
        EXPECT_TRUE(edits[0]->isEnabled());
        EXPECT_EQ(edits[1]->text(), QStringLiteral("101"));
        EXPECT_FALSE(edits[1]->isEnabled());
        EXPECT_FALSE(boxes[0]->isEnabled());
        EXPECT_EQ(boxes[0]->currentText(), QStringLiteral("Demobrukar"));
        EXPECT_TRUE(boxes[1]->isEnabled());
        // Group 2 is not among the choices, so the box is enabled but has nothing selected.
        EXPECT_EQ(boxes[1]->currentIndex(), -1);
        EXPECT_EQ(boxes[2]->currentText(), QStringLiteral("Gruppa skriv"));
        edits[0]->setText(QStringLiteral("Frå dialogen"));
        // The second plain text field is the one whose text ends up in kommentar.
        dialog->findChildren<QPlainTextEdit*>().at(1)->setPlainText(QStringLiteral("Merka"));
        button(dialog, QStringLiteral("&OK"))->click();
    });
    list->ShowProperties();
    EXPECT_EQ(list->GetName(), QStringLiteral("Frå dialogen"));
    EXPECT_EQ(list->GetGroupID(), 2);
    // Name and comment were edited and are new; group 2 and mode 3 were left alone and must come
    // through OK unchanged.
    EXPECT_EQ(seen(QStringLiteral("select namn || '/' || kommentar || '/' || gruppe_id || '/' || modus from lister__liste "
                                  "where liste_id = %1").arg(list->GetListID())),
              QStringList{"Frå dialogen/Merka/2/3"});

    const zyl::Ref<TZylDBList> foreign = load(26);
    // For a list demo may not write, the name field, the pick lists and the first text field are
    // all disabled, and the dialog can still be left with its cancel button.
    inNextModal([](QWidget* dialog) {
        const auto edits = dialog->findChildren<QLineEdit*>();
        const auto boxes = dialog->findChildren<QComboBox*>();
        EXPECT_FALSE(edits.at(0)->isEnabled());
        EXPECT_EQ(edits.at(1)->text(), QStringLiteral("0"));
        for (QComboBox* box : boxes)
            EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(dialog->findChildren<QPlainTextEdit*>().at(0)->isEnabled());
        button(dialog, QStringLiteral("&Avbryt"))->click();
    });
    foreign->ShowProperties();
    EXPECT_EQ(foreign->GetName(), QStringLiteral("Alle les"));
}

// The directory record of the list dialogs, and a list moved by choosing its node.
TEST_F(DBList, DirectoryRecordsShowTheirRowAndTakeMovedLists) {
    // Declared before the directory records so that it outlives them: their nodes are children of
    // this item.
    QStandardItem top(QStringLiteral("Lister"));
    TZylDBDirectory test(session.get(), &top, directory);
    ASSERT_EQ(top.rowCount(), 1);
    EXPECT_EQ(test.Node(), top.child(0));
    EXPECT_EQ(test.ParentNode(), &top);
    // The way back from a tree node to its record.
    EXPECT_EQ(TZylDBDirectory::OfNode(test.Node()), &test);
    EXPECT_EQ(test.ParentId(), kWorkDirectory);
    EXPECT_EQ(test.Owner(), QStringLiteral("demo"));
    EXPECT_TRUE(test.Writeable());
    // One call changes both the row and the text of the node.
    test.SetName(QStringLiteral("Omdøypt"));
    EXPECT_EQ(test.Node()->text(), QStringLiteral("Omdøypt"));
    EXPECT_EQ(seen(QStringLiteral("select namn from lister__katalog where katalog_id = %1").arg(directory)),
              QStringList{"Omdøypt"});
    // A record can be made without a parent node. Directory 4 can be read but not written.
    EXPECT_FALSE(TZylDBDirectory(session.get(), nullptr, 4).Writeable());
    EXPECT_EQ(stateOf([&] { TZylDBDirectory(session.get(), nullptr, 2); }), QStringLiteral("P0002"));   // unreadable

    // Not moved by anything here; the last check shows that moving one list leaves another in the
    // same directory alone.
    const zyl::Ref<TZylDBList> list = load(20);
    TZylDBDirectory work(session.get(), &top, kWorkDirectory);
    const zyl::Ref<TZylDBList> made = created(kArticleTable);
    // The list takes its new directory from the record behind the node, and both object and row
    // get the new id.
    made->SetDirectoryNode(work.Node());
    EXPECT_EQ(made->GetDirectoryID(), kWorkDirectory);
    EXPECT_EQ(seen(QStringLiteral("select katalog_id from lister__liste where liste_id = %1").arg(made->GetListID())),
              QStringList{QString::number(kWorkDirectory)});
    made->SetDirectoryNode(test.Node());   // back, so the test's directory takes it along
    EXPECT_EQ(made->GetDirectoryID(), directory);
    EXPECT_EQ(list->GetDirectoryID(), kWorkDirectory);
}

TEST_F(DBList, IteratorWalksEachKindOfList) {
    const zyl::Ref<IZYLMetaData> metaData = metaController->MetaData();
    // The expected ids are read straight from the tables, so the iterator is not compared with its
    // own query.
    const QStringList picked = seen(QStringLiteral("select objekt_id from lister__listedata where liste_id = 20 order by objekt_id"));
    const QStringList all = seen(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel order by artikkel_id"));
    const QStringList searched = seen(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel where oppslag like 'bok%' order by 1"));
    // Keeps the picked case from passing on an empty list.
    ASSERT_EQ(picked.size(), 3);
    const struct {
        int list;
        QStringList ids;
    } cases[] = {{20, picked}, {21, all}, {22, searched}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The list is a temporary and its reference ends with this statement, so the iterator has
        // to work without the caller holding the list.
        const zyl::Ref<IZylTableObjectIterator> iterator = load(c.list)->GetObjectIterator();
        // The iterator stands on its first object as soon as it is made, without a call to
        // First().
        ASSERT_FALSE(iterator->Eof());
        EXPECT_EQ(iterator->GetTable(), metaData->FindTableByID(kArticleTable));
        EXPECT_EQ(iterator->GetSingleTable(), metaData->FindTableByID(kArticleTable));
        EXPECT_EQ(idsOf(iterator.get()), c.ids);
        // idsOf() walked to the end. Reading the id or the table there raises an error instead of
        // returning an empty value.
        EXPECT_TRUE(iterator->Eof());
        EXPECT_EQ(stateOf([&] { iterator->GetObjectID(); }), QStringLiteral("Iterator EOF"));
        EXPECT_EQ(stateOf([&] { iterator->GetTable(); }), QStringLiteral("Iterator EOF"));
        EXPECT_TRUE(iterator->First());   // starts again
        EXPECT_FALSE(iterator->GetObjectID().isEmpty());
    }

    // A new list without a table has no objects: at its end from the start, and no single table to
    // name.
    const zyl::Ref<IZylTableObjectIterator> empty = created(0)->GetObjectIterator();
    EXPECT_TRUE(empty->Eof());
    EXPECT_EQ(empty->GetSingleTable(), nullptr);
    EXPECT_EQ(stateOf([&] { empty->GetObjectID(); }), QStringLiteral("Iterator EOF"));

    // Broken query XML: the builder's own message, from the SQL and from the iterator.
    const zyl::Ref<TZylDBList> broken = created(kArticleTable);
    // Starts like query XML but breaks off, so it fails in the builder before any SQL exists.
    broken->SetQuery(QStringLiteral("<QUERY><Node"));
    EXPECT_TRUE(stateOf([&] { broken->GetObjectIDsSQLQuery(); }).contains(QStringLiteral("XML spørring mangler hovedelement.")));
    EXPECT_TRUE(stateOf([&] { broken->GetObjectIterator(); }).contains(QStringLiteral("XML spørring mangler hovedelement.")));
    // Bad stored SQL fails when the iterator is made, with the server's text.
    broken->SetQuery(QStringLiteral("select ingen_kolonne from zyl_demo_ordbok.artikkel"));
    // 42703 is PostgreSQL's undefined column: the statement already runs in GetObjectIterator and
    // not at the first step.
    EXPECT_EQ(stateOf([&] { broken->GetObjectIterator(); }), QStringLiteral("42703"));
}

// Copies the strings into a list that EXPECT_EQ can compare and print. The pointer must not be
// null.
QStringList linesOf(const TStringList* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->strings(i);
    return lines;
}

TEST_F(DBList, DragObjectsGroupObjectsByTable) {
    const zyl::Ref<IZYLMetaData> metaData = metaController->MetaData();
    TZylMetaData_Table* article = metaData->FindTableByID(kArticleTable);
    TZylMetaData_Table* other = metaData->FindTableByID(kSlipTable);
    QWidget source;
    auto* drag = new TZylDBListObjectsDragObject(&source, 20);
    // Id 5 comes after the object of another table and must still join the first group. That gives
    // two groups, 1, 2, 5 and 7, in the order their tables first appeared.
    for (const auto& [table, id] : {std::pair{article, "1"}, std::pair{article, "2"}, std::pair{other, "7"}, std::pair{article, "5"}})
        drag->AddObject(table, QString::fromLatin1(id));
    ASSERT_EQ(drag->GetTableCount(), 2);
    EXPECT_EQ(drag->GetTable(0), article);
    EXPECT_EQ(drag->GetTable(1), other);
    EXPECT_EQ(linesOf(drag->GetIds(0)), (QStringList{"1", "2", "5"}));
    // An index outside the groups, here 2 and -1, gives nullptr.
    EXPECT_EQ(drag->GetIds(2), nullptr);
    EXPECT_EQ(drag->GetTable(-1), nullptr);
    // Without a source table there is no single id list to hand out, and the source is the
    // EmptyTable() marker and not null.
    EXPECT_EQ(drag->GetObjectIDs(), nullptr);
    EXPECT_EQ(drag->GetSourceTable(), drag->EmptyTable());
    // A target that knows one table only finds nothing to take.
    const zyl::Ref<IZylTableObjectIterator> wrapped(new TZylTableObjectIterator_DragObjectWrapper(drag));
    EXPECT_TRUE(wrapped->First() == false && wrapped->Eof());

    auto* single = new TZylDBListObjectsDragObject(&source, 20);   // frees the drag before
    EXPECT_EQ(single->GetSourceTable(), single->EmptyTable());
    // With the source table set, GetObjectIDs() returns the ids of that table's group.
    single->SetSourceTable(article);
    single->AddObject(article, QStringLiteral("3"));
    EXPECT_EQ(single->GetSourceTable(), article);
    EXPECT_EQ(linesOf(single->GetObjectIDs()), QStringList{"3"});
    // No later drag object follows to free this one.
    delete single;
}

} // namespace
