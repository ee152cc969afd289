#pragma once
// The comment frame: the comment's text, whether it is private (only its owner changes
// that) and who owns it. The node's caption follows the text.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class TZylDataSource;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TFrameLeksSetelKommentar : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelKommentar(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Deletes the comment, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    QPlainTextEdit* Kommentar() const { return kommentar_; }
    QCheckBox* Privat() const { return privat_; }
    QLabel* Eigar() const { return eigar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateCaption();

    platform::DataSet* dataSet_;
    TZylDataSource* source_;
    platform::Query* deleteQuery_;
    QPlainTextEdit* kommentar_;
    QCheckBox* privat_;
    QLabel* eigar_;
};
