// A grid's editing rules: read-only columns take no typing, a validation may replace the
// text or refuse it with one box, button columns take typing and report their button,
// check columns store "1" or "0" on a click or Space; Down, Insert and Ctrl+Delete add
// and remove rows when allowed; leaving the grid is told, and drops an untouched new row.

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class GridEditRules : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        session->execute(QStringLiteral("create temp table grid_validate (rowid bigint generated always as identity unique, "
                                        "navn text, kode text, flagg text)"));
        session->execute(QStringLiteral("insert into grid_validate (navn, kode, flagg) values ('a', 'x', '1')"));
        dataSet.setSession(session.get());
        dataSet.setCommitOnPost(false);
        dataSet.setSql(QStringLiteral("select navn, kode, flagg, rowid from grid_validate"));
        dataSet.open();
        source.setDataSet(&dataSet);
        for (const char* field : {"NAVN", "KODE"}) {
            TZylGridColumn* column = grid.createColumn(field == QLatin1String("KODE") ? TZylGridColumnClass::Button
                                                                                       : TZylGridColumnClass::Mask);
            column->setFieldName(QString::fromLatin1(field));
        }
        grid.createColumn(TZylGridColumnClass::Check)->setFieldName(QStringLiteral("FLAGG"));
        grid.setDataSource(&source);
        grid.setEditing(true);
    }
    void TearDown() override {
        if (session) session->rollback();
    }
    bool type(int column, const QString& text) {
        return grid.model()->setData(grid.model()->index(0, column), text, Qt::EditRole);
    }
    QString value(const char* field) { return dataSet.fieldByName(QString::fromLatin1(field))->asString(); }
    // Shows the grid in an active window of its own, with a line edit (other) below it for
    // a test that leaves the grid for another widget; false when the window never got active.
    bool showInActiveWindow(bool withOther) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        grid.setParent(window.get());
        layout->addWidget(&grid);
        if (withOther) {
            other = new QLineEdit(window.get());
            layout->addWidget(other);
        }
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get(), testsupport::kPatienceMs);
    }
    // The grid is the fixture's own: it leaves the window before the window goes.
    ~GridEditRules() override {
        if (window)
            grid.setParent(nullptr);
    }

    std::unique_ptr<platform::Session> session;
    platform::DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
};

TEST_F(GridEditRules, ValidationReplacesOrRefusesTheTypedText) {
    QStringList validated;
    grid.column(1)->setOnValidate([&](TZylGridColumn& column, QString& text) {
        validated << column.fieldName() + u'=' + text;
        if (text == QLatin1String("bad"))
            throw platform::Exception(QStringLiteral("Ugyldig kode"));
        text = text.toUpper();
    });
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
    EXPECT_EQ(validated.size(), 3);
}

// A refused text leaves its cell open in edit with the text as typed, also when the
// validation's dialog took the focus; in a plain and in a button column (whose line edit
// is the focus of a composite editor), left by Return or by Tab.
TEST_F(GridEditRules, ARefusedCellStaysInEditWithTheTypedText) {
    ASSERT_TRUE(showInActiveWindow(false));
    int validations = 0;
    const auto validate = [&](TZylGridColumn&, QString& text) {
        ++validations;
        if (text == QStringLiteral("spør")) {
            // The dialog takes the focus while the cell is in edit; it is cancelled.
            testsupport::clickInNextModal(QStringLiteral("Avbryt"));
            QDialog dialog(window.get());
            auto* box = new QLineEdit(&dialog);
            auto* cancel = new QPushButton(QStringLiteral("Avbryt"), &dialog);
            QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
            auto* dialogLayout = new QVBoxLayout(&dialog);
            dialogLayout->addWidget(box);
            dialogLayout->addWidget(cancel);
            box->setFocus();
            if (dialog.exec() != QDialog::Accepted)
                throw platform::Exception(QStringLiteral("Ingen valt"));
        }
        if (text == QLatin1String("feil"))
            throw platform::Exception(QStringLiteral("Ugyldig"));
    };
    grid.column(0)->setOnValidate(validate);
    grid.column(1)->setOnValidate(validate);
    testsupport::MessageRecorder boxes;
    int shown = 0;
    const struct {
        const char* typed;
        const char* box;   // "" for none
    } cases[] = {{"feil", "Ugyldig"}, {"spør", "Ingen valt"}};
    const struct {
        int column;
        const char* field;
        const char* stored;
    } columns[] = {{0, "NAVN", "a"}, {1, "KODE", "x"}};
    for (const auto& col : columns)
    // Leaving by Tab must not move on to the next cell either.
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
        SCOPED_TRACE(col.field);
        const QModelIndex cell = grid.model()->index(0, col.column);
        grid.setFocus();
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* line = grid.viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, testsupport::kPatienceMs));
        validations = 0;
        line->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(line, leave);
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts().size() == shown + 1; }, testsupport::kPatienceMs));
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(c.box));
        ++shown;
        EXPECT_EQ(validations, 1);
        EXPECT_TRUE(grid.editingCell());
        EXPECT_EQ(grid.currentIndex(), cell);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), line);
        EXPECT_EQ(line->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(value(col.field), QString::fromLatin1(col.stored));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kPatienceMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, testsupport::kPatienceMs));
        // A good text then closes the cell and is stored, validated once.
        validations = 0;
        line->setText(QStringLiteral("god"));
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
        EXPECT_EQ(value(col.field), QStringLiteral("god"));
        EXPECT_EQ(validations, 1);
        dataSet.cancel();
    }
}

// A validation that fills other fields of a new row leaves the focus in the cell it
// validates, so Tab then moves on to the next cell.
TEST_F(GridEditRules, TabMovesOnFromACellWhoseValidationFillsTheNewRow) {
    ASSERT_TRUE(showInActiveWindow(false));
    grid.column(1)->setOnValidate([&](TZylGridColumn&, QString& text) {
        dataSet.fieldByName(QStringLiteral("NAVN"))->setAsString(QStringLiteral("fylt"));
        text = text.toUpper();
    });
    grid.setFocus();
    dataSet.append();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.focusedRow() == 1; }, testsupport::kPatienceMs));
    const QModelIndex cell = grid.model()->index(1, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QPointer<QLineEdit> line = grid.indexWidget(cell)->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, testsupport::kPatienceMs));
    line->setText(QStringLiteral("k"));
    QTest::keyClick(line, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.currentIndex() != cell; }, testsupport::kPatienceMs));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 2));
    EXPECT_FALSE(grid.indexWidget(cell));
    EXPECT_EQ(value("KODE"), QStringLiteral("K"));
    EXPECT_EQ(value("NAVN"), QStringLiteral("fylt"));
    dataSet.cancel();
}

TEST_F(GridEditRules, AReadOnlyColumnTakesNoTyping) {
    QAbstractItemModel* model = grid.model();
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    grid.column(0)->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(type(0, QStringLiteral("b")));
    EXPECT_EQ(value("NAVN"), QStringLiteral("a"));
}

TEST_F(GridEditRules, ACheckColumnTogglesBetweenOneAndZero) {
    QAbstractItemModel* model = grid.model();
    const QModelIndex check = model->index(0, 2);
    EXPECT_TRUE(model->flags(check) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->flags(check) & Qt::ItemIsEditable);
    EXPECT_EQ(model->data(check, Qt::CheckStateRole), QVariant(Qt::Checked));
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
    EXPECT_FALSE(model->setData(check, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(value("FLAGG"), QStringLiteral("1"));
}

TEST_F(GridEditRules, AButtonColumnsEditorReportsItsButtonAndTakesTheChosenText) {
    QStringList reported;
    grid.column(1)->setOnEditButtonClick([&](TZylGridColumn& column, int button, QString& text) {
        reported << QStringLiteral("%1/%2/%3").arg(column.fieldName()).arg(button).arg(text);
        text = QStringLiteral("valt");
    });
    grid.show();
    const QModelIndex cell = grid.model()->index(0, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* button = grid.viewport()->findChild<QToolButton*>();
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(reported, QStringList{QStringLiteral("KODE/0/x")});
    auto* line = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("valt"));
    // Return commits as in the other columns, once the line edit has seen the key.
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value("KODE"), QStringLiteral("valt"));
}

// Leaving a button cell for another widget of the window commits its text, as leaving a
// plain cell does; a dialog its button opens is no leaving.
TEST_F(GridEditRules, AButtonCellLeftForAnotherWidgetCommitsItsText) {
    ASSERT_TRUE(showInActiveWindow(true));
    QPointer<QLineEdit> line;
    grid.column(1)->setOnEditButtonClick([&](TZylGridColumn&, int, QString& text) {
        QDialog dialog(window.get());
        auto* box = new QLineEdit(&dialog);
        auto* choose = new QPushButton(QStringLiteral("OK"), &dialog);
        QObject::connect(choose, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* dialogLayout = new QVBoxLayout(&dialog);
        dialogLayout->addWidget(box);
        dialogLayout->addWidget(choose);
        box->setFocus();
        testsupport::clickInNextModal(QStringLiteral("OK"));
        if (dialog.exec() == QDialog::Accepted)
            text = QStringLiteral("valt");
    });
    const QModelIndex cell = grid.model()->index(0, 1);
    grid.setFocus();
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    line = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, testsupport::kPatienceMs));
    grid.viewport()->findChild<QToolButton*>()->click();
    ASSERT_TRUE(line);
    EXPECT_TRUE(grid.editingCell());
    EXPECT_EQ(line->text(), QStringLiteral("valt"));
    EXPECT_EQ(value("KODE"), QStringLiteral("x"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kPatienceMs));
    line->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return line && line->hasFocus(); }, testsupport::kPatienceMs));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value("KODE"), QStringLiteral("valt"));
}

TEST_F(GridEditRules, DownInsertAndCtrlDeleteAddAndRemoveRowsWhenAllowed) {
    grid.show();
    grid.setCurrentIndex(grid.model()->index(0, 0));
    // Not allowed: nothing happens.
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(dataSet.state(), platform::dsBrowse);
    grid.setAllowAppend(true);
    grid.setAllowInsert(true);
    grid.setAllowDelete(true);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dataSet.state(), platform::dsInsert);
    dataSet.cancel();
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(dataSet.state(), platform::dsInsert);
    dataSet.cancel();

    testsupport::MessageRecorder boxes;
    for (const QString& answer : {ZylButtonNo(), ZylButtonYes()}) {
        boxes.answerNext(answer);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(boxes.texts(), (QStringList{"Slette posten?", "Slette posten?"}));
    EXPECT_TRUE(dataSet.isEmpty());
}

TEST_F(GridEditRules, LeavingTheGridIsToldAndDropsAnUntouchedNewRowButNotForADialog) {
    ASSERT_TRUE(showInActiveWindow(true));
    int exits = 0;
    QObject counting;  // the fixture's grid may tell after `exits` is gone
    QObject::connect(&grid, &TZylGrid::gridExited, &counting, [&] { ++exits; });

    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }, testsupport::kPatienceMs));
    dataSet.append();
    // A dialog taking the focus is not leaving.
    QDialog dialog(window.get());
    auto* inDialog = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { inDialog->setFocus(); return inDialog->hasFocus(); }, testsupport::kPatienceMs));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(dataSet.state(), platform::dsInsert);
    dialog.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kPatienceMs));
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }, testsupport::kPatienceMs));

    // Leaving drops the untouched row ...
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(dataSet.state(), platform::dsBrowse);
    EXPECT_EQ(dataSet.recordCount(), 1);
    // ... and keeps one typed in.
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }, testsupport::kPatienceMs));
    dataSet.append();
    dataSet.fieldByName(QStringLiteral("NAVN"))->setAsString(QStringLiteral("ny"));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 2; }, testsupport::kPatienceMs));
    EXPECT_EQ(dataSet.state(), platform::dsInsert);
    dataSet.cancel();
}

} // namespace
