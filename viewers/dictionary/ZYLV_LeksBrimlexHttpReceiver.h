#pragma once
// Documents fetched by HTTP GET: style sheets of the transformers, and the pictures and
// style files the HTML views ask for. Keyed by the exact URL (a server may tell "?id=Ab"
// from "?id=ab"); at most 64 documents and 32 MB per receiver, the least recently used
// going first. The receiver's lock covers look-up and insertion only, never a GET, so a
// slow server holds up only those waiting for its document: a second asker of a URL being
// fetched waits for that fetch instead of fetching again. A fetch ends after 20 s in all
// or beyond 16 MB.

#include "platform/HttpGet.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <future>
#include <list>

class TZylHttpReceiver {
public:
    static constexpr int kMaxEntries = 64;
    static constexpr qint64 kMaxCachedBytes = 32 * 1024 * 1024;
    static constexpr int kFetchTimeoutMs = 20000;
    static constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;

    // The cached bytes of url (shared, never copied); the first request fetches them. A
    // failed GET raises naming the URL and caches nothing, so the next call asks again.
    QByteArray GetStream(const QString& url);
    // The whole document as bytes: what GetStream gives.
    QByteArray GetText(const QString& url) { return GetStream(url); }
    void Clear();

    // What is cached now, for the tests of the limits.
    int Count() const;
    qint64 CachedBytes() const;

private:
    struct Entry {
        QByteArray bytes;
        std::list<QString>::iterator use;   // its place in uses_
    };
    void Insert(const QString& url, const QByteArray& bytes);

    mutable QMutex lock_;
    QHash<QString, Entry> documents_;
    std::list<QString> uses_;   // most recently used first
    qint64 bytes_ = 0;
    QHash<QString, std::shared_future<QByteArray>> fetching_;
};

// The receiver of every HTML view of the editor, made on first use.
TZylHttpReceiver& SharedHttpReceiver();
void ReleaseSharedHttpReceiver();
