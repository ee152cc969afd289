/*
 * Runs a modal search from a grid cell, started by the cell's button or by validation of a typed
 * text. Both go through Search and hand the chosen row to the same handler; two members,
 * searching_ and justChosen_, keep validation from starting a second search for the same value.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexSearchColumn.h"

#include "foundation/ZylGridColumn.h"
#include "platform/Exception.h"
#include "schema/ZYL_SearchDialog.h"

#include <utility>

TZylLeksBrimlexSearchColumn::TZylLeksBrimlexSearchColumn(TZylGridColumn* column, TZylSearchDialog* dialog,
                                                         Chosen onChosen, QObject* parent)
    : QObject(parent), dialog_(dialog), onChosen_(std::move(onChosen)) {
    column->setOnEditButtonClick([this](TZylGridColumn&, int button, QString& text) {
        if (button == 0)
            Browse(text);
    });
    column->setOnValidate([this](TZylGridColumn&, QString& text) { Validate(text); });
}

bool TZylLeksBrimlexSearchColumn::Search(const QString& text, bool autoReturn) {
    const bool kept = dialog_->AutoReturn();
    struct Restore {
        TZylSearchDialog* dialog;
        bool value;
        bool& searching;
        // Runs on a throw from the dialog too; otherwise the flag would stay set and later typed
        // values would pass unsearched.
        ~Restore() {
            dialog->SetAutoReturn(value);
            searching = false;
        }
    } restore{dialog_, kept, searching_};
    searching_ = true;
    dialog_->SetAutoReturn(autoReturn);
    dialog_->SetSearchText(text + u'%');
    return dialog_->Execute();
}

bool TZylLeksBrimlexSearchColumn::Browse(QString& text) {
    if (!Search(text, dialog_->AutoReturn()))
        return false;
    onChosen_(*dialog_, text);
    // Recorded after the handler, which may have replaced the text: validation will see the final
    // text, not the one searched for.
    justChosen_ = text;
    return true;
}

void TZylLeksBrimlexSearchColumn::Validate(QString& text) {
    // The value the button just chose, or one the chosen handler wrote while it ran.
    const QString chosen = std::exchange(justChosen_, QString());
    if (searching_ || text.isEmpty() || text == chosen)
        return;
    if (!Search(text, true))
        throw platform::Exception(QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar"));
    onChosen_(*dialog_, text);
}
