// Exporting a grid through the save dialogs: the file the user picks gets the visible
// columns and all or the selected rows, user text escaped; a cancel writes nothing.
#include "MetaDataTestSupport.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "schema/D_ZYL_ExpressGridExport.h"
#include "tests/support/DialogAnswerer.h"

#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Exports one grid as HTML or Excel through the export module and compares the written file with
// the rows, captions and selection prepared beforehand. SetUp opens a three-row data set on the
// session, builds the columns from it, hides the first and selects two rows. Each test queues an
// answer on the module's own save dialog and then calls the export, which shows that dialog and
// returns whether the user accepted. The answer has to be queued first, because the export call
// does not return until the dialog is closed.
class GridExport : public metatest::SessionTest {
protected:
    void SetUp() override {
        logOn();
        dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        // The rows carry what an export can get wrong: markup characters, quotes, a letter outside
        // ASCII, a null, a fraction and a negative number. The values are constants, so no table
        // is needed.
        dataSet->setSql(QStringLiteral(
            "select * from (values (1, 'a<b>&c', 2.5), (2, 'plain', null), (3, 'Ære \"sitat\"', -1)) v(id, tekst, vekt)"));
        dataSet->open();
        grid.setDataSource(&source);
        grid.setObjectName(QStringLiteral("gridExport"));
        // The columns have to exist before the caption and visibility lines, which reach them by
        // position: 0 is id, 1 is tekst, 2 is vekt.
        L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
        grid.column(1)->setCaption(QStringLiteral("Tekst & meir"));
        grid.column(0)->setVisible(false);
        grid.setMultiSelect(true);
        // Row indexes 2 and 0 are the records with id 3 and 1, so 'plain' at index 1 is the one
        // left out of a selected-rows export. The Rows flag widens each selected cell to its whole
        // row, and Select adds to the selection instead of replacing it.
        for (int row : {2, 0})
            grid.selectionModel()->select(grid.model()->index(row, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void TearDown() override {
        // The grid lets go of its source before the data set is deleted, and the data set, which
        // was given a plain session pointer, goes before the base class's teardown.
        grid.setDataSource(nullptr);
        dataSet.reset();
        SessionTest::TearDown();
    }

    // Answers the next dialog with the file, or cancels it when the name is empty.
    static void answer(QFileDialog* dialog, const QString& fileName) {
        // A zero timer fires only when an event loop runs, which here is the dialog's own, so the
        // answer arrives once the dialog is up. With the dialog as context object, the call is
        // dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, fileName] {
            if (fileName.isEmpty()) {
                dialog->reject();
                return;
            }
            testsupport::chooseFile(dialog, fileName);
        });
    }

    std::unique_ptr<platform::DataSet> dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

// A missing file gives a marker text instead of an empty string, so a failed check for expected
// text prints that there was no file.
QString contentOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no file>");
}

TEST_F(GridExport, WritesThePickedFileWithAllOrTheSelectedRows) {
    QTemporaryDir dir;
    // The absent lists hold the hidden ID column, the raw tag from the first row's text and, for
    // selected rows, the unselected 'plain'. The caption's ampersand is expected as &amp;, so
    // headings are escaped as well as cells.
    const struct {
        const char* name;
        bool excel;
        bool saveAll;
        const char* file;   // empty: the user cancels
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"HTML, all rows", false, true, "alle",
         {"<th>Tekst &amp; meir</th>", "<td>a&lt;b&gt;&amp;c</td>", "<td>plain</td>", "<td>Ære &quot;sitat&quot;</td>"},
         {"<th>ID</th>", "<b>"}},
        {"HTML, selected rows", false, false, "valde", {"a&lt;b&gt;&amp;c", "Ære"}, {"plain"}},
        {"Excel, all rows", true, true, "alle",
         {"Tekst &amp; meir", "a&lt;b&gt;&amp;c", ">2.5<", "Type=\"Number\"", ">plain<"}, {">ID<"}},
        {"Excel, selected rows", true, false, "valde", {">-1<", "Ære"}, {"plain"}},
        {"HTML, cancelled", false, true, "", {}, {}},
        {"Excel, cancelled", true, true, "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a module of its own, so no dialog state carries over from the case before.
        TdmExpressGridExport module;
        const QString stem = QString::fromUtf8(c.file);
        const QString fileName = stem.isEmpty() ? QString() : dir.filePath(stem);
        QFileDialog* dialog = c.excel ? module.SaveDialogExcel() : module.SaveDialogHTML();
        answer(dialog, fileName);
        const bool accepted = c.excel ? module.SaveGridAsExcel(&grid, c.saveAll) : module.SaveGridAsHTML(&grid, c.saveAll);
        EXPECT_EQ(accepted, !stem.isEmpty());
        if (stem.isEmpty()) {
            continue;
        }
        // The dialog's default suffix completes a bare name.
        const QString written = fileName + (c.excel ? ".xls" : ".htm");
        const QString content = contentOf(written);
        for (const QString& p : c.present)
            EXPECT_TRUE(content.contains(p)) << p.toStdString() << "\n" << content.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(content.contains(a)) << a.toStdString();
        // Files from accepted cases are removed as the loop goes, so the listing after the loop
        // can only find something a cancelled case wrote, or a file under an unexpected name.
        QFile::remove(written);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "a cancelled dialog writes nothing";
}

TEST_F(GridExport, AFileThatCannotBeWrittenIsReportedAndLeftAlone) {
    TdmExpressGridExport module;
    // The directory does not exist, so the dialog is accepted but opening the file fails. The
    // export must raise that instead of returning false, which is its answer to a cancel.
    answer(module.SaveDialogHTML(), QStringLiteral("/nonexistent-dir/ut.htm"));
    EXPECT_THROW(module.SaveGridAsHTML(&grid, true), Exception);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-dir/ut.htm")));
}

} // namespace
