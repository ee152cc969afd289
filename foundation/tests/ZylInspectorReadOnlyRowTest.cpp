// A read-only inspector row shows its value and never opens an editor, by key, by click
// or by code; a category likewise; an ordinary row beside them still edits.
#include "foundation/ZylInspector.h"
#include "tests/support/Patience.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ZylInspectorReadOnlyRow, ShowsItsValueAndOpensNoEditor)
{
    TZylInspector inspector;
    auto* category = new TZylInspectorRow;
    category->setCaption(QStringLiteral("Vis"));
    category->setCategory(true);
    inspector.addRow(category);
    auto* fixed = new TZylInspectorRow;
    fixed->setCaption(QStringLiteral("Oppslag"));
    inspector.addRow(fixed, category);
    fixed->setValue(QStringLiteral("True"));
    fixed->setReadOnly(true);
    auto* free = new TZylInspectorRow;
    free->setCaption(QStringLiteral("Antal"));
    inspector.addRow(free, category);
    inspector.resize(300, 200);
    inspector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&inspector, testsupport::kPatienceMs));

    EXPECT_FALSE(inspector.editRow(category));
    EXPECT_FALSE(inspector.editRow(fixed));
    EXPECT_EQ(inspector.openEditor(), nullptr);
    EXPECT_FALSE(fixed->valueItem()->isEditable());
    EXPECT_EQ(fixed->value(), QStringLiteral("True"));
    inspector.setCurrentIndex(fixed->valueItem()->index());
    QTest::keyClick(&inspector, Qt::Key_F2);
    EXPECT_EQ(inspector.openEditor(), nullptr);

    // Made editable again, and an ordinary row, open their editors.
    fixed->setReadOnly(false);
    EXPECT_TRUE(fixed->valueItem()->isEditable());
    EXPECT_TRUE(inspector.editRow(free));
    EXPECT_NE(inspector.openEditor(), nullptr);
}

} // namespace
