// Operations loaded with the metadata of planted applications: reading the rows,
// registering handlers, which operations apply, the popup menu, and confirming and
// running with the confirmation dialogs answered from the event loop.
#include "MetaDataTestSupport.h"

#include "schema/ZYL_OperationConfirm.h"
#include "schema/ZYL_Operations.h"
#include "schema/ZYL_TableObjectIterators.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

using metatest::messageOf;

// Tables 95501 and 95502 belong to application 955; 95503 exists outside it.
const char* const plantedTables = R"(
    insert into skjema__tabell (tabell_id, navn, tabell_type, primaer_nokkel_felt, skjema) values
      (95501, 'OP_A', 1, 'A_ID', 'ZYL_TEST'), (95502, 'OP_B', 1, 'B_ID', 'ZYL_TEST'),
      (95503, 'OP_UTANFOR', 1, 'U_ID', 'ZYL_TEST');
    insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (955, 95501), (955, 95502);
)";

// Ends after "values" so that a test appends only its row tuples. Each has ten entries in this
// order: id, table, name, title, the five flags as texts, and the source table or null.
const char* const operationColumns =
    "insert into skjema__operasjon (operasjon_id, tabell_id, navn, tittel, rad_mot_rad, rad_mot_tabell, "
    "operasjon_paa_rad, alle_rader_i_resultatsett, er_drastisk, kilde_tabell_id) values ";

// Answers CanExecute as told and records what it was given.
class RecordingHandler final : public TZylOperationBase {
public:
    explicit RecordingHandler(bool canExecute = true, QString failure = {})
        : canExecute_(canExecute), failure_(std::move(failure))
    {
    }
    // Counts the call and stores the arguments before raising, so a failing run still leaves a
    // trace for the test.
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override
    {
        ++executed;
        last = arguments;
        if (!failure_.isEmpty())
            throw Exception(failure_);
    }
    bool CanExecute(const zyl::Ref<IZylOperationArguments>& arguments) override
    {
        ++asked;
        last = arguments;
        return canExecute_;
    }
    int executed = 0;
    int asked = 0;
    // Written by both Execute and CanExecute, so a test must look at it before the next call of
    // either.
    zyl::Ref<IZylOperationArguments> last;

private:
    bool canExecute_;
    QString failure_;
};

class Operations : public metatest::SessionTest {
protected:
    void SetUp() override { logOn(QStringLiteral("zyltest")); }

    // Plants tables and operations together and builds application 955 from them. The returned
    // pointer does not hold a reference: the built metadata keeps the system alive, so it must not
    // be used after another build.
    IZylOperationSystem* load(const QString& operationRows)
    {
        plant(QString::fromLatin1(plantedTables) + QString::fromLatin1(operationColumns) + operationRows);
        return build(955)->GetOperationSystem().get();
    }

    // Order and repeats of tableIds are kept: {95502, 95501} gives a mixed selection, {95502,
    // 95502} two objects of one table. All get the object id "1", as only their tables matter
    // here.
    zyl::Ref<IZylTableObjectIterator> objectsOf(const std::vector<int>& tableIds)
    {
        zyl::Ref<TZylSimpleTableObjectIterator> objects(new TZylSimpleTableObjectIterator);
        for (int id : tableIds)
            objects->Add(table(id), QStringLiteral("1"));
        return objects;
    }
};

// Maps a null table to 0, which none of the planted tables uses, so expected values can be written
// as plain ids.
int tableIdOf(TZylMetaData_Table* table)
{
    return table ? table->TableID() : 0;
}

// Of the four rows three are expected. UTANFOR hangs on 95503, which the application does not
// have, and is left out without an error. ANDRE names the same table merely as its source, so it
// is loaded with no source table.
TEST_F(Operations, LoadReadsEveryRowOfTheApplicationsTablesInIdOrder)
{
    // Inserted out of order; the flags use several of the accepted Boolean texts.
    IZylOperationSystem* system = load(R"(
        (95530, 95501, 'TREDJE', 'Tredje', 'no', 'yes', 'FALSE', 'true', '1', null),
        (95510, 95501, 'FYRSTE', 'Fyrste', '1', '0', '0', '0', '0', 95502),
        (95520, 95502, 'ANDRE', 'Andre', '0', '1', '1', '1', '0', 95503),
        (95540, 95503, 'UTANFOR', 'Utanfor', '1', '1', '1', '1', '1', null);
    )");
    struct Expected {
        const char* name;
        const char* title;
        int tableId;
        const char* tableName;
        bool rowToRow, rowToTable, onRow, allRows, drastic;
        int sourceTableId;   // 0: none (null, or a table outside the metadata)
    };
    const Expected expected[] = {
        {"FYRSTE", "Fyrste", 95501, "OP_A", true, false, false, false, false, 95502},
        {"ANDRE", "Andre", 95502, "OP_B", false, true, true, true, false, 0},
        {"TREDJE", "Tredje", 95501, "OP_A", false, true, false, true, true, 0},
    };
    const zyl::Ref<IZylOperations> operations = system->GetOperations();
    ASSERT_EQ(operations->GetCount(), int(std::size(expected)));
    for (int i = 0; i < operations->GetCount(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        const zyl::Ref<IZylOperation> operation = operations->GetItem(i);
        EXPECT_EQ(operation->GetName(), e.name);
        EXPECT_EQ(operation->GetTitle(), e.title);
        EXPECT_EQ(tableIdOf(operation->GetTable()), e.tableId);
        EXPECT_EQ(operation->GetSchema(), "ZYL_TEST");
        EXPECT_EQ(operation->GetTableName(), e.tableName);
        const std::vector<bool> flags{operation->GetRowToRow(), operation->GetRowToTable(),
                                      operation->GetOperationOnRow(), operation->GetAllRowsInResultSet(),
                                      operation->IsDrastic()};
        EXPECT_EQ(flags, (std::vector<bool>{e.rowToRow, e.rowToTable, e.onRow, e.allRows, e.drastic}));
        EXPECT_EQ(tableIdOf(operation->GetSourceTable()), e.sourceTableId);
        EXPECT_FALSE(operation->GetHandler());
        EXPECT_EQ(operations->FindByID(operation->GetOperationID()), operation);
        // The id is a running number and not operasjon_id: the rows 95510 and 95520 lie ten apart,
        // yet their operation ids differ by one.
        if (i > 0) {
            EXPECT_EQ(operation->GetOperationID(), operations->GetItem(i - 1)->GetOperationID() + 1);
        }
    }

    // A rebuilt metadata numbers its operations anew.
    const int lastId = operations->GetItem(2)->GetOperationID();
    // The numbering runs on instead of starting over: if the last id was 12, the first operation
    // of the new build gets 13.
    build(955);
    EXPECT_EQ(metaData->GetOperationSystem()->GetOperations()->GetItem(0)->GetOperationID(), lastId + 1);
}

TEST_F(Operations, TheDemoApplicationsSeeOnlyTheOperationsOfTheirOwnTables)
{
    // The names are compared as whole ordered lists, so a missing, a foreign and a misplaced
    // operation all fail. EKSPORTER is expected under both 1 and 2.
    const std::pair<int, QStringList> cases[] = {
        {1, {"SLAA_SAMAN", "SET_STATUS", "KNYT_TIL_KJELDE", "EKSPORTER"}},
        {2, {"EKSPORTER"}},
        {-1,
         {"ZYL_LEKS_BRIMLEX_UTSKRIFT", "ZYL_LEKS_BRIMLEX_STATUS", "ZYL_LEKS_BRIMLEX_REDAKTØR",
          "ZYL_LEKS_BRIMLEX_KOMMENTAR", "ZYL_NAMN_KORTARKIV_VRAE_STATUS"}},
    };
    for (const auto& [applicationId, names] : cases) {
        SCOPED_TRACE(applicationId);
        const zyl::Ref<IZylOperations> operations = build(applicationId)->GetOperationSystem()->GetOperations();
        QStringList loaded;
        for (int i = 0; i < operations->GetCount(); ++i)
            loaded << operations->GetItem(i)->GetName();
        EXPECT_EQ(loaded, names);
    }
}

struct BadRow {
    const char* name;
    const char* row;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name with it; without
// it a failure would show the raw bytes of the struct. It has to stay in the namespace of BadRow.
void PrintTo(const BadRow& row, std::ostream* os)
{
    *os << row.name;
}

class OperationBadRow : public Operations, public ::testing::WithParamInterface<BadRow> {};

TEST_P(OperationBadRow, StopsTheMetadataBuild)
{
    // Planting must succeed, so that the error checked below comes from the build: the database
    // accepts these rows, and only reading them as metadata fails.
    plant(QString::fromLatin1(plantedTables) + QString::fromLatin1(operationColumns)
          + QString::fromUtf8(GetParam().row));
    EXPECT_EQ(messageOf([&] { build(955); }), QString::fromUtf8(GetParam().error));
}

// A null flag is read as empty text, hence the two blanks in its message. In the last case table
// 95599 is assigned to the application but has no row in skjema__tabell. That is an error, unlike
// a table not assigned to the application, whose operations are skipped.
INSTANTIATE_TEST_SUITE_P(
    Rows, OperationBadRow,
    ::testing::Values(
        BadRow{"NullFlag", "(95550, 95501, 'TOM', 'Tom', '1', '0', null, '0', '0', null)",
               "Couldn't cast  to boolean."},
        BadRow{"OtherText", "(95550, 95501, 'JA', 'Ja', '1', '0', '0', '0', 'ja', null)",
               "Couldn't cast ja to boolean."},
        BadRow{"TableOutsideTheMetadata",
               "(95550, 95599, 'BORTE', 'Borte', '1', '0', '0', '0', '0', null);"
               "insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (955, 95599)",
               "Klarte ikke finne tabell for tableID=95599 som burde være assosiert med tabell i forbindelse "
               "med operasjon: BORTE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Operations, HandlersGoToTheFirstOperationOfTheirNamesAndTheLastRegistrationWins)
{
    // The first two rows differ only in the case of their names, and the lookup ignores case. The
    // second is therefore shadowed by the first and never gets a handler.
    IZylOperationSystem* system = load(R"(
        (95510, 95501, 'DOBBEL', 'Fyrste', '1', '1', '1', '0', '0', null),
        (95520, 95501, 'dobbel', 'Andre', '1', '1', '1', '0', '0', null),
        (95530, 95502, 'DOBBEL', 'Paa B', '1', '1', '1', '0', '0', null);
    )");
    const zyl::Ref<IZylOperations> operations = system->GetOperations();
    const zyl::Ref<IZylOperationHandler> first(new RecordingHandler);
    const zyl::Ref<IZylOperationHandler> second(new RecordingHandler);
    struct Step {
        const char* schema;
        const char* table;
        const char* name;
        zyl::Ref<IZylOperationHandler> handler;
        bool found;
        std::vector<zyl::Ref<IZylOperationHandler>> handlersAfter;   // of the three, in list order
    };
    // The steps build on each other: the second replaces `first` by `second` on the first
    // operation, the third reaches the same name on the other table, and the last two find
    // nothing, return false and change nothing.
    const Step steps[] = {
        {"ZYL_TEST", "OP_A", "DOBBEL", first, true, {first, nullptr, nullptr}},
        {"zyl_test", "op_a", "Dobbel", second, true, {second, nullptr, nullptr}},
        {"ZYL_TEST", "OP_B", "dobbel", first, true, {second, nullptr, first}},
        {"ANNA", "OP_A", "DOBBEL", first, false, {second, nullptr, first}},
        {"ZYL_TEST", "OP_A", "FINST_IKKJE", first, false, {second, nullptr, first}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.schema) + "." + s.table + "." + s.name);
        EXPECT_EQ(system->RegisterHandler(s.schema, s.table, s.name, s.handler), s.found);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(operations->GetItem(i)->GetHandler(), s.handlersAfter[i]) << "operation " << i;
    }
    // Lookup by table follows the same rule: "dobbel" on 95501 gives operation 0 although
    // operation 1 has exactly that spelling.
    EXPECT_EQ(operations->FindForTable(table(95502), "DOBBEL"), operations->GetItem(2));
    EXPECT_EQ(operations->FindForTable(table(95501), "dobbel"), operations->GetItem(0));
    EXPECT_FALSE(operations->FindForTable(table(95502), "ANNA"));
}

struct ApplicabilityCase {
    const char* name;           // also the operation's name
    const char* flags;          // rad_mot_rad, rad_mot_tabell, operasjon_paa_rad as '1'/'0' texts
    int operationTable;
    int sourceTable;            // 0: none
    bool withHandler;
    // What CanExecute would answer. Cases where the handler must not be asked can set it against
    // the expected result, as SOURCE_MATCHES does: false here, yet the operation applies.
    bool handlerCanExecute;
    TZylOperationMode mode;
    std::vector<int> objectTables;
    bool applies;
    bool handlerAsked;
};

TEST_F(Operations, ApplicableOperationsFollowTableHandlerModeAndSourceTable)
{
    // To apply, an operation needs a handler, the right table and the flag of the mode. For
    // operations on rows that is enough. Otherwise a source table, if there is one, must match
    // every object and settles the matter without the handler; without one, CanExecute decides.
    const ApplicabilityCase cases[] = {
        {"NO_HANDLER", "'1', '1', '1'", 95501, 0, false, true, ZylModeRowToRow, {95501}, false, false},
        {"OTHER_TABLE", "'1', '1', '1'", 95502, 0, true, true, ZylModeRowToRow, {95501}, false, false},
        {"MODE_NOT_SET", "'0', '1', '1'", 95501, 0, true, true, ZylModeRowToRow, {95501}, false, false},
        {"HANDLER_SAYS_NO", "'1', '1', '1'", 95501, 0, true, false, ZylModeRowToRow, {95501}, false, true},
        {"HANDLER_SAYS_YES", "'0', '1', '0'", 95501, 0, true, true, ZylModeRowToTable, {95501}, true, true},
        {"ON_ROWS_IGNORES_HANDLER", "'0', '0', '1'", 95501, 0, true, false, ZylModeOperationOnRow, {95501}, true,
         false},
        {"ON_ROWS_IGNORES_SOURCE", "'0', '0', '1'", 95501, 95502, true, true, ZylModeOperationOnRow, {95501}, true,
         false},
        {"ON_ROWS_NOT_SET", "'1', '1', '0'", 95501, 0, true, true, ZylModeOperationOnRow, {95501}, false, false},
        {"SOURCE_MATCHES", "'1', '0', '0'", 95501, 95502, true, false, ZylModeRowToRow, {95502, 95502}, true, false},
        {"SOURCE_DIFFERS", "'1', '0', '0'", 95501, 95502, true, true, ZylModeRowToRow, {95501}, false, false},
        {"SOURCE_TWO_TABLES", "'1', '0', '0'", 95501, 95502, true, true, ZylModeRowToRow, {95502, 95501}, false,
         false},
    };
    QString rows;
    // Ascending ids in case order, since operations are listed by id: this makes operation i
    // belong to case i.
    int id = 95510;
    // The first case becomes (95510, 95501, 'NO_HANDLER', 'Tittel', '1', '1', '1', '0', '0',
    // null); the two fixed zeros are the all-rows and the drastic flag.
    for (const ApplicabilityCase& c : cases)
        rows += QStringLiteral("%1(%2, %3, '%4', 'Tittel', %5, '0', '0', %6)")
                    .arg(rows.isEmpty() ? "" : ", ")
                    .arg(id++)
                    .arg(c.operationTable)
                    .arg(c.name, c.flags)
                    .arg(c.sourceTable ? QString::number(c.sourceTable) : QStringLiteral("null"));
    const zyl::Ref<IZylOperations> all = load(rows)->GetOperations();

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const ApplicabilityCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const zyl::Ref<IZylOperation> operation = all->GetItem(i);
        ASSERT_EQ(operation->GetName(), c.name);
        const zyl::Ref<RecordingHandler> handler(new RecordingHandler(c.handlerCanExecute));
        if (c.withHandler)
            operation->SetHandler(handler);
        const zyl::Ref<IZylOperations> one(new TZylOperations);
        one->Add(operation);
        const zyl::Ref<IZylTableObjectIterator> objects = objectsOf(c.objectTables);
        const zyl::Ref<IZylTableObjectIterator> source = objectsOf({95502});

        // The target is 95501 throughout; OTHER_TABLE fails because its operation belongs to
        // 95502. The result must be a list of its own, even when nothing is filtered out.
        const zyl::Ref<IZylOperations> applicable = one->GetApplicable(objects, source, table(95501), c.mode);
        EXPECT_EQ(applicable->GetCount(), c.applies ? 1 : 0);
        EXPECT_NE(applicable, one);
        // Checked before AnyApplicable, which asks the handler a second time.
        EXPECT_EQ(handler->asked, c.handlerAsked ? 1 : 0);
        if (c.handlerAsked) {
            ASSERT_TRUE(handler->last);
            EXPECT_EQ(handler->last->GetMode(), c.mode);
            EXPECT_EQ(handler->last->GetObjects(), objects);
            EXPECT_EQ(handler->last->GetSource(), source);
        }
        EXPECT_EQ(one->AnyApplicable(objects, c.mode, table(95501)), c.applies);
        // `last` now stems from AnyApplicable, which takes no source objects, so the handler must
        // have been given an empty source.
        if (c.handlerAsked) {
            EXPECT_FALSE(handler->last->GetSource()) << "asked without source objects";
        }
        operation->SetHandler({});
    }
}

TEST_F(Operations, ApplicableListsKeepListOrderAndAModeOutsideTheThreeIsRefused)
{
    // Only TO lacks the row-to-row flag, so it drops out of the middle and TRE moves up from index
    // 2 to 1.
    const zyl::Ref<IZylOperations> all = load(R"(
        (95510, 95501, 'EIN', 'Ein', '1', '0', '0', '0', '0', null),
        (95520, 95501, 'TO', 'To', '0', '0', '0', '0', '0', null),
        (95530, 95501, 'TRE', 'Tre', '1', '0', '0', '0', '0', null);
    )")->GetOperations();
    for (int i = 0; i < all->GetCount(); ++i)
        all->GetItem(i)->SetHandler(zyl::Ref<IZylOperationHandler>(new RecordingHandler));
    const zyl::Ref<IZylOperations> applicable =
        all->GetApplicable(objectsOf({95501}), {}, table(95501), ZylModeRowToRow);
    ASSERT_EQ(applicable->GetCount(), 2);
    EXPECT_EQ(applicable->GetItem(0), all->GetItem(0));
    EXPECT_EQ(applicable->GetItem(1), all->GetItem(2));
    // The cast makes a value outside the handled modes. It must raise and not simply count as a
    // mode that does not apply.
    EXPECT_THROW(all->GetItem(0)->AppliesToMode(TZylOperationMode(3)), EAssertionFailed);
    EXPECT_TRUE(messageOf([&] { all->GetItem(0)->AppliesToMode(TZylOperationMode(3)); })
                    .contains("Ukjent operasjonstype (Supports)"));
}

TEST_F(Operations, MenuItemsCarryTitleAndIdAndSplitAllRowOperations)
{
    // ALLE has the all-rows flag, which is what makes FillMenu split it when asked to; MARKERTE
    // stays a single item.
    const zyl::Ref<IZylOperations> operations = load(R"(
        (95510, 95501, 'MARKERTE', 'Merk', '1', '0', '0', '0', '0', null),
        (95520, 95501, 'ALLE', 'Alle', '1', '0', '0', '1', '0', null);
    )")->GetOperations();
    const int merk = operations->GetItem(0)->GetOperationID();
    const int alle = operations->GetItem(1)->GetOperationID();
    using Item = std::pair<QString, int>;
    struct Case {
        bool clearFirst;
        bool split;
        std::vector<Item> items;
    };
    const Item old{"Gammal", 0};
    // Both halves of a split operation carry the same id, so the id alone does not tell a click
    // handler which rows are meant.
    const Case cases[] = {
        {true, true, {{"Merk", merk}, {"Alle  (Markerte rader)", alle}, {"Alle  (Alle rader)", alle}}},
        {true, false, {{"Merk", merk}, {"Alle", alle}}},
        {false, false, {old, {"Merk", merk}, {"Alle", alle}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clear " << c.clearFirst << ", split " << c.split);
        QMenu menu;
        menu.addAction(old.first)->setData(old.second);
        std::vector<Item> clicked;
        operations->FillMenu(&menu, c.clearFirst, [&clicked](QObject* sender) {
            auto* item = qobject_cast<QAction*>(sender);
            clicked.emplace_back(item->text(), item->data().toInt());
        }, c.split);
        std::vector<Item> items;
        for (QAction* item : menu.actions()) {
            items.emplace_back(item->text(), item->data().toInt());
            // The old entry does not come from FillMenu, so it is neither checked nor triggered.
            // The new items must be children of the menu, so that they are freed with it.
            if (item->text() != old.first) {
                EXPECT_EQ(item->parent(), &menu);
                item->trigger();
            }
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(clicked, std::vector<Item>(c.items.begin() + (c.clearFirst ? 0 : 1), c.items.end()));
    }
}

// Answers the confirmation dialogs as they come: ticks the switch-off box when asked
// and clicks the button; records what each dialog showed. A dialog nobody expected is
// recorded and closed, so the test fails instead of hanging.
class ConfirmationAnswerer {
public:
    struct Shown {
        QString caption;
        QString operationTitle;
        bool hasSwitchOff;
    };

    // A dialog holds the test up in its own event loop. The timer keeps firing in that loop every
    // 10 ms and so can answer from there; it stops when this object goes.
    ConfirmationAnswerer()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    // Answers are used up in the order they were queued, one per dialog, so this must be called
    // before the dialog opens.
    void expect(bool tick, const QString& button) { answers_.push_back({tick, button}); }
    // Hands the records over and empties the list, so the next step sees just its own dialogs.
    std::vector<Shown> takeShown() { return std::exchange(shown_, {}); }

private:
    struct Answer {
        bool tick;
        QString button;
    };

    // One timer tick. Without a modal dialog it does nothing; otherwise it clicks the wanted
    // button or rejects, since a dialog left open would hold up the test for good.
    void answer()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memOperationCaption"));
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkDisableConfirmation"));
        // Recorded before the click, after which the dialog may be gone. A missing memo gives an
        // empty title, a missing box hasSwitchOff = false.
        shown_.push_back({dialog->windowTitle(), memo ? memo->toPlainText() : QString(), box != nullptr});
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
            dialog->reject();
            return;
        }
        // Taken as a copy, because the erase destroys the element that front() refers to.
        const Answer a = answers_.front();
        answers_.erase(answers_.begin());
        // The dialog of a drastic operation has no box; a wanted tick is then passed over, and
        // hasSwitchOff tells the test.
        if (a.tick && box)
            box->setChecked(true);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == a.button) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << a.button.toStdString();
        dialog->reject();
    }

    QTimer timer_;
    std::vector<Answer> answers_;
    std::vector<Shown> shown_;
};

TEST_F(Operations, ConfirmAndRunAsksAsTheSwitchOffListAndTheDrasticFlagSay)
{
    const zyl::Ref<IZylOperations> operations = load(R"(
        (95510, 95501, 'VANLEG', 'Vanleg operasjon', '1', '0', '0', '0', '0', null),
        (95520, 95501, 'DRASTISK', 'Drastisk sletting', '1', '0', '0', '0', '1', null),
        (95530, 95501, 'SPOER', 'Spør kvar gong', '1', '0', '0', '0', '0', null);
    )")->GetOperations();
    // One handler serves all the operations, so runs are counted as the difference over each step.
    const zyl::Ref<RecordingHandler> handler(new RecordingHandler);
    for (int i = 0; i < operations->GetCount(); ++i)
        operations->GetItem(i)->SetHandler(handler);
    const QString normal = QStringLiteral("Bekreft operasjon");
    const QString drastic = QStringLiteral("Bekreft *DRASTISK* operasjon");

    struct Step {
        const char* what;
        int operation;
        std::optional<std::pair<bool, QString>> answer;   // tick, button; none: no dialog expected
        QString caption;
        bool confirmed;
    };
    // The order matters, since a switch-off lasts from step to step. The ticked cancel leaves the
    // list alone, so the second step still asks; its tick with OK takes effect, and the third runs
    // without a dialog. The last two show that OK without the tick switches nothing off.
    const Step steps[] = {
        {"tick and cancel runs nothing", 0, {{true, "Avbryt"}}, normal, false},
        {"a cancelled tick switches nothing off", 0, {{true, "OK"}}, normal, true},
        {"then it runs unasked", 0, std::nullopt, {}, true},
        {"drastic ignores its switched-off id (cancel)", 1, {{false, "Avbryt"}}, drastic, false},
        {"drastic ignores its switched-off id (OK)", 1, {{false, "OK"}}, drastic, true},
        {"OK without the tick", 2, {{false, "OK"}}, normal, true},
        {"asks again", 2, {{false, "Avbryt"}}, normal, false},
    };

    ConfirmationAnswerer answerer;
    // The drastic operation's id goes on the switched-off list through the normal question.
    answerer.expect(true, "OK");
    EXPECT_TRUE(ConfirmOperation(operations->GetItem(1).get()));
    // Drops the record of this dialog, or the first step would find two.
    answerer.takeShown();

    const zyl::Ref<IZylTableObjectIterator> objects = objectsOf({95501});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const zyl::Ref<IZylOperation> operation = operations->GetItem(s.operation);
        if (s.answer)
            answerer.expect(s.answer->first, s.answer->second);
        const int executedBefore = handler->executed;
        // The result and the handler have to agree: true goes with one run, false with none.
        EXPECT_EQ(operation->ConfirmAndRun(objects, {}, ZylModeRowToRow), s.confirmed);
        EXPECT_EQ(handler->executed - executedBefore, s.confirmed ? 1 : 0);
        const std::vector<ConfirmationAnswerer::Shown> shown = answerer.takeShown();
        ASSERT_EQ(shown.size(), s.answer ? 1u : 0u);
        if (s.answer) {
            EXPECT_EQ(shown[0].caption, s.caption);
            EXPECT_EQ(shown[0].operationTitle, operation->GetTitle());
            EXPECT_EQ(shown[0].hasSwitchOff, !operation->IsDrastic());
        }
        if (s.confirmed) {
            EXPECT_EQ(handler->last->GetOperation(), operation);
            EXPECT_EQ(handler->last->GetObjects(), objects);
            EXPECT_EQ(handler->last->GetMode(), ZylModeRowToRow);
        }
    }
}

TEST_F(Operations, WithoutAHandlerRunRaisesAndConfirmAndRunDoesNothingWhileHandlerErrorsPassThrough)
{
    // The drastic flag would call for a dialog, so the silent refusal below shows that a missing
    // handler is noticed before the question is asked.
    const zyl::Ref<IZylOperation> operation = load(R"(
        (95510, 95501, 'UTAN', 'Utan handsamar', '1', '0', '0', '0', '1', null);
    )")->GetOperations()->GetItem(0);
    const zyl::Ref<IZylTableObjectIterator> objects = objectsOf({95501});

    ConfirmationAnswerer answerer;   // fails the test for any dialog
    EXPECT_FALSE(operation->ConfirmAndRun(objects, {}, ZylModeRowToRow));
    EXPECT_EQ(messageOf([&] { operation->Run(objects, {}, ZylModeRowToRow); }), "No Operation Handler");
    EXPECT_TRUE(answerer.takeShown().empty());

    operation->SetHandler(zyl::Ref<IZylOperationHandler>(new RecordingHandler(true, "Handsamaren feila")));
    answerer.expect(false, "OK");
    // The dialog is answered with OK first; only then does Execute raise, and its text reaches the
    // caller unchanged.
    EXPECT_EQ(messageOf([&] { operation->ConfirmAndRun(objects, {}, ZylModeRowToRow); }), "Handsamaren feila");
    EXPECT_EQ(answerer.takeShown().size(), 1u);
}

} // namespace
