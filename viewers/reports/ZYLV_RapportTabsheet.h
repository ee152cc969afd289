#pragma once
// The output tabs of a report run, one per kind of document: plain text, XML, HTML and
// PDF. A tab loads the run's documents of its MIME types once per run, by itself or from
// rows its viewer read; the last one with a document wins.

#include "foundation/ZYL_Basis.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace platform {
class HtmlFormView;
class PdfView;
class Query;
} // namespace platform

class TZYLRapportTabsheet : public QWidget {
    Q_OBJECT
public:
    TZYLRapportTabsheet(QWidget* parent, const QString& caption, const QStringList& mimeTypes);
    ~TZYLRapportTabsheet() override;

    // Keeps the services and puts the tab's query on their session.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    // Forgets the loaded document and empties the display.
    virtual void Clear();
    // Reads the run's documents unless that run is loaded already; true when it read.
    bool Load(qint64 runId);
    // Shows the run's document read by the caller (empty: the run has none of the tab's
    // types) unless that run is loaded already; true when it showed it.
    bool Take(qint64 runId, const QByteArray& bytes, const QString& mimeType);
    // The tab's MIME types as a list of quoted SQL literals.
    QString MimeTypeList() const;

    QString Caption() const { return caption_; }
    const QStringList& MimeTypes() const { return mimeTypes_; }
    QString MimeType() const { return mimeType_; }
    bool Loaded() const { return loaded_; }
    qint64 RunId() const { return runId_; }
    QString AsText() const { return QString::fromUtf8(bytes_); }

protected:
    // Shows bytes_, just taken.
    virtual void Display() {}

    QByteArray bytes_;

private:
    QString caption_;
    QStringList mimeTypes_;
    QString mimeType_;
    platform::Query* query_;
    qint64 runId_ = -1;
    bool loaded_ = false;
};

// "Tekst" and "XML": the document as text.
class TZYLRapportTabsheetMemo : public TZYLRapportTabsheet {
    Q_OBJECT
public:
    TZYLRapportTabsheetMemo(QWidget* parent, const QString& caption, const QStringList& mimeTypes);
    void Clear() override;
    QPlainTextEdit* Memo() const { return memo_; }

protected:
    void Display() override;

private:
    QPlainTextEdit* memo_;
};

class TZYLRapportTabsheetText : public TZYLRapportTabsheetMemo {
    Q_OBJECT
public:
    explicit TZYLRapportTabsheetText(QWidget* parent);
};

class TZYLRapportTabsheetXML : public TZYLRapportTabsheetMemo {
    Q_OBJECT
public:
    explicit TZYLRapportTabsheetXML(QWidget* parent);
};

class TZYLRapportTabsheetHTML : public TZYLRapportTabsheet {
    Q_OBJECT
public:
    explicit TZYLRapportTabsheetHTML(QWidget* parent);
    void Clear() override;
    platform::HtmlFormView* View() const { return view_; }

protected:
    void Display() override;

private:
    platform::HtmlFormView* view_;
};

// The PDF goes through a temporary file of its own, deleted when the tab is cleared or
// destroyed. The pages are rendered again when the user has moved or sized the tab's own
// window, or any window while the tab's is maximised.
class TZYLRapportTabsheetPDF : public TZYLRapportTabsheet {
    Q_OBJECT
public:
    explicit TZYLRapportTabsheetPDF(QWidget* parent);
    ~TZYLRapportTabsheetPDF() override;
    void Clear() override;
    platform::PdfView* View() const { return view_; }
    QString FileName() const { return fileName_; }
    void ExitSizeMove(QObject* sender);

protected:
    void Display() override;

private:
    bool FormMaximised() const;

    platform::PdfView* view_ = nullptr;
    QString fileName_;
    bool sizeMoveHandled_ = false;
};
