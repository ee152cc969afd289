#pragma once
// The save dialogs for exporting a grid to HTML or Excel; created by its users when
// first needed and living with them.

#include <QObject>

class QFileDialog;
class TZylGrid;

class TdmExpressGridExport : public QObject {
public:
    explicit TdmExpressGridExport(QObject* parent = nullptr);
    ~TdmExpressGridExport() override;

    // Runs the dialog; when the user accepts, the grid writes the chosen file with all
    // rows (saveAll) or the selected ones. True when the dialog was accepted.
    bool SaveGridAsHTML(TZylGrid* grid, bool saveAll);
    bool SaveGridAsExcel(TZylGrid* grid, bool saveAll);

    QFileDialog* SaveDialogHTML() const { return saveDialogHTML_; }
    QFileDialog* SaveDialogExcel() const { return saveDialogExcel_; }

private:
    QFileDialog* saveDialogHTML_;
    QFileDialog* saveDialogExcel_;
};
