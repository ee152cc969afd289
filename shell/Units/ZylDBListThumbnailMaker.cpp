/*
 * Turns picture bytes into thumbnails on worker threads and keeps the results for painting. A key
 * is pending from its request until delivery, then either kept or failed, and a key in any of
 * these states is not requested again. The jobs never touch the three collections; only deliver
 * does, back on this object's thread, so no lock is needed. Each job carries the generation it was
 * started in, which lets deliver tell late results apart.
 */
#include "shell/Units/ZylDBListThumbnailMaker.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

TZylThumbnailMaker::TZylThumbnailMaker(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

TZylThumbnailMaker::~TZylThumbnailMaker() {
    ++generation_;
    pool_.clear();
    // Running jobs post to this object; Qt discards posts to an object being destroyed.
    pool_.waitForDone();
}

bool TZylThumbnailMaker::NeedsRequest(quint64 key) const {
    return !kept_.contains(key) && !pending_.contains(key) && !failed_.contains(key);
}

void TZylThumbnailMaker::Request(quint64 key, const QByteArray& pictureBytes, const TZylThumbnailSettings& settings) {
    if (!NeedsRequest(key))
        return;
    pending_.insert(key);
    // Copied here because the worker must not read the member while a restart may be changing it.
    const quint64 generation = generation_;
    // The job holds copies only: no session, widget or list object.
    pool_.start([this, generation, key, pictureBytes, settings] {
        const QImage thumbnail = ZylMakeThumbnail(pictureBytes, settings);
        QMetaObject::invokeMethod(
            this, [this, generation, key, thumbnail] { deliver(generation, key, thumbnail); }, Qt::QueuedConnection);
    });
}

void TZylThumbnailMaker::deliver(quint64 generation, quint64 key, const QImage& thumbnail) {
    // A late result leaves pending_ alone, since the same key may already be pending again in the
    // new generation.
    if (generation != generation_)
        return;
    pending_.remove(key);
    if (thumbnail.isNull()) {
        failed_.insert(key);
        return;
    }
    kept_.insert(key, Kept{thumbnail, ++clock_});
    used_ += thumbnail.sizeInBytes();
    keepWithinBudget(key);
    emit ThumbnailReady(key);
}

// The thumbnail just delivered is spared even when it alone exceeds the budget; otherwise it would
// be dropped before its first drawing and requested again.
void TZylThumbnailMaker::keepWithinBudget(quint64 keep) {
    while (used_ > budget_ && kept_.size() > 1) {
        auto oldest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it.key() != keep && (oldest == kept_.end() || it->lastDrawn < oldest->lastDrawn))
                oldest = it;
        if (oldest == kept_.end())
            return;
        // Subtracted before the erase, which invalidates the iterator.
        used_ -= oldest->image.sizeInBytes();
        kept_.erase(oldest);
    }
}

QImage TZylThumbnailMaker::Thumbnail(quint64 key) {
    const auto it = kept_.find(key);
    if (it == kept_.end())
        return {};
    it->lastDrawn = ++clock_;
    return it->image;
}

void TZylThumbnailMaker::Restart() {
    ++generation_;
    pool_.clear();
    kept_.clear();
    pending_.clear();
    failed_.clear();
    used_ = 0;
}
