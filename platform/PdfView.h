#pragma once
// A PDF preview: every page rendered to the view's width, one below the other in a scroll
// area, rendered when the view is shown and again when its width changes, keeping the
// place read in view. The reader is loaded with the first file shown
// (platform/PdfDocument.h).

#include <QScrollArea>
#include <QString>

#include <memory>

class QVBoxLayout;

namespace platform {

class PdfDocument;

class PdfView : public QScrollArea {
    Q_OBJECT
public:
    explicit PdfView(QWidget* parent = nullptr);
    ~PdfView() override;

    // Shows the file; an empty path clears the view and lets go of the document. A file
    // the reader cannot open (or a locked one) leaves the view empty and answers false;
    // a reader that cannot be loaded raises Exception.
    bool load(const QString& path);
    // The pages rendered again at the view's width now, when it is shown.
    void refresh();
    int pageCount() const;
    // The text of every page, each page's text ending with a line break.
    QString text() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clearPages();
    void renderPages();

    std::unique_ptr<PdfDocument> document_;
    QWidget* pages_;
    QVBoxLayout* layout_;
    int renderedWidth_ = -1;
};

} // namespace platform
