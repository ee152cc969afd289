#pragma once
// Exporting a grid after asking the user which rows, which format and, for text, which
// separators. The options dialog is one per program, made on first use and kept until
// the program ends, so the user's last choices are offered again.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class TZylGrid;

class TZylExportGridDialog : public QDialog {
    Q_OBJECT
public:
    enum Format { FormatText, FormatHTML, FormatXML, FormatExcel };

    explicit TZylExportGridDialog(QWidget* parent = nullptr);

    bool AllRows() const;
    Format ExportFormat() const;
    // A tab for "Tabulator", else the free separator's text.
    QString Separator() const;
    QString BeginText() const;
    QString EndText() const;

private:
    void formatChanged();

    QRadioButton* selected_;
    QRadioButton* all_;
    QList<QRadioButton*> formats_;
    QGroupBox* separatorBox_;
    QRadioButton* tab_;
    QRadioButton* otherSeparator_;
    QLineEdit* separatorFree_;
    QLineEdit* begin_;
    QLineEdit* end_;
};

// The program's one options dialog, made when first asked for.
TZylExportGridDialog* ZylExportGridDialog();

// Asks for the options and the file, then writes it; nothing happens when the user
// cancels either dialog. Raises when the file cannot be written.
void ExportGrid(TZylGrid* grid);
