#pragma once
// The slip frame: the slip's id, context, year, collector (with his name beside), informant
// and comment, edited in the viewer's open transaction. Deleting the slip asks first.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TZylDataSource;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TFrameLeksSetelBasis : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelBasis(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Asks "Slett setel" (the answer may be remembered); "&Avbryt" aborts silently.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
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
    platform::DataSet* dataSet_;
    TZylDataSource* dataSource_;
    platform::Query* nameQuery_;
    platform::Query* deleteQuery_;
    QLabel* setelId_;
    QPlainTextEdit* kontekst_;
    QLineEdit* aar_;
    QLineEdit* registrant_;
    QLabel* registrantName_;
    QPlainTextEdit* informant_;
    QPlainTextEdit* kommentar_;
};
