/*
 * Runs two dialogs in a row, options and then file name, and passes the answers to the export
 * function for the chosen format. The options come first because the format decides the suffix and
 * filter of the file dialog. The widgets themselves hold the choices, and the getters read them on
 * request. Button order, the Format enum and the kFileKinds table must agree position by position,
 * since a button's index becomes the format and the format indexes the table.
 */
#include "schema/ZYL_ExportGrid.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGridExport.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Null until the first request, and null again once freeDialog has run.
TZylExportGridDialog* theDialog = nullptr;

// Qt calls this while the application object is being destroyed, because a widget must not outlive
// it. Clearing the pointer keeps a later request from getting a deleted dialog.
void freeDialog() {
    delete theDialog;
    theDialog = nullptr;
}

// Radio buttons in two columns inside a titled box; the first one checked.
QList<QRadioButton*> radioGroup(QGroupBox* box, const QStringList& captions) {
    auto* grid = new QGridLayout(box);
    QList<QRadioButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), box);
        // Fills row by row: indexes 0 and 1 land in row 0, 2 and 3 in row 1. The returned list
        // keeps the order of the captions, which callers rely on.
        grid->addWidget(button, i / 2, i % 2);
        buttons << button;
    }
    // Needs at least one caption. The buttons share the box as parent, so Qt lets only one of them
    // be checked at a time.
    buttons.first()->setChecked(true);
    return buttons;
}

// What the file dialog needs for one format: the suffix without its dot, and a UTF-8 filter. The
// table below is indexed by Format, so its entries must stay in the enum's order.
struct FileKind {
    const char* suffix;
    const char* filter;
};

// By format; the HTML and Excel filters are those of the grid's save dialogs.
const FileKind kFileKinds[] = {
    {"txt", "Tekst (*.txt)"},
    {"htm", "HTML (*.htm *.html)"},
    {"xml", "XML (*.xml)"},
    {"xls", "Excel (*.xls)"},
};

} // namespace

TZylExportGridDialog::TZylExportGridDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZylExportGridDialog"));
    setWindowTitle(QStringLiteral("Eksporter data"));
    resize(342, 145);

    auto* selection = new QGroupBox(QStringLiteral("Eksporter rader"), this);
    selection->setObjectName(QStringLiteral("RadioGroupSelection"));
    const QList<QRadioButton*> rows = radioGroup(selection, {QStringLiteral("Valgte"), QStringLiteral("Alle")});
    selected_ = rows.at(0);
    all_ = rows.at(1);

    auto* format = new QGroupBox(QStringLiteral("Eksportformat"), this);
    format->setObjectName(QStringLiteral("RadioGroupFormat"));
    formats_ = radioGroup(format, {QStringLiteral("Tekst"), QStringLiteral("HTML"), QStringLiteral("XML"),
                                   QStringLiteral("Excel")});
    // The first button was checked before this connection, so formatChanged is not called while
    // separatorBox_ is still unset. Changing the format later fires toggled for both the old and
    // the new button; the slot only reads the current state, so the repeat does no harm.
    for (QRadioButton* button : std::as_const(formats_))
        connect(button, &QRadioButton::toggled, this, &TZylExportGridDialog::formatChanged);

    separatorBox_ = new QGroupBox(QStringLiteral("Skilletegn (ved teksteksport)"), this);
    separatorBox_->setObjectName(QStringLiteral("GroupBoxTextFormatSeparator"));
    // These two buttons have separatorBox_ as parent and so form a group of their own, independent
    // of the format buttons.
    tab_ = new QRadioButton(QStringLiteral("Tabulator"), separatorBox_);
    tab_->setChecked(true);
    otherSeparator_ = new QRadioButton(QStringLiteral("Anna teikn"), separatorBox_);
    separatorFree_ = new QLineEdit(QStringLiteral(","), separatorBox_);
    separatorFree_->setObjectName(QStringLiteral("EditSeparatorFree"));
    begin_ = new QLineEdit(QStringLiteral("\""), separatorBox_);
    begin_->setObjectName(QStringLiteral("EditBeginString"));
    end_ = new QLineEdit(QStringLiteral("\""), separatorBox_);
    end_->setObjectName(QStringLiteral("EditEndString"));
    auto* separators = new QGridLayout(separatorBox_);
    separators->addWidget(tab_, 0, 0);
    separators->addWidget(otherSeparator_, 1, 0);
    separators->addWidget(separatorFree_, 1, 1);
    separators->addWidget(new QLabel(QStringLiteral("Tekst før data"), separatorBox_), 0, 2);
    separators->addWidget(begin_, 0, 3);
    separators->addWidget(new QLabel(QStringLiteral("Tekst etter data"), separatorBox_), 1, 2);
    separators->addWidget(end_, 1, 3);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(QStringLiteral("Eksporter"), QDialogButtonBox::AcceptRole);
    exportButton->setDefault(true);
    buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancelling only closes the dialog. The widgets are not reset, so edits made before it show
    // up again the next time.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(selection);
    top->addWidget(format);
    layout->addLayout(top);
    layout->addWidget(separatorBox_);
    layout->addWidget(buttons);
}

// The fields are only greyed out for other formats; their texts stay and are back in use when text
// is chosen again.
void TZylExportGridDialog::formatChanged() { separatorBox_->setEnabled(ExportFormat() == FormatText); }

// The two row buttons exclude each other, so reading one of them is enough.
bool TZylExportGridDialog::AllRows() const { return all_->isChecked(); }

TZylExportGridDialog::Format TZylExportGridDialog::ExportFormat() const {
    // The position of the checked button is the enum value: with "Excel" checked the loop stops at
    // 3, which is FormatExcel.
    for (int i = 0; i < formats_.size(); ++i)
        if (formats_.at(i)->isChecked())
            return Format(i);
    return FormatText;
}

QString TZylExportGridDialog::Separator() const {
    // The free text counts only when the tab button is off; typing in the field does not switch
    // the choice. It is returned as typed, be it empty or several characters long.
    return tab_->isChecked() ? QStringLiteral("\t") : separatorFree_->text();
}

QString TZylExportGridDialog::BeginText() const { return begin_->text(); }
QString TZylExportGridDialog::EndText() const { return end_->text(); }

TZylExportGridDialog* ZylExportGridDialog() {
    if (!theDialog) {
        theDialog = new TZylExportGridDialog;
        // Registered once for each dialog made. The dialog has no parent, so this routine is what
        // deletes it.
        qAddPostRoutine(freeDialog);
    }
    return theDialog;
}

void ExportGrid(TZylGrid* grid) {
    ZYL_ASSERT(grid);
    TZylExportGridDialog* options = ZylExportGridDialog();
    if (options->exec() != QDialog::Accepted)
        return;
    const TZylExportGridDialog::Format format = options->ExportFormat();
    const FileKind& kind = kFileKinds[format];
    QFileDialog files;
    files.setObjectName(QStringLiteral("ExportGridFileDialog"));
    files.setWindowTitle(QStringLiteral("Ekportfil"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without a suffix: "rader" becomes "rader.xls" for Excel.
    files.setDefaultSuffix(QLatin1String(kind.suffix));
    files.setNameFilter(QString::fromUtf8(kind.filter));
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    const QString fileName = files.selectedFiles().first();
    const bool all = options->AllRows();
    // There is no default branch, so a new format needs a case here as well as a caption and an
    // entry in kFileKinds.
    switch (format) {
    case TZylExportGridDialog::FormatText:
        ZylGridExportToText(grid, fileName, all, options->Separator(), options->BeginText(), options->EndText());
        break;
    case TZylExportGridDialog::FormatHTML:
        ZylGridExportToHTML(grid, fileName, all);
        break;
    case TZylExportGridDialog::FormatXML:
        ZylGridExportToXML(grid, fileName, all);
        break;
    case TZylExportGridDialog::FormatExcel:
        ZylGridExportToExcel(grid, fileName, all);
        break;
    }
}
