/*
 * Asks the user for a file name and hands the grid to the matching export function. Both dialogs
 * are made in the constructor and used again for each export, so they keep their state between
 * calls. A cancelled dialog ends the export before anything is written.
 */
#include "schema/D_ZYL_ExpressGridExport.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGridExport.h"

#include <QFileDialog>

namespace {

// The dialog has no parent, so whoever calls this must delete it.
QFileDialog* saveDialog(const QString& defaultSuffix, const QString& filter) {
    auto* dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setNameFilter(filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

// The chosen file, or empty when the user cancelled.
QString chosenFile(QFileDialog* dialog) {
    // An accepted dialog with nothing selected counts as cancelled.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

} // namespace

TdmExpressGridExport::TdmExpressGridExport(QObject* parent)
    : QObject(parent), saveDialogHTML_(saveDialog(QStringLiteral("htm"), QStringLiteral("HTML (*.htm *.html)"))),
      saveDialogExcel_(saveDialog(QStringLiteral("xls"), QStringLiteral("Excel (*.xls)"))) {
    saveDialogHTML_->setObjectName(QStringLiteral("SaveDialogHTML"));
    saveDialogExcel_->setObjectName(QStringLiteral("SaveDialogExcel"));
}

TdmExpressGridExport::~TdmExpressGridExport() {
    // The dialogs have no QObject parent that would free them.
    delete saveDialogHTML_;
    delete saveDialogExcel_;
}

bool TdmExpressGridExport::SaveGridAsHTML(TZylGrid* grid, bool saveAll) {
    ZYL_ASSERT(grid);
    const QString fileName = chosenFile(saveDialogHTML_);
    if (fileName.isEmpty())
        return false;
    // A failure that the export raises passes through to the caller; true means that the call
    // returned.
    ZylGridExportToHTML(grid, fileName, saveAll);
    return true;
}

bool TdmExpressGridExport::SaveGridAsExcel(TZylGrid* grid, bool saveAll) {
    ZYL_ASSERT(grid);
    const QString fileName = chosenFile(saveDialogExcel_);
    if (fileName.isEmpty())
        return false;
    ZylGridExportToExcel(grid, fileName, saveAll);
    return true;
}
