#pragma once
// Documents fetched by HTTP GET, kept for the life of their receiver: style sheets of
// the transformers, and the pictures and style files the HTML views ask for. URLs are
// matched without regard to case. One process-wide lock guards every receiver's cache
// and is held for the whole GET, so a document is fetched once however many ask.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

class TZylHttpReceiver {
public:
    // The cached bytes of url (shared, never copied); the first request fetches them. A
    // failed GET raises naming the URL and caches nothing, so the next call asks again.
    QByteArray GetStream(const QString& url);
    // The whole document as bytes: what GetStream gives.
    QByteArray GetText(const QString& url) { return GetStream(url); }
    void Clear();

private:
    QHash<QString, QByteArray> documents_;
};

QMutex& HttpReceiverLock();

// The receiver of every HTML view of the editor, made on first use.
TZylHttpReceiver& SharedHttpReceiver();
void ReleaseSharedHttpReceiver();
