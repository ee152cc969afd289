// Editing cells of an editable grid: the spin box and look-up drop-down editors, posting
// to the dataset, and a refused value shown with the row left as it was.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>

namespace {

// The steps share one table and one grid, so their order matters. Row 0 is changed through the
// editors to 42 and 'tvo', while row 1 keeps its inserted values until the refused edit near the
// end.
TEST(GridColumnEditors, CellsAreEditedThroughTheirEditorsAndPostedOrRefused) {
    auto session = testsupport::connectedSession();
    // A temporary table is visible only to the session that made it, so the dataset and the later
    // checks must use this same session. The check constraint is what refuses a value further
    // down.
    session->executeScript(QStringLiteral(
        "create temp table grid_redigering (rowid bigint generated always as identity unique, navn text, "
        "prioritet integer check (prioritet between 1 and 99), ref integer);"
        "insert into grid_redigering (navn, prioritet, ref) values ('en', 5, 1), ('to', 6, 2);"));
    platform::DataSet dataSet;
    dataSet.setSession(session.get());
    dataSet.setSql(QStringLiteral("select rowid, navn, prioritet, ref from grid_redigering order by rowid"));
    const QList<QPair<QVariant, QString>> references{{1, QStringLiteral("ein")}, {2, QStringLiteral("tvo")}};
    // REF_NAMN is worked out from REF for the row at hand and is not a column of the table. Row 0
    // holds REF 1 and so shows "ein".
    dataSet.addComputedField(QStringLiteral("REF_NAMN"), platform::ftString, platform::fkLookup, [&](const platform::DataSet& d) {
        for (const auto& [key, text] : references)
            if (key.toInt() == d.fieldByName(QStringLiteral("REF"))->asInteger())
                return QVariant(text);
        // A REF that matches no key gives a null value, not an error.
        return QVariant();
    });
    dataSet.open();
    TZylDataSource source;
    source.setDataSet(&dataSet);
    TZylGrid grid;
    grid.setDataSource(&source);
    // The order here fixes the column numbers used below: 0 is NAVN, 1 is PRIORITET and 2 is
    // REF_NAMN.
    for (const char* field : {"NAVN", "PRIORITET", "REF_NAMN"})
        grid.createColumn(TZylGridColumnClass::Mask)->setFieldName(QString::fromLatin1(field));
    grid.column(1)->setSpinRange(1, 99);
    // The column shows REF_NAMN but is edited through REF: the user picks a text and its key is
    // stored.
    grid.column(2)->setLookup(QStringLiteral("REF"), [&] { return references; });
    QAbstractItemModel* model = grid.model();
    // Reads the table by SQL, past the dataset and the grid, so a match proves that the edit was
    // posted. Both queries order by rowid, which makes the offset equal to the grid's row number.
    const auto stored = [&](const char* column, int row) {
        return session->execute(QStringLiteral("select %1 from grid_redigering order by rowid offset %2 limit 1")
                                    .arg(QLatin1String(column))
                                    .arg(row))
            .value(0, 0);
    };

    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable) << "only shows until made editable";
    grid.setEditing(true);
    // No post is called anywhere in this test; with this set, an edit reaches the table as soon as
    // the model takes it.
    grid.setPostEachEdit(true);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    // A read-only column wins over the grid's editing switch, both in the flags and when a value
    // is set directly on the model.
    grid.column(0)->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("x"), Qt::EditRole));
    grid.column(0)->setReadOnly(false);

    QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate = grid.itemDelegate();
    // The editor has the viewport as parent but is owned here. It is declared after the grid and
    // so deleted first, and a deleted child widget leaves its parent's list.
    const std::unique_ptr<QWidget> spinEditor(delegate->createEditor(grid.viewport(), option, model->index(0, 1)));
    auto* spin = qobject_cast<QSpinBox*>(spinEditor.get());
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 99);
    delegate->setEditorData(spin, model->index(0, 1));
    EXPECT_EQ(spin->value(), 5);
    // The new value must lie within 1 to 99, because a spin box clamps anything outside its range.
    spin->setValue(42);
    delegate->setModelData(spin, model, model->index(0, 1));
    EXPECT_EQ(stored("prioritet", 0).toInt(), 42);
    EXPECT_EQ(grid.cellValue(0, 1).toInt(), 42);

    const std::unique_ptr<QWidget> choiceEditor(delegate->createEditor(grid.viewport(), option, model->index(0, 2)));
    auto* choices = qobject_cast<QComboBox*>(choiceEditor.get());
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->count(), 2);
    EXPECT_EQ(choices->maxVisibleItems(), QComboBox().maxVisibleItems()) << "the drop-down's own number unless set";
    grid.column(2)->setDropDownRows(20);
    // A second editor is made after the change; the first one is kept for the choice made further
    // down.
    const std::unique_ptr<QWidget> longerEditor(delegate->createEditor(grid.viewport(), option, model->index(0, 2)));
    EXPECT_EQ(qobject_cast<QComboBox*>(longerEditor.get())->maxVisibleItems(), 20);
    // Asked for, the drop-down opens as soon as the editor does.
    grid.show();
    grid.column(2)->setDropDownAtOnce(true);
    // The grid was shown first because a child widget, and so its popup, cannot be visible while
    // its parent is hidden.
    const std::unique_ptr<QWidget> atOnceEditor(delegate->createEditor(grid.viewport(), option, model->index(0, 2)));
    auto* atOnce = qobject_cast<QComboBox*>(atOnceEditor.get());
    atOnce->show();
    // This editor was made before the option was turned on, so it serves as the contrast: shown as
    // well, it must stay closed.
    longerEditor->show();
    // Waiting runs the event loop, so the popup may open a little after the editor is shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return atOnce->view()->isVisible(); }, testsupport::kPatienceMs));
    atOnce->hidePopup();
    EXPECT_FALSE(qobject_cast<QComboBox*>(longerEditor.get())->view()->isVisible()) << "only when asked";
    grid.column(2)->setDropDownAtOnce(false);
    delegate->setEditorData(choices, model->index(0, 2));
    EXPECT_EQ(choices->currentText(), "ein");
    // Index 1 is the second reference, key 2 with text "tvo". The checks below expect the key in
    // the table and the text in the grid.
    choices->setCurrentIndex(1);
    delegate->setModelData(choices, model, model->index(0, 2));
    EXPECT_EQ(stored("ref", 0).toInt(), 2);
    EXPECT_EQ(grid.cellValue(0, 2).toString(), "tvo");

    // A value the database refuses is shown; the row keeps what it held.
    testsupport::MessageRecorder messages;
    // Setting the value on the model goes round the spin box, so 100 gets as far as the table's
    // check of 1 to 99.
    EXPECT_FALSE(model->setData(model->index(1, 1), 100, Qt::EditRole));
    ASSERT_EQ(messages.texts().size(), 1);
    // PostgreSQL names the table in its message about a broken check constraint, so the name shows
    // that the database's own text was passed on.
    EXPECT_TRUE(messages.texts().first().contains("grid_redigering")) << messages.texts().first().toStdString();
    // The failed edit must not stay open; the next edit of the same row, which is valid, has to
    // succeed.
    EXPECT_EQ(dataSet.state(), platform::dsBrowse);
    EXPECT_EQ(stored("prioritet", 1).toInt(), 6);
    EXPECT_EQ(grid.cellValue(1, 1).toInt(), 6);
    EXPECT_TRUE(model->setData(model->index(1, 0), QStringLiteral("seks"), Qt::EditRole));
    EXPECT_EQ(stored("navn", 1).toString(), "seks");
}

} // namespace
