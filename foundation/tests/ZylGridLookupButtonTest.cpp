// A look-up column whose text can be deleted and whose list names "no value" by a null
// key, and a read-only button column with its button shown at the left of every cell.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridCellButtonDelegate.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests two column kinds over one small table: a look-up column that shows a text but stores a
// key, and a button column that only reports clicks. SetUp opens a dataset whose computed field
// turns REF into a text, and ties the grid's second column to the same list of keys and texts. The
// tests drive the grid's delegate by hand or send keys and clicks, then compare shown(), the texts
// in the grid, with stored(), the keys in the table. Edits are posted at once, so stored() sees
// them without a separate post.
class GridLookupButton : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        // A temporary table belongs to this session and vanishes with it, so no clean-up is
        // needed. The second row starts with a null ref.
        session->executeScript(QStringLiteral(
            "create temp table grid_oppslag (rowid bigint generated always as identity unique, navn text, ref text);"
            "insert into grid_oppslag (navn, ref) values ('en', 'a'), ('to', null), ('tre', 'b');"));
        dataSet.setSession(session.get());
        dataSet.setSql(QStringLiteral("select rowid, navn, ref from grid_oppslag order by rowid"));
        // As a list looked up by key equality: a null key finds nothing.
        dataSet.addComputedField(QStringLiteral("REF_NAMN"), platform::ftString, platform::fkLookup, [this](const platform::DataSet& d) {
            const QVariant key = d.fieldByName(QStringLiteral("REF"))->value();
            for (const auto& [itemKey, text] : items)
                if (!key.isNull() && !itemKey.isNull() && itemKey.toString() == key.toString())
                    return QVariant(text);
            // The null key of row "to" ends here with a null text, so the "[ingen]" that the grid
            // shows for it comes from the column's own list.
            return QVariant();
        });
        dataSet.open();
        source.setDataSet(&dataSet);
        grid.setDataSource(&source);
        grid.createColumn(TZylGridColumnClass::Mask)->setFieldName(QStringLiteral("NAVN"));
        grid.createColumn(TZylGridColumnClass::Mask)->setFieldName(QStringLiteral("REF_NAMN"));
        // The column displays REF_NAMN, but a choice writes the chosen entry's key to REF.
        grid.column(1)->setLookup(QStringLiteral("REF"), [this] { return items; });
        grid.setEditing(true);
        // Each edit is posted as it is made, which lets the tests query the table straight after
        // setModelData.
        grid.setPostEachEdit(true);
    }

    QString stored() {
        // Joins the keys in row order with "-" for null, so the starting rows give "a,-,b".
        const platform::PgResult r = session->execute(QStringLiteral("select string_agg(coalesce(ref, '-'), ',' order by rowid) from grid_oppslag"));
        return r.text(0, 0);
    }
    QString shown() {
        QStringList texts;
        for (int row = 0; row < grid.rowCount(); ++row)
            texts << grid.model()->index(row, 1).data(Qt::DisplayRole).toString();
        return texts.join(u',');
    }

    // The grid is destroyed before the source and dataset it uses, and the dataset before the
    // session and the list that its computed field reads.
    std::unique_ptr<platform::Session> session;
    const QList<QPair<QVariant, QString>> items{{QVariant(), QStringLiteral("[ingen]")},
                                                {QStringLiteral("a"), QStringLiteral("A")},
                                                {QStringLiteral("b"), QStringLiteral("B")}};
    platform::DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

TEST_F(GridLookupButton, ANullKeyShowsTheListsNullEntryAndDeletingStoresNull) {
    EXPECT_EQ(shown(), "A,[ingen],B");
    QAbstractItemModel* model = grid.model();
    QAbstractItemDelegate* delegate = grid.itemDelegate();
    const QStyleOptionViewItem option;

    // Choosing entries, the null one among them, writes their keys.
    const struct {
        // The cases build on each other: "a,-,b" becomes "a,b,b", then "-,b,b", then "a,b,b"
        // again, so their order matters.
        int row;
        const char* choice;
        const char* stored;
        const char* shown;
    } choices[] = {
        {1, "B", "a,b,b", "A,B,B"},
        {0, "[ingen]", "-,b,b", "[ingen],B,B"},
        {0, "A", "a,b,b", "A,B,B"},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.choice);
        // The editor is made outside the view's own editing, so the test owns it and must fill it
        // and write it back itself.
        const std::unique_ptr<QWidget> editor(delegate->createEditor(grid.viewport(), option, model->index(c.row, 1)));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_TRUE(combo);
        delegate->setEditorData(combo, model->index(c.row, 1));
        // The list opens on the entry the cell shows, including "[ingen]" where the key is null.
        EXPECT_EQ(combo->currentText(), model->index(c.row, 1).data().toString());
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(c.choice)));
        delegate->setModelData(combo, model, model->index(c.row, 1));
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored));
        EXPECT_EQ(shown(), QString::fromUtf8(c.shown));
    }

    // Delete in the drop-down stores null only where the text can be deleted.
    for (const bool deletable : {false, true}) {
        SCOPED_TRACE(deletable);
        grid.column(1)->setLookupDeletable(deletable);
        const std::unique_ptr<QWidget> editor(delegate->createEditor(grid.viewport(), option, model->index(0, 1)));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_TRUE(combo);
        delegate->setEditorData(combo, model->index(0, 1));
        // A view installs this filter when it opens an editor itself. Here it must be done by
        // hand, or the delegate would not see the Delete key.
        combo->installEventFilter(delegate);
        QTest::keyClick(combo, Qt::Key_Delete);
        delegate->setModelData(combo, model, model->index(0, 1));
        // The pass that forbids deleting runs first and must leave "a" in place; the second pass
        // then turns that same key into null.
        EXPECT_EQ(stored(), deletable ? "-,b,b" : "a,b,b");
    }
    // So does Delete on the cell, without opening its editor.
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentIndex(model->index(1, 1));
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_FALSE(grid.editingCell());
    // Row 0 was already null from the loop above, and Delete has now cleared row 1 as well.
    EXPECT_EQ(stored(), "-,-,b");
    EXPECT_EQ(shown(), "[ingen],[ingen],B");
}

TEST_F(GridLookupButton, AButtonAtTheLeftOfAReadOnlyColumnReportsItsRowAndEditsNothing) {
    // Becomes column 2, after the two from SetUp, and shows the same field as column 0.
    TZylGridColumn* button = grid.createColumn(TZylGridColumnClass::Button);
    button->setFieldName(QStringLiteral("NAVN"));
    button->setReadOnly(true);
    button->setButtonAlwaysShownLeft(true);
    QStringList clicks;
    // The handler gets the text by reference and changes it on purpose: the checks at the end show
    // that the change reaches neither the cell nor the table.
    button->setOnEditButtonClick([&](TZylGridColumn&, int index, QString& text) {
        clicks << QStringLiteral("%1:%2:%3").arg(index).arg(text, dataSet.fieldByName(QStringLiteral("NAVN"))->asString());
        text = QStringLiteral("endra");
    });
    grid.resize(600, 300);
    grid.show();
    // The cell and button rectangles below are taken from the grid as laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, testsupport::kPatienceMs));
    ASSERT_TRUE(qobject_cast<TZylGridCellButtonDelegate*>(grid.itemDelegateForColumn(2)));

    const QRect cell = grid.visualRect(grid.model()->index(1, 2));
    const QRect buttonArea = TZylGridCellButtonDelegate::buttonRect(cell);
    // The text beside the button is no button; the button reports the row it is on.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, buttonArea.center());
    // One entry from two clicks: button 0, the cell's text "to", and the dataset's NAVN, also
    // "to", which shows that the dataset stood on the clicked row when the handler ran.
    EXPECT_EQ(clicks, QStringList{QStringLiteral("0:to:to")});
    // A double click is a usual way to open an editor, so it is tried on the button too.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, buttonArea.center());
    EXPECT_FALSE(grid.editingCell());
    EXPECT_EQ(dataSet.state(), platform::dsBrowse);
    EXPECT_EQ(session->execute(QStringLiteral("select string_agg(navn, ',' order by rowid) from grid_oppslag")).text(0, 0), "en,to,tre");
    EXPECT_EQ(grid.model()->index(1, 2).data().toString(), "to");
}

} // namespace
