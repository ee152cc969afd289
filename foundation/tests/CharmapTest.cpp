// The character map: decoding references, replacing entities, and the window on the
// demo characters typing into the focused editor of the active document window.
#include "foundation/UnicodeSpeedButton.h"
#include "foundation/ZYL_Charmap.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Charmap, DecodesReferences) {
    // The map holds raw values, so a value can itself contain references. "&ab;" becomes
    // "&aring;&Aring;", each name is looked up in turn, and the numeric references found there
    // give "åÅ".
    const QMap<QString, QString> entities{{"aring", "&#229;"}, {"Aring", "&#197;"}, {"tom", "tom"},
                                          {"sirkel", "&sirkel;"}, {"ab", "&aring;&Aring;"}};
    struct Case { const char* text; QString decoded; };
    // The "x" of a hexadecimal reference may be in either case. "& b" and "&amp" have no closing
    // semicolon and stay as text. In "a&b&#229;" the first "&" meets another "&" before a
    // semicolon, so it stays too and only the second one starts a reference.
    const Case cases[] = {
        {"&#229;", QStringLiteral("å")},
        {"&#xE5;&#XE5;", QStringLiteral("åå")},
        {"& b", QStringLiteral("& b")},
        {"&amp", QStringLiteral("&amp")},
        {"a&b&#229;", QStringLiteral("a&bå")},
        {"&aring;", QStringLiteral("å")},           // an entity holding a numeric reference
        {"&ab;", QStringLiteral("åÅ")},             // names compare with case
        {"&ukjend;", QStringLiteral("ukjend")},     // an unknown name gives the name
        {"&tom;", QStringLiteral("tom")},           // an empty value is the name itself
        {"&sirkel;", QStringLiteral("sirkel")},     // a value referring to itself ends
        {"&#x1D11E;", QString::fromUtf8("\xF0\x9D\x84\x9E")}, // beyond U+FFFF: a surrogate pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZylDecodeCharmapEntities(QString::fromUtf8(c.text), entities), c.decoded) << c.text;
    // A numeric reference that cannot be converted throws instead of staying as text: a letter
    // among decimal digits, a code point one past the last one (U+10FFFF), and no digits.
    for (const char* bad : {"&#12a;", "&#x110000;", "&#;"})
        EXPECT_THROW(ZylDecodeCharmapEntities(QString::fromUtf8(bad), entities), EConvertError) << bad;
}

TEST(Charmap, PlacesButtonsInRows) {
    const QList<QSize> sizes{{30, 30}, {30, 30}, {30, 40}, {30, 30}};
    // The first three buttons end at 90, within the limit of 95. The fourth would end at 120 and
    // starts a new row at 25 + 40 = 65, because the tallest button of a row sets the height of the
    // whole row.
    EXPECT_EQ(ZylCharmapButtonPositions(sizes, 0, 25, 95),
              (QList<QPoint>{{0, 25}, {30, 25}, {60, 25}, {0, 65}}));
    // A button of 30 does not fit in 10, but as the first of its row it is placed at the start
    // position anyway.
    EXPECT_EQ(ZylCharmapButtonPositions({{30, 30}}, 4, 5, 10), (QList<QPoint>{{4, 5}})); // never an empty row
}

// Sets up an MDI area as the main form, with a line edit focused in its active sub window as the
// target for typing. The character map is reached through the global ZylCharmapWindow(), so each
// test must leave that and the main form cleared for the next.
class CharmapWindow : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        area.resize(600, 400);
        // Must come before ShowCharmap, which throws EAssertionFailed when no main form is set.
        ZylSetMainForm(&area, &area);
        area.show();
        // The sub window takes over the editor and the area takes over the sub window, so the raw
        // pointers are never deleted here.
        editor = new QLineEdit;
        child = area.addSubWindow(editor);
        child->show();
        // Characters go to the focused editor of the active sub window, so both are set
        // explicitly.
        area.setActiveSubWindow(child);
        editor->setFocus();
    }
    void TearDown() override {
        // Null when the test opened no window. One left open would be found by the next test, and
        // ReplacesEntitiesByTheirValuesUndecoded expects none.
        if (ZylCharmapWindow())
            delete ZylCharmapWindow();
        // The area is destroyed after TearDown, so the global must let go of it first.
        ZylSetMainForm(nullptr, nullptr);
    }
    // Captions are the decoded characters. Needs an open window; gives null when no button
    // matches.
    TUnicodeSpeedButton* buttonOf(const QString& caption) {
        for (TUnicodeSpeedButton* button : ZylCharmapWindow()->Buttons())
            if (button->text() == caption)
                return button;
        return nullptr;
    }
    // Keeps the order of Items(), so that a test can check the sorting as well as the content.
    QStringList names() {
        QStringList result;
        for (const TZylCharmapItem& item : ZylCharmapWindow()->Items())
            result << item.name;
        return result;
    }
    std::unique_ptr<platform::Session> session;
    // Declared after the session so that it is destroyed first: the services were given the bare
    // session pointer.
    zyl::Ref<IZylDBServices> services;
    QMdiArea area;
    QLineEdit* editor;
    QMdiSubWindow* child;
};

TEST_F(CharmapWindow, ShowsAllCharactersAndTypesTheEncodedForm) {
    ShowCharmap(services);
    TZylCharmap* window = ZylCharmapWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Tegnkart");
    EXPECT_EQ(window->GroupBox()->currentText(), "Alle");
    EXPECT_EQ(window->GroupBox()->itemText(0), "Alle");
    EXPECT_TRUE(names().contains("a med ring"));
    TUnicodeSpeedButton* ring = buttonOf(QStringLiteral("å"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->toolTip(), "a med ring");
    EXPECT_EQ(ring->size(), QSize(30, 30));
    // A character beyond U+FFFF takes two QChars but is still the caption of a single button.
    ASSERT_NE(buttonOf(QString::fromUtf8("\xF0\x9D\x84\x9E")), nullptr);

    // Sends the event straight to the widget with no button held, so the result does not depend on
    // where the real pointer is.
    auto moveOver = [](QWidget* widget) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    };
    moveOver(ring);
    // The first text is the encoded form that a click types, the second the explanation.
    EXPECT_EQ(window->StatusTexts(), (QStringList{"&#229;", "Liten a med ring over"}));
    moveOver(buttonOf(QStringLiteral("Å")));
    EXPECT_EQ(window->StatusTexts(), (QStringList{"&Aring;", "A med ring"})); // no explanation: the name
    // The surface behind the buttons stands for no character, so moving onto it clears both texts.
    moveOver(ring->parentWidget());
    EXPECT_EQ(window->StatusTexts(), (QStringList{"", ""}));
    QTest::mouseClick(ring, Qt::LeftButton);
    EXPECT_EQ(editor->text(), "&#229;");

    // A second call reuses the window and reloads.
    ShowCharmap(services);
    EXPECT_EQ(ZylCharmapWindow(), window);
}

TEST_F(CharmapWindow, AGroupShowsItsCharactersInItsOrder) {
    ShowCharmap(services);
    TZylCharmap* window = ZylCharmapWindow();
    // Two groups are chosen in turn, and only the items of the last may remain. The quotes in its
    // name must also survive the lookup of its characters.
    for (const char* group : {"IPA", "Gruppe 'test'"}) {
        const int index = window->GroupBox()->findText(QString::fromUtf8(group));
        ASSERT_GE(index, 0) << group;
        window->GroupBox()->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it.
        emit window->GroupBox()->activated(index);
    }
    EXPECT_EQ(names(), (QStringList{"o med makron"}));
    window->GroupBox()->setCurrentIndex(window->GroupBox()->findText("IPA"));
    emit window->GroupBox()->activated(window->GroupBox()->currentIndex());
    // "schwa" before "esh" is not alphabetical: the group's own order decides.
    EXPECT_EQ(names(), (QStringList{"schwa", "esh"}));
    EXPECT_EQ(window->Items().first().explanation, "Schwa (IPA)");
    EXPECT_EQ(window->Buttons().size(), 2);
}

TEST_F(CharmapWindow, TypesIntoAnOpenGridCellEditor) {
    QStandardItemModel model(1, 1);
    auto* grid = new QTableView;
    grid->setModel(&model);
    QMdiSubWindow* gridChild = area.addSubWindow(grid);
    gridChild->show();
    area.setActiveSubWindow(gridChild);
    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 0));
    grid->edit(model.index(0, 0));
    // edit() opens the delegate's line edit as a child of the viewport. That line edit must
    // receive the text, not the fixture's editor in the other sub window.
    auto* cellEditor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    ShowCharmap(services);
    QTest::mouseClick(buttonOf(QStringLiteral("ə")), Qt::LeftButton);
    EXPECT_EQ(cellEditor->text(), "&#601;");
}

TEST_F(CharmapWindow, ReplacesEntitiesByTheirValuesUndecoded) {
    // Unknown names stay whole here, "&" and ";" included, while ZylDecodeCharmapEntities reduces
    // "&ukjend;" to "ukjend". "&ARING;" stays because case counts, and "&sirkel;" is replaced by
    // itself without looping.
    EXPECT_EQ(ReplaceCharmapEntities(QStringLiteral("&aring;&Aring;&tom;&ukjend;&ARING;&sirkel;"), services),
              "åÅtom&ukjend;&ARING;&sirkel;");
    EXPECT_EQ(ZylCharmapWindow(), nullptr); // no window was needed
}

TEST(CharmapWithoutMdi, RefusesToOpen) {
    // Clears the global explicitly, so the test does not depend on which tests ran before it.
    ZylSetMainForm(nullptr, nullptr);
    EXPECT_THROW(ShowCharmap({}), EAssertionFailed);
}

} // namespace
