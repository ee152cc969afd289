#pragma once
// Makes a list window's thumbnails off the paint path: picture bytes read on the main
// thread are decoded and scaled on a thread pool of the window, and the results come
// back by queued call. Thumbnails are kept within a memory budget, the least recently
// drawn going first. A restart ("&Frisk opp", a new size, closing) drops results still
// on their way, so no stale thumbnail is ever shown.

#include "shell/Units/ZylDBListThumbnails.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

class TZylThumbnailMaker : public QObject {
    Q_OBJECT
public:
    // idealThreadCount() - 1 workers, at least one.
    explicit TZylThumbnailMaker(QObject* parent = nullptr);
    // Drops queued work and waits for the jobs already running (one picture each).
    ~TZylThumbnailMaker() override;

    static constexpr qint64 kDefaultBudget = 256LL * 1024 * 1024;
    void SetBudget(qint64 bytes) { budget_ = bytes; }

    // Starts making the thumbnail of an object; a key already made, pending or failed in
    // this generation is not started again.
    void Request(quint64 key, const QByteArray& pictureBytes, const TZylThumbnailSettings& settings);
    // Whether the key needs its bytes read and requested.
    bool NeedsRequest(quint64 key) const;
    // The thumbnail, marked as just drawn; null while missing, pending or failed.
    QImage Thumbnail(quint64 key);
    bool Failed(quint64 key) const { return failed_.contains(key); }
    int PendingCount() const { return int(pending_.size()); }
    qint64 UsedBytes() const { return used_; }

    // Forgets every thumbnail, failure and pending result.
    void Restart();

signals:
    void ThumbnailReady(quint64 key);

private:
    void deliver(quint64 generation, quint64 key, const QImage& thumbnail);
    void keepWithinBudget(quint64 keep);

    struct Kept {
        QImage image;
        quint64 lastDrawn = 0;
    };

    QThreadPool pool_;
    quint64 generation_ = 0;
    quint64 clock_ = 0;
    qint64 budget_ = kDefaultBudget;
    qint64 used_ = 0;
    QHash<quint64, Kept> kept_;
    QSet<quint64> pending_;
    QSet<quint64> failed_;
};
