#pragma once
// The record frame of the bibliography viewer: the whole record as one formatted line per
// field, read-only; deleting the record removes its fields and sub-fields with it.

#include "viewers/common/U_TreeNodeObjects.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
namespace platform {
class Query;
}

// The record on the tree's top-level row.
class TZylTreeNodeBibliografiHovedObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeBibliografiHovedObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, qint64 biblId,
                                       const QString& caption);
    qint64 BiblId() const { return biblId_; }

private:
    qint64 biblId_;
};

class TFrameBibliografiHoved : public QWidget, public IZylBasicTreeNodeObjectViewer {
    Q_OBJECT
public:
    explicit TFrameBibliografiHoved(QWidget* parent);

    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Deletes the record's rows in the open transaction; obj must be the one shown.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;
    void FocusFirstControl() override {}

    TZylBasicTreeNodeObject* CurrentObject() const { return currentObject_; }
    QPlainTextEdit* LineFormat() const { return lineFormat_; }

private:
    QPointer<TZylBasicTreeNodeObject> currentObject_;
    QPlainTextEdit* lineFormat_;
    platform::Query* query_;
    platform::Query* deleteQuery_;
};
