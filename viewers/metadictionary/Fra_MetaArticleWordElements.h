#pragma once
// A word element's row in the tree and its frame: the element's form, dropped letters,
// joint and grammar. The caption ("arbeid - e + s") follows each keystroke; deleting
// the element's row in its frame takes its row out of the tree.

#include "viewers/common/Frm_TreeNodeObjects.h"

#include <functional>

class QLineEdit;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TZylTreeNodeWordElementsObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeWordElementsObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int leddId, int parentId,
                                   int order, const QString& form, const QString& glue, const QString& discard);
    int LeddId() const { return leddId_; }
    int ParentId() const { return parentId_; }
    int Order() const { return order_; }
    QString Form() const { return form_; }
    QString Glue() const { return glue_; }
    QString Discard() const { return discard_; }
    // Each makes the caption again.
    void SetForm(const QString& form);
    void SetGlue(const QString& glue);
    void SetDiscard(const QString& discard);

private:
    void MakeCaption();

    int leddId_;
    int parentId_;
    int order_;
    QString form_;
    QString glue_;
    QString discard_;
};

class TFrameMetaArticleWordElements : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameMetaArticleWordElements(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    QLineEdit* WordEdit() const { return word_; }
    QLineEdit* DiscardEdit() const { return discard_; }
    QLineEdit* GlueEdit() const { return glue_; }
    TZylGrid* GrammarGrid() const { return grammarGrid_; }

private:
    void Edited();
    // The row deleted in the frame takes the element's node with it.
    void ShownRowDeleted();

    platform::DataSet* dataSet_;
    platform::DataSet* grammar_;
    platform::DataSet* grammarLookup_;
    TZylDataSource* source_;
    TZylDataSource* grammarSource_;
    platform::Query* deleteQuery_;
    QLineEdit* word_;
    QLineEdit* discard_;
    QLineEdit* glue_;
    TZylGrid* grammarGrid_;
};
