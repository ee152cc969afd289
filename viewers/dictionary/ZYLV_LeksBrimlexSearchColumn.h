#pragma once
// Ties a grid's button column to a search dialog, for columns whose value is chosen from a
// list kept elsewhere (a literature code, a place). The button searches the cell's text
// followed by "%" with the dialog's own automatic return; a typed value is searched the
// same way with automatic return on for the while, so a single hit is taken at once. A
// chosen row reaches the owner through the chosen handler, which fills the dataset and
// may replace the cell's text; cancelling a typed value refuses it. The dialog's
// automatic return is restored whatever happens.

#include <QObject>
#include <QString>

#include <functional>

class TZylGridColumn;
class TZylSearchDialog;

class TZylLeksBrimlexSearchColumn : public QObject {
public:
    // The dialog's current row was chosen; text is the cell's text, to be replaced.
    using Chosen = std::function<void(TZylSearchDialog& dialog, QString& text)>;

    TZylLeksBrimlexSearchColumn(TZylGridColumn* column, TZylSearchDialog* dialog, Chosen onChosen, QObject* parent);

    // The button: true when a row was chosen.
    bool Browse(QString& text);
    // A typed text: raises the refusal when nothing is chosen.
    void Validate(QString& text);

private:
    bool Search(const QString& text, bool autoReturn);

    TZylSearchDialog* dialog_;
    Chosen onChosen_;
    QString justChosen_;   // the text the button put into the cell: no second search for it
    bool searching_ = false;
};
