#pragma once
// The article's row in the tree and its frame: the article's id, type and comment,
// edited in the viewer's open transaction. Deleting the article asks nothing; its forms
// and connections go with it on the server.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TZylDataSource;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TZylTreeNodeArticleObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeArticleObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int articleId,
                              const QString& caption);
    int ArticleId() const { return articleId_; }

private:
    int articleId_;
};

class TFrameMetaArticleBasis : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameMetaArticleBasis(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    QLabel* ArticleIdText() const { return articleId_; }
    QComboBox* TypeCombo() const { return type_; }
    QPlainTextEdit* CommentEdit() const { return comment_; }

private:
    platform::DataSet* dataSet_;
    platform::DataSet* typeDataSet_;
    TZylDataSource* source_;
    TZylDataSource* typeSource_;
    platform::Query* deleteQuery_;
    QLabel* articleId_;
    QComboBox* type_;
    QPlainTextEdit* comment_;
};
