#pragma once
// The slip frame: the slip's id, context, year, collector (with his name beside), informant
// and comment, edited in the viewer's open transaction. Deleting the slip asks first.

#include "viewers/slips/Fra_LeksSetelEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFrameLeksSetelBasis : public TFrameLeksSetelEdit {
    Q_OBJECT
public:
    explicit TFrameLeksSetelBasis(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Asks "Slett setel" (the answer may be remembered); "&Avbryt" aborts silently.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    QLabel* SetelIdLabel() const { return setelId_; }
    QPlainTextEdit* KontekstEdit() const { return kontekst_; }
    QLineEdit* AarEdit() const { return aar_; }
    QLineEdit* RegistrantEdit() const { return registrant_; }
    QLabel* RegistrantName() const { return registrantName_; }
    QPlainTextEdit* InformantEdit() const { return informant_; }
    QPlainTextEdit* KommentarEdit() const { return kommentar_; }

    // The collector's name for the current row's REGISTRANT_ID; any error empties it.
    void ShowRegistrantName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::Query* nameQuery_;
    QLabel* setelId_;
    QPlainTextEdit* kontekst_;
    QLineEdit* aar_;
    QLineEdit* registrant_;
    QLabel* registrantName_;
    QPlainTextEdit* informant_;
    QPlainTextEdit* kommentar_;
};
