// The PDF preview on a two-page document written here: pages and text, rendered to the
// view's width and again after a resize; clearing; and a file that is no PDF.
#include "platform/PdfView.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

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

} // namespace
