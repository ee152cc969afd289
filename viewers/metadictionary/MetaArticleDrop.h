#pragma once
// Drops on the meta-article viewer and its tree: objects of a collection the article
// can be connected to become connections of the shown article.

#include <QObject>

class TLeksMetaArticleViewer;

class TMetaArticleDropFilter : public QObject {
    Q_OBJECT
public:
    explicit TMetaArticleDropFilter(TLeksMetaArticleViewer* viewer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TLeksMetaArticleViewer* viewer_;
};
