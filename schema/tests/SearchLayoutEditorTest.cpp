// The search-layout editor on the demo dictionary (application 1): ARTIKKEL's stored
// layouts, new layouts from the sequence, writing the design into a layout, groups and
// names, and dropping rows into the design.
#include "schema/F_SearchTreeLayoutEditor.h"

#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/DragEngine.h"
#include "platform/Field.h"
#include "schema/ZYL_InspectorRowDragObject.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SearchTreeLayout.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/DemoIds.h"

#include <QApplication>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using namespace demoids;

// Per process: the tests of other processes commit and delete layouts of the same tables.
QString testName()
{
    // The trailing space closes off the process id. TearDown deletes with this text plus a percent
    // sign, so process 12 matches "Søkeoppsett-test 12 1" but not "Søkeoppsett-test 123 1", which
    // belongs to another process.
    return QStringLiteral("Søkeoppsett-test %1 ").arg(QCoreApplication::applicationPid());
}

// Answers the next input dialog with the text (OK), or cancels it when none.
void answerInput(const std::optional<QString>& text)
{
    // An input dialog runs its own event loop and blocks the click that opened it, so the answer
    // must be arranged before that click. The timer polls until the active modal window is a
    // QInputDialog, answers that one and deletes itself. If no dialog appears it goes on polling
    // and would answer a later one, so call this just before an action that does open a dialog.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            if (text) {
                dialog->setTextValue(*text);
                dialog->accept();
            } else {
                dialog->reject();
            }
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// One line per row, indented by depth: "[caption]" for a group, else the field's name
// (and the caption when it is not the field's own).
void describeFields(const QList<TZylInspectorRow*>& rows, int depth, QStringList& lines)
{
    // Depth-first: a row's line comes first, then its children one level deeper. A group at depth
    // 0 gives "[Grunndata]" and its field at depth 1 gives "  ARTIKKELTYPE" with two leading
    // spaces, which is the form the expected lists below are written in.
    for (TZylInspectorRow* row : rows) {
        QString line(depth * 2, u' ');
        if (row->isCategory()) {
            line += u'[' + row->caption() + u']';
        } else {
            // A row that is not a category must carry a node field, since the result is used
            // without a null check.
            TZylMetaData_Field* field = ZylInspectorRow_GetNodeField(row)->GetField();
            line += field->Name();
            // The comparison includes the kind suffix, so a row with the field's standard caption
            // prints as "STATUS_ID", while one renamed to "Ord" prints as "OPPSLAG=Ord".
            if (row->caption() != field->GetDisplayNameWithSuffix())
                line += u'=' + row->caption();
        }
        lines << line;
        describeFields(row->childRows(), depth + 1, lines);
    }
}

// The text a plain-text edit shows of the field: its lines, without carriage returns.
QString memoText(platform::Field* field)
{
    return field->asString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QStringList describeFields(TZylInspector* inspector)
{
    QStringList lines;
    describeFields(inspector->topLevelRows(), 0, lines);
    return lines;
}

// Works with two database sessions. The editor uses the fixture's own session, while the observer
// is a second connection that sees a row only once it is committed. Tests store layouts through
// the observer and also use it to tell a posted and committed row from one that exists only in the
// editor's data set.
class SearchLayoutEditor : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        ZylInitializeQuerySystem();
        logOn();
        observer = testsupport::connectedSession();
        build(1);
        // Made after build(1), because it takes the metadata and the ARTIKKEL table. Its root node
        // is the one layoutXml() hangs its fields on.
        builder = zyl::Ref<IZylQueryBuilder>(new TZylQueryBuilder(metaData, table(kArticleTable)));
    }
    void TearDown() override
    {
        // The editor goes before the session work is rolled back, as its data set works on that
        // session. The QPointer is null when a test never opened an editor or the window is
        // already gone, and deleting null does nothing.
        delete editor.data();
        builder.reset();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the observer may never
        // have been connected.
        if (observer) {
            // An edit left unposted holds its row lock until the session's work ends.
            session->rollback();
            // A rollback does not remove committed rows, so they are deleted by name. This reaches
            // both the rows from store() and those posted in the editor, provided a test starts
            // each name it posts with testName().
            observer->execute(QStringLiteral("delete from zyl_metadata.skjema__soeke_oppsett where navn like '%1%'")
                                  .arg(testName()));
            observer->commit();
            observer.reset();
        }
        SessionTest::TearDown();
    }

    TfrmSearchTreeLayoutEditor* open(int tableId)
    {
        // The window is shown without a modal loop, so the test goes on running and can call the
        // click and drop handlers directly. TearDown deletes just the last editor opened, so a
        // test should call this once.
        editor = new TfrmSearchTreeLayoutEditor;
        editor->SetMetaDataTable(metaData, table(tableId));
        editor->show();
        return editor;
    }
    TZylInspector* dest() const { return editor->dxDestInspector; }
    TZylInspector* source() const { return editor->dxSourceInspector; }
    TZylMetaData_Field* field(const char* name) { return table(kArticleTable)->MustFindFieldByName(QString::fromLatin1(name)); }

    // The XML of a layout over ARTIKKEL: the root group's fields, then one group.
    QString layoutXml(const QStringList& fields, const QString& groupTitle = {}, const QStringList& groupFields = {})
    {
        // The text comes from the layout class itself and not from a literal, so it follows the
        // writer's format. The fields all sit on the builder's root node, which is why the tests
        // can expect NodeID 1. The root node must be set before SaveToXML(), which refuses a
        // layout without one.
        const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(metaData));
        layout->SetRootNode(builder->GetRootNode());
        const auto add = [&](IZylSearchTreeLayout_FieldGroup* group, const QStringList& names) {
            for (const QString& name : names) {
                // AddField() creates the entry and hands it back through the pointer. The entry
                // has no node field yet, and SaveToXML() would refuse it in that state, so one is
                // set at once.
                zyl::Ref<IZylSearchTreeLayout_Field> entry;
                group->AddField(&entry);
                entry->SetNodeField(zyl::Ref<IZylNodeField>(
                    new TZylNodeField(builder->GetRootNode(), table(kArticleTable)->MustFindFieldByName(name))));
            }
        };
        add(layout->GetRootGroup().get(), fields);
        // Without a group title no group is made and groupFields is ignored.
        if (!groupTitle.isEmpty()) {
            zyl::Ref<IZylSearchTreeLayout_FieldGroup> group;
            layout->GetRootGroup()->AddGroup(&group);
            group->SetTitle(groupTitle);
            add(group.get(), groupFields);
        }
        return layout->SaveToXML();
    }
    // A committed stored layout of ARTIKKEL; answers its id.
    int store(const QString& name, const QString& xml)
    {
        // The id is drawn from the same sequence the editor uses, so stored and newly inserted
        // layouts cannot collide. The type_id 101 is ARTIKKEL's table id, and the name gets the
        // process prefix so that TearDown finds the row.
        const QString id = observer
                               ->execute(QStringLiteral("insert into zyl_metadata.skjema__soeke_oppsett "
                                                        "(soeke_oppsett_id, type_id, navn, soeke_oppsett_innhold) "
                                                        "values (nextval('zyl_metadata.skjema__soeke_oppsett_seq'), "
                                                        "101, $1, $2) returning soeke_oppsett_id"),
                                         {QVariant(testName() + name), QVariant(xml)})
                               .text(0, 0);
        // Until this commit the editor's session could not see the row, so layouts are stored and
        // committed before the editor is opened.
        observer->commit();
        return id.toInt();
    }
    void goTo(int id)
    {
        // Steps the editor's own data set, so on return the wanted layout is its current record
        // and its design has been loaded. When the id is not found the test fails and the cursor
        // is left at the end.
        platform::DataSet* layouts = editor->SearchLayouts();
        for (layouts->first(); !layouts->eof(); layouts->next())
            if (layouts->fieldByName("SOEKE_OPPSETT_ID")->asInteger() == id)
                return;
        ADD_FAILURE() << "no layout " << id;
    }
    // Drop handlers take a point, not a row, so the centre of the row's rectangle stands for
    // "dropped on this row".
    QPoint pointOf(TZylInspectorRow* row) const { return dest()->visualRect(row->index()).center(); }
    TZylInspectorRow* destRow(const QString& description) const
    {
        // Takes the form describeFields() prints, without indentation: "[Grunndata]" for a group,
        // "MERKNAD" for a field. The search covers nested rows too and stops at the first match,
        // so a description should occur once in the design.
        for (TZylInspectorRow* row : dest()->rows())
            if (row->isCategory() ? u'[' + row->caption() + u']' == description
                                  : ZylInspectorRow_GetNodeField(row)->GetField()->Name() == description)
                return row;
        ADD_FAILURE() << "no row " << description.toStdString();
        return nullptr;
    }
    TZylInspectorRow* sourceRow(const char* name)
    {
        // The first top-level row of the source tree is a field of ARTIKKEL itself, so its table
        // node is the root node. Searching by node and field together avoids picking a field that
        // belongs to one of the further nodes.
        const zyl::Ref<IZylInspectorRow> row = editor->SourceInspector()->FindRowEx(
            ZylInspectorRow_GetNodeField(source()->topLevelRows().first())->GetTableNode().get(),
            field(name), true);
        // The cast gives null when no such row was found, and the first test relies on that to
        // check that OPPSLAG is there.
        return dynamic_cast<TZylInspectorRow*>(row.get());
    }

    std::unique_ptr<platform::Session> observer;
    zyl::Ref<IZylQueryBuilder> builder;
    QPointer<TfrmSearchTreeLayoutEditor> editor;
};

TEST_F(SearchLayoutEditor, ARecordChangeLoadsItsDesignAndABrokenTextKeepsTheDesign)
{
    const int plain = store(QStringLiteral("1"), layoutXml({"OPPSLAG", "STATUS_ID"}));
    const int grouped = store(QStringLiteral("2"), layoutXml({"MERKNAD"}, QStringLiteral("Grunndata"), {"ARTIKKELTYPE"}));
    // This text breaks off inside the DataModel element, so it cannot be read as a layout.
    const int broken = store(QStringLiteral("3"), QStringLiteral("<SearchTreeLayout><DataModel>"));
    testsupport::MessageRecorder recorder;
    open(kArticleTable);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Søketrelayout"));
    EXPECT_EQ(editor->size(), QSize(993, 603));
    // The full tree: every field of ARTIKKEL at the top, a group per further node.
    EXPECT_GT(source()->rows().size(), source()->topLevelRows().size());
    EXPECT_TRUE(sourceRow("OPPSLAG"));

    goTo(plain);
    EXPECT_EQ(describeFields(dest()), (QStringList{"OPPSLAG", "STATUS_ID"}));
    EXPECT_EQ(editor->Memo1->toPlainText(), memoText(editor->SearchLayouts()->fieldByName("SOEKE_OPPSETT_INNHOLD")));
    goTo(grouped);
    EXPECT_EQ(describeFields(dest()), (QStringList{"MERKNAD", "[Grunndata]", "  ARTIKKELTYPE"}));
    // No message may have come up so far, so the single one counted after the next step must stem
    // from the broken text.
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(u'\n').toStdString();
    // The grouped layout was the last one loaded before this step, so its three lines are what
    // must remain on screen.
    goTo(broken);
    EXPECT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(describeFields(dest()), (QStringList{"MERKNAD", "[Grunndata]", "  ARTIKKELTYPE"})) << "the design it had";
}

TEST_F(SearchLayoutEditor, ANewLayoutTakesTheSequenceAndTheTableAndStartsEmptyAndPostingCommits)
{
    const int id = store(QStringLiteral("1"), layoutXml({"OPPSLAG"}));
    open(kArticleTable);
    goTo(id);
    // Makes sure there is a design to clear, or the check for an empty design after the insert
    // would prove nothing.
    ASSERT_FALSE(dest()->rows().isEmpty());
    editor->DBNavigator1->click(TZylDBNavigator::Insert);
    platform::DataSet* layouts = editor->SearchLayouts();
    EXPECT_EQ(layouts->state(), platform::dsInsert);
    // In PostgreSQL currval answers the last value drawn in this same session. The value drawn by
    // store() on the observer does not count, so equal ids show that the editor took its id from
    // the sequence itself.
    EXPECT_EQ(layouts->fieldByName("SOEKE_OPPSETT_ID")->asString(),
              session->execute(QStringLiteral("select currval('zyl_metadata.skjema__soeke_oppsett_seq')")).text(0, 0));
    EXPECT_EQ(layouts->fieldByName("TYPE_ID")->asInteger(), kArticleTable);
    EXPECT_TRUE(dest()->rows().isEmpty()) << "an empty design";
    layouts->fieldByName("NAVN")->setAsString(testName() + QStringLiteral("ny"));
    editor->DBNavigator1->click(TZylDBNavigator::Post);
    // The observer is another connection, so finding the row here proves that Post also committed
    // it.
    EXPECT_EQ(observer
                  ->execute(QStringLiteral("select type_id from zyl_metadata.skjema__soeke_oppsett where navn = $1"),
                            {QVariant(testName() + QStringLiteral("ny"))})
                  .text(0, 0),
              QStringLiteral("101"));
}

// ORDKLASSE has no stored layouts: "WriteAsXML" begins the first one, and the new row
// does not wipe the design being written (the writing flag).
TEST_F(SearchLayoutEditor, WriteAsXMLPutsTheDesignIntoTheRowWithoutPostingAndPostingStoresIt)
{
    open(kWordClassTable);
    // With no record to edit, writing the design has to insert one, which is the case under test.
    ASSERT_TRUE(editor->SearchLayouts()->isEmpty());
    answerInput(QStringLiteral("Grunndata"));
    editor->btnAddTopLevelNodeClick();
    TZylInspectorRow* group = dest()->topLevelRows().at(0);
    // Two source rows dropped on the group give a design of three lines: the group and the two
    // fields under it.
    editor->dxDestInspectorDragDrop(editor->StartRowDrag(source(), source()->topLevelRows().at(1)), pointOf(group));
    editor->dxDestInspectorDragDrop(editor->StartRowDrag(source(), source()->topLevelRows().at(2)), pointOf(group));
    const QStringList design = describeFields(dest());
    ASSERT_EQ(design.size(), 3) << design.join(u'\n').toStdString();

    editor->btnWriteAsXMLClick();
    platform::DataSet* layouts = editor->SearchLayouts();
    EXPECT_EQ(layouts->state(), platform::dsInsert);
    EXPECT_FALSE(editor->Writing());
    // Inserting a record normally empties the design, as the test above shows. Here the lines must
    // be the same as before the write.
    EXPECT_EQ(describeFields(dest()), design);
    const QString xml = layouts->fieldByName("SOEKE_OPPSETT_INNHOLD")->asString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Title=\"Grunndata\""))) << xml.toStdString();
    EXPECT_EQ(editor->Memo1->toPlainText(), memoText(layouts->fieldByName("SOEKE_OPPSETT_INNHOLD")));
    EXPECT_EQ(layouts->fieldByName("TYPE_ID")->asInteger(), kWordClassTable);
    const QString id = layouts->fieldByName("SOEKE_OPPSETT_ID")->asString();
    // The row is still in insert state in the editor's data set, so the observer must count 0.
    EXPECT_EQ(observer->execute(QStringLiteral("select count(*) from zyl_metadata.skjema__soeke_oppsett "
                                               "where soeke_oppsett_id = $1"), {QVariant(id)}).text(0, 0),
              QStringLiteral("0"))
        << "not posted";

    layouts->fieldByName("NAVN")->setAsString(testName() + QStringLiteral("skrive"));
    // Posts through the data set and not the navigator button. The observer sees the text right
    // after, so the commit belongs to the post itself.
    layouts->post();
    EXPECT_EQ(observer->execute(QStringLiteral("select soeke_oppsett_innhold from zyl_metadata.skjema__soeke_oppsett "
                                               "where soeke_oppsett_id = $1"), {QVariant(id)}).text(0, 0),
              xml);
    // Loading the stored text gives the same design.
    dest()->clearRows();
    editor->btnLoadFromXMLClick();
    EXPECT_EQ(describeFields(dest()), design);
}

TEST_F(SearchLayoutEditor, GroupsSubGroupsAndNamesAndATitleOnlyForARenamedRow)
{
    const int id = store(QStringLiteral("1"), layoutXml({"OPPSLAG", "STATUS_ID"}, QStringLiteral("Grunndata"), {"ARTIKKELTYPE"}));
    open(kArticleTable);
    goTo(id);
    ASSERT_EQ(describeFields(dest()), (QStringList{"OPPSLAG", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE"}));

    // With no focused row both buttons must raise before asking for a name. No dialog answer is
    // prepared here, so a dialog would block the test.
    dest()->setFocusedRow(nullptr);
    EXPECT_EQ(metatest::messageOf([&] { editor->btnAddSubGroupNodeClick(); }), QStringLiteral("No node currently selected"));
    EXPECT_EQ(metatest::messageOf([&] { editor->btnRenameNodeClick(); }), QStringLiteral("No node currently selected"));

    // A cancelled dialog adds nothing: the list below holds one "[Ny]" and no unnamed group.
    answerInput(std::nullopt);
    editor->btnAddTopLevelNodeClick();
    answerInput(QStringLiteral("Ny"));
    editor->btnAddTopLevelNodeClick();
    // On a group the new group goes under it; on a field row to that row's group, or
    // the top level.
    dest()->setFocusedRow(destRow(QStringLiteral("[Grunndata]")));
    answerInput(QStringLiteral("Under"));
    editor->btnAddSubGroupNodeClick();
    dest()->setFocusedRow(destRow(QStringLiteral("ARTIKKELTYPE")));
    answerInput(QStringLiteral("Ved siden av"));
    editor->btnAddSubGroupNodeClick();
    // STATUS_ID lies outside any group, so "Topp" becomes a top-level group. ARTIKKELTYPE lies in
    // Grunndata, so "Ved siden av" landed there, after "Under".
    dest()->setFocusedRow(destRow(QStringLiteral("STATUS_ID")));
    answerInput(QStringLiteral("Topp"));
    editor->btnAddSubGroupNodeClick();
    dest()->setFocusedRow(destRow(QStringLiteral("OPPSLAG")));
    // The cancelled rename comes first and must leave the caption alone; the second one sets
    // "Ord".
    answerInput(std::nullopt);
    editor->btnRenameNodeClick();
    answerInput(QStringLiteral("Ord"));
    editor->btnRenameNodeClick();
    EXPECT_EQ(describeFields(dest()), (QStringList{"OPPSLAG=Ord", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  [Under]",
                                             "  [Ved siden av]", "[Ny]", "[Topp]"}));

    editor->btnWriteAsXMLClick();
    const QString xml = editor->SearchLayouts()->fieldByName("SOEKE_OPPSETT_INNHOLD")->asString();
    EXPECT_TRUE(xml.contains(QStringLiteral("ID=\"%1\" NodeID=\"1\" Title=\"Ord\"").arg(field("OPPSLAG")->FieldID())))
        << xml.toStdString();
    // The closing "/>" straight after NodeID shows that no Title attribute was written for a row
    // that kept its own caption.
    EXPECT_TRUE(xml.contains(QStringLiteral("ID=\"%1\" NodeID=\"1\"/>").arg(field("STATUS_ID")->FieldID())))
        << xml.toStdString();
    editor->btnLoadFromXMLClick();
    // Right after renaming the row shows the bare "Ord". Loaded from the text, the title passes
    // through the layout's caption, which adds the field's suffix, hence "Ord (%)".
    EXPECT_EQ(describeFields(dest()), (QStringList{"OPPSLAG=Ord (%)", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  [Under]",
                                             "  [Ved siden av]", "[Ny]", "[Topp]"}));
    // Drops the edit begun by the write, which was never posted.
    editor->SearchLayouts()->cancel();
}

// Where a row lands, from the full tree ("S:") or moved within the design ("D:"),
// dropped on a row of the design, on empty space ("") or on the panel ("panel").
struct DropCase {
    const char* name;
    // The two-character prefix names the inspector the row is taken from; the rest is a field name
    // or a bracketed group caption.
    const char* dragged;
    const char* target;
    // The answer expected from the drag-over handler. The panel cases do not check it, since they
    // call the panel's drop handler alone.
    bool accepted;
    QStringList design;
};

TEST_F(SearchLayoutEditor, DropsLandWhereTheTableSays)
{
    const QStringList start{"OPPSLAG", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD"};
    // Rows from the source tree are copied, while rows of the design are moved. A drop on a field
    // row takes that row's place and pushes it down; a drop on a group appends to the group.
    // Moving Grunndata onto OPPSLAG therefore puts the group first, with both its fields still
    // under it.
    const DropCase cases[] = {
        {"onto a group: appended to it", "S:OPPRETTA", "[Grunndata]", true,
         {"OPPSLAG", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD", "  OPPRETTA"}},
        {"onto empty space: the top level's end", "S:OPPRETTA", "", true,
         {"OPPSLAG", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD", "OPPRETTA"}},
        {"onto a top-level row: its place", "S:OPPRETTA", "STATUS_ID", true,
         {"OPPSLAG", "OPPRETTA", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD"}},
        {"onto a row in a group: its place there", "S:OPPRETTA", "MERKNAD", true,
         {"OPPSLAG", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  OPPRETTA", "  MERKNAD"}},
        {"on the panel: the top level's end", "S:OPPRETTA", "panel", true,
         {"OPPSLAG", "STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD", "OPPRETTA"}},
        {"a design row onto itself: nothing", "D:STATUS_ID", "STATUS_ID", false, start},
        {"a design row into a group: moved", "D:OPPSLAG", "[Grunndata]", true,
         {"STATUS_ID", "[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD", "  OPPSLAG"}},
        {"a design row on the panel: nothing", "D:OPPSLAG", "panel", true, start},
        {"a group with its rows onto a row", "D:[Grunndata]", "OPPSLAG", true,
         {"[Grunndata]", "  ARTIKKELTYPE", "  MERKNAD", "OPPSLAG", "STATUS_ID"}},
        {"a group into its own row: refused", "D:[Grunndata]", "MERKNAD", false, start},
    };
    const int id = store(QStringLiteral("1"),
                         layoutXml({"OPPSLAG", "STATUS_ID"}, QStringLiteral("Grunndata"), {"ARTIKKELTYPE", "MERKNAD"}));
    open(kArticleTable);
    goTo(id);
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloads the stored text, so no case sees the result of the one before it.
        editor->btnLoadFromXMLClick();
        ASSERT_EQ(describeFields(dest()), start);
        const QString dragged = QString::fromLatin1(c.dragged);
        TZylInspectorRow* row = dragged.startsWith(u'S') ? sourceRow(c.dragged + 2) : destRow(dragged.mid(2));
        TZylInspectorRowDragObject* drag = editor->StartRowDrag(dragged.startsWith(u'S') ? source() : dest(), row);
        const QString target = QString::fromLatin1(c.target);
        if (target == QStringLiteral("panel")) {
            editor->pnlAddRootLevelFieldDragDrop(drag);
        } else {
            // A point 3 pixels above the viewport's lower edge lies below the last row and so
            // counts as empty space, as long as the rows do not fill the inspector.
            const QPoint at = target.isEmpty() ? QPoint(5, dest()->viewport()->height() - 3) : pointOf(destRow(target));
            EXPECT_EQ(editor->dxDestInspectorDragOver(drag, at), c.accepted);
            // Called even when the drag-over was refused, so the refused cases also prove that the
            // drop handler itself leaves the design alone.
            editor->dxDestInspectorDragDrop(drag, at);
        }
        EXPECT_EQ(describeFields(dest()), c.design) << describeFields(dest()).join(u'\n').toStdString();
    }
    // A copied row has a node field of its own on the same node and field.
    editor->dxDestInspectorDragDrop(editor->StartRowDrag(source(), sourceRow("OPPRETTA")), QPoint(5, dest()->viewport()->height() - 3));
    const zyl::Ref<IZylNodeField> copied = ZylInspectorRow_GetNodeField(dest()->topLevelRows().last());
    const zyl::Ref<IZylNodeField> original = ZylInspectorRow_GetNodeField(sourceRow("OPPRETTA"));
    // The node field objects must differ while the node and the field behind them are the same
    // objects.
    EXPECT_NE(copied.get(), original.get());
    EXPECT_EQ(copied->GetTableNode().get(), original->GetTableNode().get());
    EXPECT_EQ(copied->GetField(), original->GetField());
}

TEST_F(SearchLayoutEditor, TheDragEngineCarriesARowIntoTheDesign)
{
    open(kArticleTable);
    editor->btnLoadFromXMLClick();
    // The layout the editor opens with is not fixed here, so the test counts from whatever number
    // of rows is there.
    const int before = int(dest()->topLevelRows().size());
    platform::DragEngine& engine = platform::DragEngine::instance();
    // Takes the whole route of a mouse drag, from start over move to drop, where the tests above
    // call the editor's handlers directly. The engine is given the viewport, not the inspector, so
    // the point is in viewport coordinates.
    engine.start(editor->StartRowDrag(source(), sourceRow("OPPSLAG")));
    engine.moveTo(dest()->viewport(), QPoint(5, dest()->viewport()->height() - 3));
    EXPECT_TRUE(engine.isAccepted());
    engine.drop();
    ASSERT_EQ(int(dest()->topLevelRows().size()), before + 1);
    EXPECT_EQ(ZylInspectorRow_GetNodeField(dest()->topLevelRows().last())->GetField(), field("OPPSLAG"));
}

} // namespace
