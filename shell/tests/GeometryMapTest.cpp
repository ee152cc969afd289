// The map the program writes for tests that drive it by real input: what it lists of a
// window, and how its writer behaves with a good and a bad path.

#include "shell/Units/ZylGeometryMap.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// The four fields that end most map lines, x, y, width and height, with the position in screen
// coordinates. The rectangle must be in the given widget's own coordinates: for a widget whose
// corner is at 10, 20 on the screen, a local rectangle at 5, 5 of size 80 by 30 gives 15, 25, 80,
// 30.
QString rectText(const QWidget* widget, const QRect& local) {
    const QPoint at = widget->mapToGlobal(local.topLeft());
    return QStringLiteral("%1\t%2\t%3\t%4").arg(at.x()).arg(at.y()).arg(local.width()).arg(local.height());
}

// One shown window with a case of each kind the map must list or leave out: a button without an
// object name, a table with a hidden column, a tree on the page behind, and a hidden button.
class GeometryMap : public ::testing::Test {
protected:
    void SetUp() override {
        window.setObjectName(QStringLiteral("Window"));
        window.setWindowTitle(QStringLiteral("Kart"));
        auto* layout = new QVBoxLayout(&window);
        // No object name is set, so the map can identify this button by its text alone. The
        // ampersand marks the shortcut key and must not reach the map.
        button = new QPushButton(QStringLiteral("&Lagre"), &window);
        layout->addWidget(button);
        tabs = new QTabWidget(&window);
        tabs->setObjectName(QStringLiteral("Pages"));
        table = new QTableView;
        table->setObjectName(QStringLiteral("grid"));
        tableModel.setHorizontalHeaderLabels({QStringLiteral("Ord"), QStringLiteral("Skjult"), QStringLiteral("Type")});
        for (const auto& [word, type] : {std::pair{"fjell", "n."}, {"fjord", "m."}})
            tableModel.appendRow({new QStandardItem(QString::fromUtf8(word)), new QStandardItem(QStringLiteral("x")),
                                  new QStandardItem(QString::fromUtf8(type))});
        table->setModel(&tableModel);
        // The model is set first, because the view has no column to hide until it knows the model.
        table->setColumnHidden(1, true);
        tabs->addTab(table, QStringLiteral("&Treff"));
        tree = new QTreeView;
        tree->setObjectName(QStringLiteral("tree"));
        tree->header()->hide();
        auto* root = new QStandardItem(QStringLiteral("artikkel"));
        root->appendRow(new QStandardItem(QStringLiteral("oppslag")));
        treeModel.appendRow(root);
        // As the inspector's and the editor's trees: a column without a caption.
        treeModel.setHorizontalHeaderLabels({QString()});
        tree->setModel(&treeModel);
        // Without this the child node would stay folded in, and the tree test would have no
        // visible rectangle for it.
        tree->expandAll();
        tabs->addTab(tree, QStringLiteral("Tre"));
        layout->addWidget(tabs);
        hidden = new QPushButton(QStringLiteral("Usynleg"), &window);
        layout->addWidget(hidden);
        // A child hidden explicitly stays hidden when its window is shown, so the button exists
        // throughout the tests without being visible.
        hidden->hide();
        window.resize(400, 300);
        window.show();
        // Positions are compared in screen coordinates, so the window must be on the screen and
        // laid out before a test reads them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
        // Makes the second row, fjord, the current one; its cells are expected to end in 1 and
        // those of the fjell row in 0.
        table->setCurrentIndex(tableModel.index(1, 0));
    }

    // The window owns the widgets below, directly or through the tabs, so the plain pointers are
    // not deleted by the fixture.
    QWidget window;
    QPushButton* button = nullptr;
    QPushButton* hidden = nullptr;
    QTabWidget* tabs = nullptr;
    QTableView* table = nullptr;
    QTreeView* tree = nullptr;
    QStandardItemModel tableModel;
    QStandardItemModel treeModel;
};

TEST_F(GeometryMap, ListsWidgetsTabsAndTheVisibleCellsWithTheCurrentRow) {
    const QStringList lines = ZylGeometryMapLines();
    // visualRect answers in viewport coordinates, which is why the expected cells pass the
    // viewport, not the table, to rectText.
    const auto cell = [&](int row, int column) { return table->visualRect(tableModel.index(row, column)); };
    struct Case { const char* what; QString line; };
    // Whole lines are compared, with empty fields in their places, so a field that is missing or
    // moved also fails. The last field tells the current tab and the cells of the current row from
    // the others.
    const Case cases[] = {
        {"window", "widget\tWindow\tQWidget\t\tKart\t" + rectText(&window, window.rect()) + "\t1"},
        {"button by its text", "widget\t\tQPushButton\t\tLagre\t" + rectText(button, button->rect()) + "\t1"},
        {"current tab", "tab\tPages\t0\t\tTreff\t" + rectText(tabs->tabBar(), tabs->tabBar()->tabRect(0)) + "\t1"},
        {"other tab", "tab\tPages\t1\t\tTre\t" + rectText(tabs->tabBar(), tabs->tabBar()->tabRect(1)) + "\t0"},
        {"cell of another row", "cell\tgrid\t0\tOrd\tfjell\t" + rectText(table->viewport(), cell(0, 0)) + "\t0"},
        {"cell of the current row", "cell\tgrid\t1\tType\tm.\t" + rectText(table->viewport(), cell(1, 2)) + "\t1"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(lines.contains(c.line)) << c.what << ": " << c.line.toStdString();
    // Looks through every line, since what should be left out could turn up in a line of any kind.
    // The word oppslag stands in the tree, whose page is not the current one.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("Usynleg"))) << "a hidden widget";
        EXPECT_FALSE(line.contains(QStringLiteral("Skjult"))) << "a hidden column";
        EXPECT_FALSE(line.contains(QStringLiteral("oppslag"))) << "a view on a hidden page";
    }
}

TEST_F(GeometryMap, ATreeWithoutCaptionsListsItsNodesByColumnNumber) {
    tabs->setCurrentIndex(1);
    // The child is made current, so its line ends in 1 and the root's in 0. Both are row 0 under
    // their own parent, yet the map numbers them 0 and 1. The column has an empty caption and
    // appears as #0.
    tree->setCurrentIndex(treeModel.index(0, 0, treeModel.index(0, 0)));
    const QStringList lines = ZylGeometryMapLines();
    const QModelIndex child = treeModel.index(0, 0, treeModel.index(0, 0));
    EXPECT_TRUE(lines.contains("node\ttree\t0\t#0\tartikkel\t" +
                               rectText(tree->viewport(), tree->visualRect(treeModel.index(0, 0))) + "\t0"));
    EXPECT_TRUE(lines.contains("node\ttree\t1\t#0\toppslag\t" + rectText(tree->viewport(), tree->visualRect(child)) + "\t1"));
}

// What a layout got wrong: a cut label or header caption, siblings on top of each other,
// and the workspace's windows with whether they are maximised.
TEST_F(GeometryMap, NamesClippedTextOverlappingSiblingsAndTheWorkspacesWindows) {
    QWidget faults;
    faults.setObjectName(QStringLiteral("Faults"));
    auto* whole = new QLabel(QStringLiteral("Heil"), &faults);
    // Wide enough for its text: the counterpart that must not be reported as clipped.
    whole->setGeometry(0, 0, 200, 20);
    auto* cut = new QLabel(QStringLiteral("Oppslagsform og grammatikk"), &faults);
    cut->setObjectName(QStringLiteral("Cut"));
    cut->setGeometry(0, 30, 40, 20);
    auto* first = new QPushButton(QStringLiteral("Ein"), &faults);
    first->setObjectName(QStringLiteral("First"));
    first->setGeometry(0, 60, 100, 30);
    auto* second = new QPushButton(QStringLiteral("To"), &faults);
    second->setObjectName(QStringLiteral("Second"));
    // First covers x 0 to 99 and y 60 to 89, and Second x 50 to 149 and y 70 to 99, so they share
    // an area of 50 by 20. Nothing else in this window touches: the labels end above y 60 and the
    // workspace starts at 110.
    second->setGeometry(50, 70, 100, 30);
    auto* area = new QMdiArea(&faults);
    area->setObjectName(QStringLiteral("Workspace"));
    area->setGeometry(0, 110, 400, 300);
    QMdiSubWindow* child = area->addSubWindow(new QLabel(QStringLiteral("Innhald")));
    child->setWindowTitle(QStringLiteral("Barn"));
    child->showMaximized();
    faults.resize(420, 420);
    faults.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&faults, testsupport::kPatienceMs));
    // Far too narrow for the caption Type. This is the fixture's window, which is still shown, so
    // the map must cover both windows at once.
    table->setColumnWidth(2, 4);

    const QStringList lines = ZylGeometryMapLines();
    // Picks the lines of one kind and keeps fields 1 to 4, leaving out the kind itself, the
    // numbers and the flag. The tab after the kind keeps a longer word with the same beginning
    // from matching, and sorting makes the order of the windows irrelevant.
    const auto kind = [&](const char* k) {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String(k) + u'\t'))
                found << line.section(u'\t', 1, 4);
        found.sort();
        return found;
    };
    EXPECT_EQ(kind("clipped"), (QStringList{"Cut\tQLabel\t\tOppslagsform og grammatikk", "grid\tQHeaderView\t\tType"}));
    // One line for the pair, not one from each side: the parent, the first sibling, an empty field
    // and the second.
    EXPECT_EQ(kind("overlap"), QStringList{"Faults\tFirst\t\tSecond"});
    EXPECT_TRUE(lines.contains("workspace\tWorkspace\t\t\t\t" + rectText(area->viewport(), area->viewport()->rect()) + "\t1"));
    EXPECT_TRUE(lines.contains("child\tWorkspace\t\t\tBarn\t" + rectText(child, child->rect()) + "\t1"));
    // Confirms that the child really fills the workspace, so the flag in its line describes an
    // actual maximised window.
    EXPECT_EQ(child->geometry(), area->viewport()->rect());
}

// A workspace's windows lie on each other by design (they are children of its viewport);
// two controls inside one of them that cover each other are still a fault.
TEST_F(GeometryMap, AWorkspacesWindowsMayCoverEachOtherTheirControlsMayNot) {
    QWidget frame;
    frame.setObjectName(QStringLiteral("Frame"));
    auto* area = new QMdiArea(&frame);
    area->setObjectName(QStringLiteral("Workspace"));
    area->setGeometry(0, 0, 500, 400);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    auto* first = new QPushButton(QStringLiteral("Ein"), content);
    first->setObjectName(QStringLiteral("First"));
    first->setGeometry(0, 0, 100, 30);
    auto* second = new QPushButton(QStringLiteral("To"), content);
    second->setObjectName(QStringLiteral("Second"));
    // The buttons share x 50 to 99 and y 10 to 29 inside their common parent, which makes this the
    // one overlap expected.
    second->setGeometry(50, 10, 100, 30);
    QMdiSubWindow* lower = area->addSubWindow(content);
    QMdiSubWindow* upper = area->addSubWindow(new QLabel(QStringLiteral("Over")));
    lower->setGeometry(10, 10, 300, 200);
    // Lower reaches from 10, 10 to 309, 209 and upper starts at 100, 80, so the two windows cover
    // each other by 210 by 130.
    upper->setGeometry(100, 80, 300, 200);
    frame.resize(520, 420);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, testsupport::kPatienceMs));
    // If the windows did not overlap, the missing line about them below would prove nothing.
    ASSERT_TRUE(lower->geometry().intersects(upper->geometry()));

    QStringList overlaps;
    for (const QString& line : ZylGeometryMapLines())
        if (line.startsWith(QLatin1String("overlap\t")))
            overlaps << line.section(u'\t', 1, 4);
    EXPECT_EQ(overlaps, QStringList{"Content\tFirst\t\tSecond"});
}

// Collects what is written to standard error by pointing descriptor 2 at a temporary file, so it
// catches output however it was written, not just what goes through one stream object.
class StderrCapture {
public:
    // The original descriptor is duplicated before it is replaced, or there would be no way back.
    // The flush sends text that was already waiting to its real destination, not into the capture.
    StderrCapture() : file_(std::tmpfile()), saved_(dup(2)) {
        std::fflush(stderr);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture() {
        restore();
        std::fclose(file_);
    }
    // Ends the capture as well as reading it: restoring first flushes the last text into the file,
    // and later output goes to the real standard error. A second call reads the same text again.
    QString text() {
        restore();
        std::rewind(file_);
        QByteArray bytes;
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            bytes.append(buffer, qsizetype(n));
        return QString::fromUtf8(bytes);
    }

private:
    // Runs once in effect. It is called from text() and again from the destructor, and the -1
    // stops the second call from closing a descriptor that may by then belong to something else.
    void restore() {
        if (saved_ < 0)
            return;
        // Before the switch back, so that text still buffered lands in the temporary file.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

TEST_F(GeometryMap, TheWriterKeepsTheFileUpToDateOnlyWhenAsked) {
    QObject owner;
    qunsetenv("ZYL_TEST_GEOMETRY");
    // Without the variable there is no writer at all, so an ordinary run gets no timer.
    EXPECT_EQ(ZylStartGeometryMap(&owner), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map"));
    qputenv("ZYL_TEST_GEOMETRY", path.toLocal8Bit());
    QTimer* timer = ZylStartGeometryMap(&owner);
    // Cleared as soon as the writer has started, so that later tests do not inherit the path. The
    // writer goes on without it.
    qunsetenv("ZYL_TEST_GEOMETRY");
    ASSERT_NE(timer, nullptr);
    const auto mapShows = [&](const QString& text) {
        QFile file(path);
        // A file that is not there yet counts as not showing the text, so the waits below simply
        // try again. The tabs in the searched text make it match a whole field.
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapShows(QStringLiteral("\tLagre\t")); }, testsupport::kPatienceMs));
    // No call asks for a new map here; the running writer has to notice the changed text by
    // itself.
    button->setText(QStringLiteral("Lagra"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapShows(QStringLiteral("\tLagra\t")); }, testsupport::kPatienceMs));
}

TEST_F(GeometryMap, APathThatCannotBeWrittenIsReportedOnceAndNoMapIsWritten) {
    QObject owner;
    QTemporaryDir dir;
    // The directory called missing is not created, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/map"));
    // Starts before the writer, so a message from its very first attempt is caught too.
    StderrCapture captured;
    qputenv("ZYL_TEST_GEOMETRY", path.toLocal8Bit());
    QTimer* timer = ZylStartGeometryMap(&owner);
    qunsetenv("ZYL_TEST_GEOMETRY");
    ASSERT_NE(timer, nullptr);
    // The writer gives up by stopping its timer, which is the sign that the failure has been dealt
    // with and the text can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, testsupport::kPatienceMs));
    const QString text = captured.text();
    // One line break means one message; a writer that kept trying could have repeated it.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
