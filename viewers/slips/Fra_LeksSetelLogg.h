#pragma once
// The log frame: the slip's changes, newest first, with the text of the chosen one.
// Read-only; the log is never deleted.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QPlainTextEdit;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
}

class TFrameLeksSetelLogg : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelLogg(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Raises "Kan ikkje slette logg".
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    TZylGrid* Grid() const { return grid_; }
    QPlainTextEdit* Tekst() const { return tekst_; }

private:
    platform::DataSet* dataSet_;
    TZylDataSource* source_;
    TZylGrid* grid_;
    QPlainTextEdit* tekst_;
};
