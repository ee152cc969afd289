// Editors bound to the fields of a dataset over a temporary table: what they show, how
// they follow the dataset and how the user's changes reach the database.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

struct BindingCase {
    const char* name;
    const char* field;
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> shown;
    // The first row's value as shown, the second row's.
    QString first;
    QString second;
    Qt::Key key;
    // The stored value as the editor shows it.
    const char* storedText;
};

void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

// Two rows of a temporary table: the first with every value, the second without a date.
class BoundRows : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        run("create temp table bind_rows (rowid bigint generated always as identity unique, id int primary key, "
            "navn varchar(100), merknad varchar(4000), kategori varchar(30), dato timestamp(0))");
        run("insert into bind_rows (id, navn, merknad, kategori, dato) values "
            "(1, 'én', 'første\nlinje', 'A', '2024-01-02'), (2, 'to', 'andre', 'B', null)");
        dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        dataSet->setSql(QStringLiteral("select * from bind_rows order by id"));
        source.setDataSet(dataSet.get());
    }
    void run(const char* sql) { testsupport::runQuery(*session, QString::fromUtf8(sql)); }
    QString stored(const char* expression) {
        return testsupport::queryText(
            *session, QStringLiteral("select %1 from bind_rows where id = 2").arg(QString::fromUtf8(expression)));
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::DataSet> dataSet;
    TZylDataSource source;
};

class FieldBinding : public BoundRows, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(FieldBinding, ShowsFollowsEditsAndPosts) {
    const BindingCase& c = GetParam();
    const std::unique_ptr<QWidget> editor(c.make());
    ZylBindField(editor.get(), &source, QString::fromUtf8(c.field));
    EXPECT_EQ(c.shown(editor.get()), QString()) << "closed";

    dataSet->open();
    EXPECT_EQ(c.shown(editor.get()), c.first);
    dataSet->next();
    EXPECT_EQ(c.shown(editor.get()), c.second);

    // Held back while the controls are disabled; the current row again afterwards.
    source.disableControls();
    dataSet->prior();
    EXPECT_EQ(c.shown(editor.get()), c.second);
    source.enableControls();
    EXPECT_EQ(c.shown(editor.get()), c.first);
    dataSet->next();

    EXPECT_EQ(dataSet->state(), platform::dsBrowse);
    QTest::keyClick(editor.get(), c.key);
    EXPECT_EQ(dataSet->state(), platform::dsEdit);
    const QString typed = c.shown(editor.get());
    EXPECT_NE(typed, c.second);
    dataSet->post();
    EXPECT_EQ(stored(c.storedText), typed);
    EXPECT_EQ(c.shown(editor.get()), typed);
}

QDateEdit* dateEdit() {
    auto* edit = new QDateEdit;
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QComboBox* comboBox() {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    return combo;
}

// An empty date steps, and opens its calendar, from today rather than from its smallest date.
TEST_F(BoundRows, AnEmptyDateStartsFromToday) {
    const std::unique_ptr<QDateEdit> editor(dateEdit());
    editor->setCalendarPopup(true);
    ZylBindField(editor.get(), &source, QStringLiteral("DATO"));
    dataSet->open();
    dataSet->next();
    const QDate today = QDate::currentDate();

    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    // The popup's arrow lies at the right end.
    QTest::mouseClick(editor.get(), Qt::LeftButton, {}, QPoint(editor->width() - 4, editor->height() / 2));
    QCalendarWidget* calendar = editor->calendarWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, testsupport::kPatienceMs));
    EXPECT_EQ(calendar->yearShown(), today.year());
    EXPECT_EQ(calendar->monthShown(), today.month());
    EXPECT_EQ(editor->text().trimmed(), QString()) << "opening the calendar chooses nothing";
    calendar->window()->hide();
    EXPECT_EQ(dataSet->state(), platform::dsBrowse);

    QTest::keyClick(editor.get(), Qt::Key_Down);
    EXPECT_EQ(editor->date(), today);
    EXPECT_EQ(dataSet->fieldByName(QStringLiteral("DATO"))->value().toDate(), today);
    // From a date, the keys step as always.
    QTest::keyClick(editor.get(), Qt::Key_Down);
    EXPECT_LT(editor->date(), today);
    dataSet->cancel();
}

INSTANTIATE_TEST_SUITE_P(
    Editors, FieldBinding,
    ::testing::Values(
        BindingCase{"line_edit", "navn", [] { return new QLineEdit; },
                    [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }, "én", "to", Qt::Key_X, "navn"},
        BindingCase{"plain_text_edit", "merknad", [] { return new QPlainTextEdit; },
                    [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }, "første\nlinje",
                    "andre", Qt::Key_X, "merknad"},
        BindingCase{"editable_combo", "kategori", [] { return comboBox(); },
                    [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }, "A", "B", Qt::Key_X, "kategori"},
        // NULL shows as an empty box; a step up from it gives a date.
        BindingCase{"date_edit", "dato", [] { return dateEdit(); },
                    [](QWidget* w) { return static_cast<QDateEdit*>(w)->text().trimmed(); }, "2024-01-02", "",
                    Qt::Key_Up, "to_char(dato, 'YYYY-MM-DD')"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
