// The inspector's spin row keeps to its range and step, and a row's commit check decides
// an edit: a refusal shows its message once and the row keeps its text; an accepted edit
// shows what the check answers.
#include "foundation/ZylInspector.h"
#include "platform/Exception.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ZylInspectorRows, ASpinRowKeepsToItsRangeAndStepAndACheckDecidesAnEdit)
{
    TZylInspector inspector;
    auto* root = new TZylInspectorRow;
    root->setCaption(QStringLiteral("Item Properties"));
    root->setCategory(true);
    inspector.addRow(root);
    auto* spin = new TZylInspectorSpinRow;
    spin->setCaption(QStringLiteral("X-Resolution"));
    spin->setRange(1, 1200, 1);
    inspector.addRow(spin, root);
    spin->setValue(QStringLiteral("200"));
    auto* fine = new TZylInspectorSpinRow;
    fine->setCaption(QStringLiteral("X-Position"));
    fine->setRange(0, 215.9, 0);
    inspector.addRow(fine, root);
    fine->setValue(QStringLiteral("1.5"));
    inspector.expandAll();
    inspector.resize(300, 200);
    inspector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&inspector, testsupport::kPatienceMs));

    ASSERT_TRUE(inspector.editRow(spin));
    auto* box = qobject_cast<QDoubleSpinBox*>(inspector.openEditor());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), 1200);
    EXPECT_EQ(box->singleStep(), 1);
    EXPECT_EQ(box->decimals(), 0);
    EXPECT_EQ(box->value(), 200);
    box->setValue(5000);
    EXPECT_EQ(box->value(), 1200);
    box->stepDown();
    inspector.commitPendingEdit();
    EXPECT_EQ(spin->value(), QStringLiteral("1199"));

    // A step of none allows fractions.
    ASSERT_TRUE(inspector.editRow(fine));
    box = qobject_cast<QDoubleSpinBox*>(inspector.openEditor());
    ASSERT_TRUE(box);
    EXPECT_GT(box->decimals(), 0);
    EXPECT_DOUBLE_EQ(box->value(), 1.5);

    // The check refuses odd values with a message and rounds the even ones up to tens.
    int checks = 0;
    spin->setCommitCheck([&](TZylInspectorRow*, const QString& text) {
        ++checks;
        if (text.toInt() % 2)
            throw platform::Exception(QStringLiteral("Invalid argument"));
        return QString::number((text.toInt() + 9) / 10 * 10);
    });
    testsupport::MessageRecorder messages;
    ASSERT_TRUE(inspector.editRow(spin));
    box = qobject_cast<QDoubleSpinBox*>(inspector.openEditor());
    ASSERT_TRUE(box);
    box->setValue(301);
    inspector.commitPendingEdit();
    EXPECT_EQ(spin->value(), QStringLiteral("1199"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid argument")});
    EXPECT_EQ(checks, 1);
    box->setValue(302);
    inspector.commitPendingEdit();
    EXPECT_EQ(spin->value(), QStringLiteral("310"));
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(checks, 2);
}

} // namespace
