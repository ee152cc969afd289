#pragma once
// The hidden HTML print form: an HTML text is loaded into its viewer and shown in a print
// preview with the page orientation and top margin of the print arguments. One form per
// process, made on first use; the last document stays loaded in it.

#include "foundation/ZylInterface.h"

#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPrinter;
class QTextBrowser;

class IZylHTMLPrintArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{9CFC833A-9074-4D83-87FA-E503FE39630D}")
    // In inches.
    virtual double GetTopMargin() = 0;
    virtual void SetTopMargin(double margin) = 0;
    virtual QString GetHTML() = 0;
    virtual void SetHTML(const QString& html) = 0;
    virtual int GetFromPage() = 0;
    virtual void SetFromPage(int page) = 0;
    virtual int GetToPage() = 0;
    virtual void SetToPage(int page) = 0;
    virtual QPageLayout::Orientation GetOrientation() = 0;
    virtual void SetOrientation(QPageLayout::Orientation orientation) = 0;
};

class TZylHTMLPrintArgs final : public zyl::InterfacedObject, public IZylHTMLPrintArgs {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    double GetTopMargin() override { return topMargin_; }
    void SetTopMargin(double margin) override { topMargin_ = margin; }
    QString GetHTML() override { return html_; }
    void SetHTML(const QString& html) override { html_ = html; }
    int GetFromPage() override { return fromPage_; }
    void SetFromPage(int page) override { fromPage_ = page; }
    int GetToPage() override { return toPage_; }
    void SetToPage(int page) override { toPage_ = page; }
    QPageLayout::Orientation GetOrientation() override { return orientation_; }
    void SetOrientation(QPageLayout::Orientation orientation) override { orientation_ = orientation; }

private:
    QString html_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    double topMargin_ = 0;
    int fromPage_ = 1;
    int toPage_ = 9999;
};

class TfrmHTMLPrint : public QWidget {
    Q_OBJECT
public:
    TfrmHTMLPrint();
    ~TfrmHTMLPrint() override;

    // Modal; the printer's orientation and the viewer's top margin come back afterwards,
    // also on error. The page range of the arguments is left to the preview's own printing.
    void ShowPreview(IZylHTMLPrintArgs* args);

    QTextBrowser* HTMLViewer1 = nullptr;
    // The viewer's print margins, in inches.
    QMarginsF PrintMargins{1, 1, 1, 1};
};

// The process's printer: the system's default, or PDF output where there is none.
QPrinter* ZylHTMLPrinter();
// The printer's current orientation, pages 1 to 9999, no HTML, top margin 0.
zyl::Ref<IZylHTMLPrintArgs> CreateDefaultPrintArgs();
TfrmHTMLPrint* GetHTMLPrintForm();
void ShowHTMLPrintPreview(IZylHTMLPrintArgs* args);
