// The grid export with its options dialog: the exact bytes of text exports for each
// choice of separator and surrounding texts, XML read back with libxml2, memos whole,
// selected against all rows, one dialog that remembers the choices, and cancels and
// unwritable files that write nothing.
#include "MetaDataTestSupport.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/XmlDocument.h"
#include "schema/ZYL_ExportGrid.h"
#include "tests/support/DialogAnswerer.h"

#include <libxml/tree.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPointer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using Step = std::function<void(QDialog*)>;

// Runs Export with each modal dialog that comes up handed to the next step, which must
// close it. A dialog left open fails the test and is rejected, so nothing hangs.
class ModalSteps {
public:
    // Export blocks while a dialog is open, but the dialog's own event loop still delivers timer
    // events. Polling from a timer is thus a way to reach the dialog from the same thread.
    explicit ModalSteps(QList<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A dialog that is still open at the next tick has had its step already and must not
            // get another. The options dialog is one reused object, and it is answered again in a
            // later export because that export has a new ModalSteps.
            if (!modal || modal == last_)
                return;
            last_ = modal;
            if (steps_.isEmpty()) {
                ADD_FAILURE() << "an unexpected dialog: " << modal->windowTitle().toStdString();
                modal->reject();
                return;
            }
            // The step leaves the list before it runs, so what remains at the end are the dialogs
            // that never came.
            steps_.takeFirst()(modal);
        });
        poll_.start(10);
    }
    // A step left over means that the export ended early or skipped a dialog, which would
    // otherwise pass unnoticed.
    ~ModalSteps() { EXPECT_TRUE(steps_.isEmpty()) << steps_.size() << " dialogs never came"; }

private:
    QList<Step> steps_;
    QTimer poll_;
    // A QPointer turns null when its dialog is destroyed, so a new dialog that happens to get the
    // same address is not mistaken for the old one.
    QPointer<QDialog> last_;
};

// The defaults describe a plain export: all rows, text format, tabulator and double quotes around
// the values. Cases name just what differs, in the order of the fields.
struct Options {
    bool all = true;
    const char* format = "Tekst";
    const char* separator = nullptr;   // nullptr: "Tabulator"
    const char* begin = "\"";
    const char* end = "\"";
};

// The options are captured by value, since the step runs later, inside the export, when a
// temporary passed in here may be gone.
Step chooseOptions(const Options& o) {
    return [o](QDialog* dialog) {
        ASSERT_EQ(dialog, ZylExportGridDialog());
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
            const QString text = button->text();
            // Buttons are found by their captions. Rows, format and separator are all set on every
            // run, because the dialog keeps its earlier choices and a default left unset would
            // inherit them.
            if ((text == QStringLiteral("Alle") && o.all) || (text == QStringLiteral("Valgte") && !o.all)
                || text == QString::fromUtf8(o.format)
                || (text == QStringLiteral("Tabulator") && !o.separator)
                || (text == QStringLiteral("Anna teikn") && o.separator))
                button->setChecked(true);
        }
        if (o.separator)
            dialog->findChild<QLineEdit*>(QStringLiteral("EditSeparatorFree"))->setText(QString::fromUtf8(o.separator));
        dialog->findChild<QLineEdit*>(QStringLiteral("EditBeginString"))->setText(QString::fromUtf8(o.begin));
        dialog->findChild<QLineEdit*>(QStringLiteral("EditEndString"))->setText(QString::fromUtf8(o.end));
        dialog->accept();
    };
}

// An empty name stands for cancelling the file dialog.
Step chooseFile(const QString& fileName) {
    return [fileName](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Ekportfil"));
        // Only Qt's own dialog is a widget tree that the test can find and fill in; a native one
        // would be out of reach.
        EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(files->testOption(QFileDialog::DontConfirmOverwrite));
        if (fileName.isEmpty()) {
            files->reject();
            return;
        }
        testsupport::chooseFile(files, fileName);
    };
}

const Step cancel = [](QDialog* dialog) { dialog->reject(); };

// A missing file gives a text of its own, so it cannot be confused with a file that was written
// empty.
QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// A grid over three literal rows, fed by a real data set on the logged-on session, with rows 1 and
// 3 selected.
class GridExportDialog : public metatest::SessionTest {
protected:
    void SetUp() override {
        logOn();
        dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        // The values hold what an export can get wrong: markup characters, a line break inside a
        // memo, a null, double quotes and a letter outside ASCII.
        dataSet->setSql(QStringLiteral("select * from (values (1, 'a<b>&c', E'linje 1\\nlinje 2'), "
                                       "(2, 'plain', null), (3, 'Ære \"sitat\"', 'x')) v(id, tekst, notat)"));
        dataSet->open();
        source.setDataSet(dataSet.get());
        grid.setDataSource(&source);
        grid.beginUpdate();
        const struct {
            TZylGridColumnClass columnClass;
            const char* caption;
        } columns[] = {{TZylGridColumnClass::Mask, "Nr"},
                       {TZylGridColumnClass::Mask, "Tekst"},
                       {TZylGridColumnClass::Memo, "Notat"}};
        for (int i = 0; i < 3; ++i) {
            TZylGridColumn* column = grid.createColumn(columns[i].columnClass);
            // Columns are bound by field position, so the captions can differ from the field
            // names; the XML test tells the two apart.
            column->setFieldName(dataSet->field(i)->fieldName());
            column->setCaption(QString::fromUtf8(columns[i].caption));
        }
        grid.endUpdate();
        grid.refresh();
        grid.setMultiSelect(true);
        // The last row is selected before the first. The exports of selected rows still expect 1
        // before 3, so grid order counts and not the order of selection.
        for (int row : {2, 0})
            grid.selectionModel()->select(grid.model()->index(row, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        path = dir.filePath(QStringLiteral("ut"));
    }

    // The grid lets go of its source before the data set is destroyed, and the data set, which
    // uses the session, goes before the base class tears down.
    void TearDown() override {
        grid.setDataSource(nullptr);
        dataSet.reset();
        SessionTest::TearDown();
    }

    // The answers live for just this one export, and their destructor checks on return that all
    // the dialogs came.
    void exportWith(QList<Step> steps) {
        ModalSteps answers(std::move(steps));
        ExportGrid(&grid);
    }

    std::unique_ptr<platform::DataSet> dataSet;
    TZylDataSource source;
    TZylGrid grid;
    QTemporaryDir dir;
    QString path;
};

TEST_F(GridExportDialog, WritesTextExactlyAsChosen) {
    struct Case {
        const char* name;
        Options options;
        QByteArray expected;
    };
    // The texts are UTF-8 without a byte order mark, where C3 86 is Æ, and lines end in a bare
    // line feed. Double quotes inside a value are doubled only when the surrounding texts are
    // quotes themselves. A null gives an empty value, and the header row gets the same separator
    // and surrounding texts as the data.
    const Case cases[] = {
        {"tab with quotes, all",
         {},
         "\"Nr\"\t\"Tekst\"\t\"Notat\"\n"
         "\"1\"\t\"a<b>&c\"\t\"linje 1\nlinje 2\"\n"
         "\"2\"\t\"plain\"\t\"\"\n"
         "\"3\"\t\"\xC3\x86re \"\"sitat\"\"\"\t\"x\"\n"},
        {"semicolon with quotes, selected",
         {false, "Tekst", ";"},
         "\"Nr\";\"Tekst\";\"Notat\"\n"
         "\"1\";\"a<b>&c\";\"linje 1\nlinje 2\"\n"
         "\"3\";\"\xC3\x86re \"\"sitat\"\"\";\"x\"\n"},
        {"no begin or end",
         {true, "Tekst", ";", "", ""},
         "Nr;Tekst;Notat\n1;a<b>&c;linje 1\nlinje 2\n2;plain;\n3;\xC3\x86re \"sitat\";x\n"},
        {"other surrounding texts keep quotes as they are",
         {true, "Tekst", "|", "<", ">"},
         "<Nr>|<Tekst>|<Notat>\n<1>|<a<b>&c>|<linje 1\nlinje 2>\n<2>|<plain>|<>\n<3>|<\xC3\x86re \"sitat\">|<x>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exportWith({chooseOptions(c.options), chooseFile(path)});
        // The default suffix completes the bare name.
        EXPECT_EQ(bytesOf(path + QStringLiteral(".txt")), c.expected);
        // Removed so that the next case meets no question about overwriting and cannot pass on a
        // file left from this one.
        QFile::remove(path + QStringLiteral(".txt"));
    }
}

TEST_F(GridExportDialog, WritesXmlThatReadsBack) {
    exportWith({chooseOptions({true, "XML"}), chooseFile(path)});
    platform::XmlDocument document(bytesOf(path + QStringLiteral(".xml")));
    xmlNode* rows = document.documentElement();
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(rows->name), "rows");
    QList<QStringList> read;
    // White space between elements shows up as text nodes of its own, so nodes of other types are
    // skipped here and among the fields.
    for (xmlNode* row = rows->children; row; row = row->next) {
        if (row->type != XML_ELEMENT_NODE)
            continue;
        EXPECT_STREQ(reinterpret_cast<const char*>(row->name), "row");
        QStringList fields;
        for (xmlNode* field = row->children; field; field = field->next) {
            if (field->type != XML_ELEMENT_NODE)
                continue;
            // xmlGetProp returns a copy that the caller must free, so the text is converted before
            // xmlFree. A missing attribute comes back as null and gives an empty text, which then
            // fails the comparison.
            const auto attribute = [field](const char* name) {
                xmlChar* value = xmlGetProp(field, reinterpret_cast<const xmlChar*>(name));
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
                xmlFree(value);
                return text;
            };
            // Also an allocated copy. Entities are resolved in it, so the value reads a<b>&c
            // again, however it was escaped in the file.
            xmlChar* content = xmlNodeGetContent(field);
            fields << attribute("name") + u'|' + attribute("caption") + u'|'
                          + QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
        }
        read << fields;
    }
    const QString id = dataSet->field(0)->fieldName();
    const QString tekst = dataSet->field(1)->fieldName();
    const QString notat = dataSet->field(2)->fieldName();
    // Name, caption and content are joined by bars; the null memo of row 2 ends in a bar with
    // nothing after it.
    const QList<QStringList> expected = {
        {id + QStringLiteral("|Nr|1"), tekst + QStringLiteral("|Tekst|a<b>&c"),
         notat + QStringLiteral("|Notat|linje 1\nlinje 2")},
        {id + QStringLiteral("|Nr|2"), tekst + QStringLiteral("|Tekst|plain"), notat + QStringLiteral("|Notat|")},
        {id + QStringLiteral("|Nr|3"), tekst + QStringLiteral("|Tekst|Ære \"sitat\""),
         notat + QStringLiteral("|Notat|x")},
    };
    EXPECT_EQ(read, expected);
}

TEST_F(GridExportDialog, HtmlAndExcelGetWholeMemosAndGreyTheSeparators) {
    QGroupBox* separators = nullptr;
    // Keeps the group box before handing on to the ordinary step. The pointer can be used after
    // the export because the dialog is kept and reused, not destroyed on closing.
    const Step html = [&](QDialog* dialog) {
        separators = dialog->findChild<QGroupBox*>(QStringLiteral("GroupBoxTextFormatSeparator"));
        chooseOptions({true, "HTML"})(dialog);
    };
    exportWith({html, chooseFile(path)});
    ASSERT_NE(separators, nullptr);
    EXPECT_FALSE(separators->isEnabled());
    const QByteArray written = bytesOf(path + QStringLiteral(".htm"));
    EXPECT_TRUE(written.contains("<td>linje 1\nlinje 2</td>")) << written.constData();

    // Only rows 1 and 3 are exported here, so the text of row 2 must be missing from the sheet.
    exportWith({chooseOptions({false, "Excel"}), chooseFile(path)});
    const QByteArray sheet = bytesOf(path + QStringLiteral(".xls"));
    EXPECT_TRUE(sheet.contains("linje 1\nlinje 2")) << sheet.constData();
    EXPECT_FALSE(sheet.contains("plain"));

    // Text again: the box is enabled again.
    exportWith({chooseOptions({true, "Tekst"}), cancel});
    EXPECT_TRUE(separators->isEnabled());
}

TEST_F(GridExportDialog, OneDialogRemembersTheChoicesAndCancelsWriteNothing) {
    exportWith({chooseOptions({true, "Tekst", ";"}), chooseFile(path)});
    TZylExportGridDialog* first = ZylExportGridDialog();
    QFile::remove(path + QStringLiteral(".txt"));

    // The next export offers the same choices; its cancel writes nothing.
    exportWith({[&](QDialog* dialog) {
        EXPECT_EQ(dialog, first);
        EXPECT_TRUE(first->AllRows());
        EXPECT_EQ(first->ExportFormat(), TZylExportGridDialog::FormatText);
        EXPECT_EQ(first->Separator(), QStringLiteral(";"));
        EXPECT_EQ(first->BeginText(), QStringLiteral("\""));
        dialog->reject();
    }});
    // This time the options are accepted and the file dialog is cancelled. The listing below
    // covers the whole directory, so a file under any name or suffix would show.
    exportWith({chooseOptions({true, "Tekst", ";"}), chooseFile({})});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(GridExportDialog, AFileThatCannotBeWrittenIsReportedAndNotMade) {
    const QString unwritable = QStringLiteral("/nonexistent-dir/ut.txt");
    // The answers are set up outside EXPECT_THROW. Both dialogs are accepted normally, and the
    // error arises only when the file is to be written.
    ModalSteps answers({chooseOptions({}), chooseFile(unwritable)});
    // The failure must reach the caller as an exception; a message box from the export would count
    // as an unexpected dialog.
    EXPECT_THROW(ExportGrid(&grid), Exception);
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
