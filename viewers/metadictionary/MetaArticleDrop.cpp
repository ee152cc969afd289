/*
 * Routes the platform's drag-over and drop events to the viewer, which judges each dragged object
 * and then takes in the dropped ones.
 */
#include "viewers/metadictionary/MetaArticleDrop.h"

#include "platform/DragEvents.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"

TMetaArticleDropFilter::TMetaArticleDropFilter(TLeksMetaArticleViewer* viewer) : QObject(viewer), viewer_(viewer) {}

bool TMetaArticleDropFilter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == platform::DragOverEvent::eventType()) {
        auto* over = static_cast<platform::DragOverEvent*>(event);
        over->setDropAccepted(viewer_->AcceptsDrop(over->dragObject()));
        // True ends the handling here, so the watched widget never sees the event, even when the
        // viewer refuses the object.
        return true;
    }
    if (event->type() == platform::DragDropEvent::eventType()) {
        auto* drop = static_cast<platform::DragDropEvent*>(event);
        ZylHandled([&] { viewer_->DropObjects(drop->dragObject()); });
        return true;
    }
    return false;
}
