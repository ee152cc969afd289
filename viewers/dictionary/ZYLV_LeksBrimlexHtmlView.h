#pragma once
// The editor's HTML pane: pictures and style files on http or https come through the
// shared document cache, so every pane fetches each of them once. One that cannot be
// fetched stays empty in the document, and its error is shown once, after layout.

#include <QTextBrowser>

class TZylLeksBrimlexHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexHtmlView(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
};
