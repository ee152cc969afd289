/*
 * Puts a search dialog behind a grid column by taking over the column's button and validation
 * events. A button click goes to Browse and a typed text to Validate; both run Search, which sets
 * up and executes the dialog, and then Choose, which lets the caller's handler write the row. The
 * two paths differ in automatic return, in the flag handed to the handler and in how a cancel
 * ends.
 */
#include "viewers/tagger/ZYLV_LeksTaggerSearchColumn.h"

#include "foundation/ZylGridColumn.h"
#include "platform/Exception.h"
#include "schema/ZYL_SearchDialog.h"

#include <utility>

TZylLeksTaggerSearchColumn::TZylLeksTaggerSearchColumn(TZylGridColumn* column, TZylSearchDialog* dialog,
                                                       Chosen onChosen, QObject* parent, Before before)
    : QObject(parent), column_(column), dialog_(dialog), onChosen_(std::move(onChosen)), before_(std::move(before)) {
    // The installed handlers capture this object, so it must live as long as the column can call
    // them.
    column->setOnEditButtonClick([this](TZylGridColumn&, int button, QString& text) {
        if (button == 0)
            Browse(text);
    });
    column->setOnValidate([this](TZylGridColumn&, QString& text) { Validate(text); });
}

bool TZylLeksTaggerSearchColumn::Search(const QString& text, bool autoReturn) {
    if (before_)
        before_(text);
    // Read after before_ has run, so a check that raises leaves the dialog's settings and search
    // text untouched.
    const bool kept = dialog_->AutoReturn();
    struct Restore {
        TZylSearchDialog* dialog;
        bool value;
        ~Restore() { dialog->SetAutoReturn(value); }
    } restore{dialog_, kept};
    dialog_->SetAutoReturn(autoReturn);
    dialog_->SetSearchText(text);
    return dialog_->Execute();
}

void TZylLeksTaggerSearchColumn::Choose(QString& text, bool post) {
    // The handler posts the row: the post must not validate the cell again.
    TZylGridValidateEvent validate = column_->onValidate();
    column_->setOnValidate({});
    struct Restore {
        TZylGridColumn* column;
        TZylGridValidateEvent& validate;
        ~Restore() { column->setOnValidate(std::move(validate)); }
    } restore{column_, validate};
    onChosen_(*dialog_, text, post);
}

bool TZylLeksTaggerSearchColumn::Browse(QString& text) {
    if (!Search(text.isEmpty() ? QStringLiteral("%") : text, false))
        return false;
    Choose(text, true);
    return true;
}

void TZylLeksTaggerSearchColumn::Validate(QString& text) {
    // An emptied cell is accepted without a search, and the chosen handler does not run for it.
    if (text.isEmpty())
        return;
    if (!Search(text, true))
        throw platform::EAbort(QString());
    Choose(text, false);
}
