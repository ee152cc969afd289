// The PDF preview on a two-page document written here: pages and text, rendered to the
// view's width and again after a resize; clearing; and a file that is no PDF. The reader
// is loaded with the first document, not with the program.
#include "platform/PdfView.h"

#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>
#include <link.h>

namespace {

QString twoPagePdf(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("to_sider.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 400), QStringLiteral("Fyrste side: lese"));
    writer.newPage();
    painter.drawText(QPointF(200, 400), QStringLiteral("Andre side: bok"));
    painter.end();
    return path;
}

int widestPage(const platform::PdfView& view) {
    int widest = 0;
    for (const QLabel* page : view.widget()->findChildren<QLabel*>())
        widest = qMax(widest, page->pixmap().width());
    return widest;
}

TEST(PdfView, ShowsEveryPageAtItsWidthAndClearsOrRefuses) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::PdfView view;
    view.resize(400, 300);
    view.show();

    ASSERT_TRUE(view.load(twoPagePdf(dir)));
    EXPECT_EQ(view.pageCount(), 2);
    const QString text = view.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Fyrste side: lese"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("lese")), text.indexOf(QStringLiteral("bok")));
    EXPECT_EQ(view.widget()->findChildren<QLabel*>().size(), 2);
    EXPECT_EQ(widestPage(view), view.viewport()->width());

    view.resize(600, 300);
    EXPECT_EQ(widestPage(view), view.viewport()->width());
    EXPECT_EQ(view.widget()->findChildren<QLabel*>().size(), 2);

    EXPECT_TRUE(view.load(QString()));
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_TRUE(view.text().isEmpty());
    EXPECT_TRUE(view.widget()->findChildren<QLabel*>().isEmpty());

    QFile notPdf(dir.filePath(QStringLiteral("ikkje.pdf")));
    ASSERT_TRUE(notPdf.open(QIODevice::WriteOnly));
    notPdf.write("<artiklar/>");
    notPdf.close();
    EXPECT_FALSE(view.load(notPdf.fileName()));
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_TRUE(view.widget()->findChildren<QLabel*>().isEmpty());
    EXPECT_FALSE(view.load(dir.filePath(QStringLiteral("finst_ikkje.pdf"))));
}

// Dark pixels in the top rows of what the view shows, where the first page's line is.
int darkPixelsAtTop(platform::PdfView& view, int rows) {
    const QImage shown = view.viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < qMin(rows, shown.height()); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

// As a report's tab makes it: a view added to a window already shown, loaded at once.
// Its pages are shown whole from their top, not cut to the viewport's height.
TEST(PdfView, AddedToAShownWindowShowsTheTopOfItsFirstPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(420, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* view = new platform::PdfView(&window);
    layout->addWidget(view);
    ASSERT_TRUE(view->load(twoPagePdf(dir)));

    ASSERT_TRUE(QTest::qWaitFor([&] { return widestPage(*view) == view->viewport()->width(); }, testsupport::kPatienceMs));
    for (const QLabel* page : view->widget()->findChildren<QLabel*>())
        EXPECT_EQ(page->size(), page->pixmap().size());
    // The line lies a third of an inch from the page's top: some 20 rows at this width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return darkPixelsAtTop(*view, 60) > 0; }, testsupport::kPatienceMs));
}

// Whether a Poppler library is among the process's loaded objects.
bool readerLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libpoppler"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

TEST(PdfView, LoadsTheReaderWithTheFirstDocumentOnly) {
    // In a process of its own: another test of this program may have shown a PDF already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            const bool atStart = readerLoaded();
            platform::PdfView view;
            const bool withView = readerLoaded();
            const bool shown = view.load(twoPagePdf(dir)) && view.pageCount() == 2;
            std::_Exit(!atStart && !withView && shown && readerLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
