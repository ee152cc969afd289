// A grid column's own rules for typed text: read-only columns take none, a validation
// may replace the text or refuse it with one box, button columns take typing, and check
// columns store "1" or "0" on a click or Space.

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestSession.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Checks what a column does to a value on its way into the data set, mostly by calling the model's
// setData() directly and so without an editor. SetUp binds three columns to a one-row temporary
// table: 0 is NAVN, 1 is the button column KODE and 2 is the check column FLAGG. type() sends text
// through the model and value() reads the field afterwards, so a test sees both the answer and
// what was stored. The Space key and the edit button need the grid shown and are tested through
// its widgets.
class GridColumnValidate : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        session->execute(QStringLiteral("create temp table grid_validate (rowid bigint generated always as identity unique, "
                                        "navn text, kode text, flagg text)"));
        session->execute(QStringLiteral("insert into grid_validate (navn, kode, flagg) values ('a', 'x', '1')"));
        dataSet.setSession(session.get());
        // Keeps posted changes uncommitted until TearDown rolls them back.
        dataSet.setCommitOnPost(false);
        dataSet.setSql(QStringLiteral("select navn, kode, flagg, rowid from grid_validate"));
        dataSet.open();
        source.setDataSet(&dataSet);
        for (const char* field : {"NAVN", "KODE"}) {
            // Compares the characters and not the pointers, so KODE gets the button class and NAVN
            // the mask class.
            TZylGridColumn* column = grid.createColumn(field == QLatin1String("KODE") ? TZylGridColumnClass::Button
                                                                                       : TZylGridColumnClass::Mask);
            column->setFieldName(QString::fromLatin1(field));
        }
        grid.createColumn(TZylGridColumnClass::Check)->setFieldName(QStringLiteral("FLAGG"));
        grid.setDataSource(&source);
        grid.setEditing(true);
    }
    void TearDown() override { session->rollback(); }
    // Passes on the model's own answer: false means the text was refused.
    bool type(int column, const QString& text) {
        return grid.model()->setData(grid.model()->index(0, column), text, Qt::EditRole);
    }
    // Reads the current record without moving, which is enough with a single row.
    QString value(const char* field) { return dataSet.fieldByName(QString::fromLatin1(field))->asString(); }

    std::unique_ptr<platform::Session> session;
    platform::DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

TEST_F(GridColumnValidate, ValidationReplacesOrRefusesTheTypedText) {
    QStringList validated;
    // The text comes by reference, so assigning to it changes what is stored, while an exception
    // refuses it and supplies the message for the box.
    grid.column(1)->setOnValidate([&](TZylGridColumn& column, QString& text) {
        // Noted before the check, so refused texts are listed as well.
        validated << column.fieldName() + u'=' + text;
        if (text == QLatin1String("bad"))
            throw platform::Exception(QStringLiteral("Ugyldig kode"));
        text = text.toUpper();
    });
    // Must exist before the refused text is typed, to record the box it raises.
    testsupport::MessageRecorder boxes;
    const struct {
        const char* typed;
        bool accepted;
        const char* stored;
    } cases[] = {{"y", true, "Y"}, {"bad", false, "Y"}, {"", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(type(1, QString::fromLatin1(c.typed)), c.accepted);
        EXPECT_EQ(value("KODE"), QString::fromLatin1(c.stored));
    }
    EXPECT_EQ(validated, (QStringList{"KODE=y", "KODE=bad", "KODE="}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ugyldig kode")});
    // The other column has no validation.
    EXPECT_TRUE(type(0, QStringLiteral("b")));
    // Still the three from the cases above: typing in column 0 did not run column 1's validation.
    EXPECT_EQ(validated.size(), 3);
}

TEST_F(GridColumnValidate, AReadOnlyColumnTakesNoTyping) {
    QAbstractItemModel* model = grid.model();
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    grid.column(0)->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    // The model itself must refuse the write, since setData() can be called without looking at the
    // flags.
    EXPECT_FALSE(type(0, QStringLiteral("b")));
    EXPECT_EQ(value("NAVN"), QStringLiteral("a"));
}

TEST_F(GridColumnValidate, ACheckColumnTogglesBetweenOneAndZero) {
    QAbstractItemModel* model = grid.model();
    const QModelIndex check = model->index(0, 2);
    EXPECT_TRUE(model->flags(check) & Qt::ItemIsUserCheckable);
    // The cell can be checked but not edited: it changes by toggling and opens no text editor.
    EXPECT_FALSE(model->flags(check) & Qt::ItemIsEditable);
    EXPECT_EQ(model->data(check, Qt::CheckStateRole), QVariant(Qt::Checked));
    // Takes the same way as a click would, with a check state in place of text; "1" becomes "0".
    EXPECT_TRUE(model->setData(check, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(value("FLAGG"), QStringLiteral("0"));
    // Space on the current cell toggles it back.
    grid.show();
    grid.setCurrentIndex(check);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(value("FLAGG"), QStringLiteral("1"));
    EXPECT_EQ(model->data(check, Qt::CheckStateRole), QVariant(Qt::Checked));
    // Read-only when asked.
    grid.column(2)->setReadOnly(true);
    EXPECT_FALSE(model->flags(check) & Qt::ItemIsUserCheckable);
    // The stored value is "1", so a write that slipped through would show as "0" below.
    EXPECT_FALSE(model->setData(check, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(value("FLAGG"), QStringLiteral("1"));
}

TEST_F(GridColumnValidate, AButtonColumnsEditorReportsItsButtonAndTakesTheChosenText) {
    QStringList reported;
    grid.column(1)->setOnEditButtonClick([&](TZylGridColumn& column, int button, QString& text) {
        // Gives column, button number and current text: "KODE/0/x" for the first button with the
        // stored "x".
        reported << QStringLiteral("%1/%2/%3").arg(column.fieldName()).arg(button).arg(text);
        text = QStringLiteral("valt");
    });
    grid.show();
    const QModelIndex cell = grid.model()->index(0, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    // The open editor lies inside the viewport, and the search goes down through its children to
    // reach the button.
    auto* button = grid.viewport()->findChild<QToolButton*>();
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(reported, QStringList{QStringLiteral("KODE/0/x")});
    auto* line = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    // The handler's text has reached the line edit; Return is what then stores it in the field.
    EXPECT_EQ(line->text(), QStringLiteral("valt"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(value("KODE"), QStringLiteral("valt"));
}

} // namespace
