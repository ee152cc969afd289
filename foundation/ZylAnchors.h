#pragma once
// Anchors for windows placed by hand: a child anchored to an edge of its parent keeps its
// distance to that edge when the parent is resized (anchored on both sides it stretches).
// Works on the change of the parent's size, so a child moved by its owner in between
// keeps its new place.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>


enum TZylAnchor { akLeft = 0x1, akTop = 0x2, akRight = 0x4, akBottom = 0x8 };

class TZylAnchors : public QObject {
    Q_OBJECT
public:
    explicit TZylAnchors(QWidget* parent);

    // The child must be a child widget of the parent; a second call replaces its anchors.
    void setAnchors(QWidget* child, int anchors);
    // The owner placed the children for the parent's present size: a resize still on its
    // way for that size must not move them again.
    void placedForCurrentSize() { size_ = parent_->size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* parent_;
    QSize size_;
    QHash<QWidget*, int> anchors_;
};
