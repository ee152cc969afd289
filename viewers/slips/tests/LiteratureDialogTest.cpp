// The literature dialog on the test database as "demo": a search field and the beginning
// of a text find the demo records, each once; the search fields are listed once however
// often services are handed on; grouping, a double click and an empty result.
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "viewers/slips/F_FindLitterature.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each test gets its own data module, a cloned connection and a new dialog that has been given its
// services but has not searched yet.
class LiteratureDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("demo")), TZYLFdmMain::TInitializeResult::Continue);
        services = ZYLFdmMain->GetDBServices()->CloneConnection();
        // The schema is set on the clone before the dialog receives it, so the dialog's first look
        // at the database already uses the slip archive.
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_SETLARK"));
        dialog = std::make_unique<TSelectLitteratureDlg>();
        dialog->SetDBServices(services);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the dialog that uses the services, then the
        // services, then the data module.
        dialog.reset();
        services.reset();
        // The global pointer is set to null before the delete begins, so code run by the
        // destructor does not find a half-destroyed module through it.
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    // The ids found for a field and text, in the result's order, below the test records.
    QList<int> found(const QString& field, const QString& text)
    {
        // Sets the edit text and not a list index, so a case can pass text that is not in the
        // list, such as " tittel ".
        dialog->SearchField()->setEditText(field);
        dialog->SearchText()->setText(text);
        dialog->Search();
        QList<int> ids;
        platform::DataSet* rows = dialog->DataSetLitterature();
        for (rows->first(); !rows->eof(); rows->next())
            if (rows->fieldByName(QStringLiteral("BIBL_ID"))->asInteger() < 1000)
                ids << int(rows->fieldByName(QStringLiteral("BIBL_ID"))->asInteger());
        // The loop has moved the dataset past its last row; this puts it back on the first one.
        rows->first();
        return ids;
    }

    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TSelectLitteratureDlg> dialog;
};

TEST_F(LiteratureDialog, FindsByFieldAndBeginningEachRecordOnce)
{
    const struct {
        const char* field;
        const char* text;
        QList<int> ids;
    } cases[] = {
        {"", "", {2, 1, 3}},            // every record, though each matches in three fields
        {"", "Ord", {1, 3}},            // titles beginning so
        {"forfattar", "Hald", {1}},
        {" tittel ", "Gamle", {2}},     // the field trimmed
        {"kode", "Vik.", {3}},
        {"forfattar", "Ord", {}},
    };
    // The lists are compared in order, so {2, 1, 3} also checks the sorting: Bratt, Hald, Vik.
    // "Ord" finds 1 and 3 with no field chosen but nothing under "forfattar", which shows that the
    // field narrows the search.
    for (const auto& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.field), QString::fromUtf8(c.text)), c.ids) << c.field << "/" << c.text;
}

TEST_F(LiteratureDialog, AnEmptyResultHasNoRecordAndGroupingWaitsForASearch)
{
    EXPECT_EQ(dialog->SelectedBiblId(), -1);
    EXPECT_FALSE(dialog->GroupButton()->isEnabled());
    found(QString(), QStringLiteral("Ingen slik tittel"));
    EXPECT_EQ(dialog->SelectedBiblId(), -1);
    // Having searched is what enables the button; the result may be empty, as it is here.
    ASSERT_TRUE(dialog->GroupButton()->isEnabled());
    dialog->Group();
    EXPECT_TRUE(dialog->Grid()->groupPanelVisible());
    EXPECT_FALSE(dialog->GroupButton()->isEnabled());
    // A new search takes the group panel away again.
    dialog->Search();
    EXPECT_FALSE(dialog->Grid()->groupPanelVisible());
}

TEST_F(LiteratureDialog, TheSearchFieldsAreListedOnceWhateverServicesComeAgain)
{
    const auto fields = [this] {
        QStringList names;
        for (int i = 0; i < dialog->SearchField()->count(); ++i)
            names << dialog->SearchField()->itemText(i);
        return names;
    };
    const QStringList expected{"forfattar", "kode", "tittel"};
    EXPECT_EQ(fields(), expected);
    // Handing over the same services, and then another clone, must not add the three names a
    // second time.
    dialog->SetDBServices(services);
    EXPECT_EQ(fields(), expected);
    const zyl::Ref<IZylDBServices> other = services->CloneConnection();
    dialog->SetDBServices(other);
    EXPECT_EQ(fields(), expected);
    // After the change of services the dialog must still be able to search.
    EXPECT_EQ(found(QStringLiteral("forfattar"), QStringLiteral("Vik")), QList<int>{3});
}

TEST_F(LiteratureDialog, ADoubleClickChoosesTheRow)
{
    // Set up before Execute(), which blocks until the double click inside this handler closes the
    // dialog.
    testsupport::inNextModal([this](QWidget*) {
        found(QStringLiteral("forfattar"), QStringLiteral("Bratt"));
        Q_EMIT dialog->Grid()->doubleClicked(dialog->Grid()->model()->index(0, 0));
    });
    EXPECT_TRUE(dialog->Execute());
    // The chosen id must still be readable after the dialog has closed.
    EXPECT_EQ(dialog->SelectedBiblId(), 2);
}

} // namespace
