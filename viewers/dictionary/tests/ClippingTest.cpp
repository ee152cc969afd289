// Texts shown whole at the windows' first size: the article search window's criteria
// labels and result headers, the lemma sub-editor's grid headers, and the main window's
// "user@database" panel at its design size.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "platform/StatusBar.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "tests/support/Patience.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>

namespace brimlextest {
namespace {

class Clipping : public EditorTest {
protected:
    // Every shown header section holds its caption and the style's margins.
    static void expectHeadersWhole(TZylGrid* grid) {
        SCOPED_TRACE(grid->objectName().toStdString());
        QHeaderView* header = grid->horizontalHeader();
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption) + margins)
                << caption.toStdString();
        }
    }
};

TEST_F(Clipping, SearchWindowOfArticlesShowsLabelsAndHeadersWhole) {
    ASSERT_TRUE(open());
    TZylInspector* inspector = window->Inspector();
    const int textMargins = 2 * (inspector->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, inspector) + 1);
    ASSERT_FALSE(inspector->rows().isEmpty());
    for (TZylInspectorRow* row : inspector->rows()) {
        const QRect label = inspector->visualRect(row->index());
        if (label.isEmpty())
            continue;   // folded away
        const QFontMetrics metrics(row->font());
        EXPECT_GE(label.width(), metrics.horizontalAdvance(row->text()) + textMargins) << row->text().toStdString();
    }
    search(QStringLiteral("ORD"), QStringLiteral("h%"));
    ASSERT_GT(window->Grid()->rowCount(), 0);
    expectHeadersWhole(window->Grid());
}

TEST_F(Clipping, LemmaSubEditorShowsItsGridHeadersWhole) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const QList<TZylGrid*> grids = editor->SubLemma()->findChildren<TZylGrid*>();
    ASSERT_GE(grids.size(), 3);
    for (TZylGrid* grid : grids)
        expectHeadersWhole(grid);
}

// The logon panel sizes to its text at the design size: the demo's short database name,
// the tests' longer one, and a name longer than the room the other panels leave it, for
// which they give way. Back to a short name, they have their widths again.
TEST_F(Clipping, StatusBarShowsUserAndDatabaseWholeAtTheDesignSize) {
    TFormMain main;
    QLabel* panel = main.StatusPanel(2);
    panel->setText(QStringLiteral("demo@zylvard"));
    main.StatusBar->show();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, testsupport::kPatienceMs));
    ASSERT_EQ(main.size(), QSize(908, 692));
    const auto whole = [&] {
        return panel->isVisible() && panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text())
               && panel->mapTo(main.StatusBar, QPoint(panel->width(), 0)).x() <= main.StatusBar->width();
    };
    for (const char* logon : {"demo@zylvard", "demo@zylvard_test", "zyltest_redaktor@zylvard_test_with_a_name_of_some_length"}) {
        SCOPED_TRACE(logon);
        panel->setText(QString::fromUtf8(logon));
        ASSERT_TRUE(QTest::qWaitFor(whole, testsupport::kPatienceMs));
        // The panels before it never overlap it.
        EXPECT_LE(main.StatusPanel(1)->geometry().right(), panel->geometry().left());
        EXPECT_LE(main.StatusPanel(0)->geometry().right(), main.StatusPanel(1)->geometry().left());
    }
    const int w = main.StatusBar->width();
    ASSERT_LT(main.StatusPanel(1)->width(), w / 3);
    panel->setText(QStringLiteral("demo@zylvard"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.StatusPanel(1)->width() == w / 3; }, testsupport::kPatienceMs));
    EXPECT_EQ(main.StatusPanel(0)->width(), w / 2);
    EXPECT_TRUE(whole());
}

} // namespace
} // namespace brimlextest
