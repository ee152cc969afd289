#pragma once
// Ties a grid's button column to a search dialog whose chosen row fills the grid's row.
// The button searches the cell's text, or "%" for an empty cell, always showing the
// dialog (automatic return off for the while); a typed text is searched with automatic
// return on, so a single hit is taken at once, and a cancel refuses it silently. While the
// chosen handler writes the row, the column's validation is off, so the row's own post
// does not search again. The dialog's automatic return is restored whatever happens.

#include <QObject>
#include <QString>

#include <functional>

class TZylGridColumn;
class TZylSearchDialog;

class TZylLeksTaggerSearchColumn : public QObject {
public:
    // The dialog's current row was chosen: the handler sets the row's fields and the cell's
    // text to what the row now holds; `post` is true for the button, which posts the row
    // itself (a typed value is written by the grid after the handler, which posts it then).
    using Chosen = std::function<void(TZylSearchDialog& dialog, QString& text, bool post)>;
    // Runs before each search with its text, for a check that may raise (no dialog then).
    using Before = std::function<void(const QString& searchText)>;

    TZylLeksTaggerSearchColumn(TZylGridColumn* column, TZylSearchDialog* dialog, Chosen onChosen, QObject* parent,
                               Before before = {});

    // The button: true when a row was chosen.
    bool Browse(QString& text);
    // A typed text: the silent abort when nothing is chosen.
    void Validate(QString& text);

private:
    bool Search(const QString& text, bool autoReturn);
    void Choose(QString& text, bool post);

    TZylGridColumn* column_;
    TZylSearchDialog* dialog_;
    Chosen onChosen_;
    Before before_;
};
