#pragma once
// The editor's XSLT transformer: article XML to the HTML of the preview panes, with a
// style sheet given as text or fetched once per URL through the transformer's own cache.

#include "platform/Xslt.h"

#include <QObject>
#include <QString>

#include <memory>

class TZylHttpReceiver;

class TZylXSLT : public QObject {
    Q_OBJECT
public:
    explicit TZylXSLT(QObject* owner = nullptr);
    ~TZylXSLT() override;

    // Loads the sheet at url through the transformer's own cache unless url is the one
    // loaded (exact comparison); "" removes the sheet. Only a qrc: URL of the program or
    // one below the style-sheet server registered under the editor's key (setting
    // "StylesheetServer": an http or https address without user) is loaded; another
    // raises before anything is fetched. A refused URL, failed fetch or load raises and
    // leaves no URL, text or sheet, so the same URL is fetched again next time.
    void SetStylesheetURL(const QString& url);
    QString GetStylesheetURL() const { return url_; }
    // Compiles text as the sheet; "" removes it. A sheet that fails raises and leaves
    // none: texts pass through until the next sheet.
    void SetStylesheetXML(const QString& text);
    QString GetStylesheetXML() const { return text_; }
    void SetResolveExternals(bool on) { options_.resolveExternals = on; }
    void SetValidateOnParse(bool on) { options_.validateOnParse = on; }

    // "" for empty input; the input itself without a sheet; else the sheet's output.
    // protectAmpersands lets entity references the input does not declare (such as
    // "&nbsp;") pass the parser and come back as written.
    QString Transform(const QString& xml, bool protectAmpersands);

    TZylHttpReceiver& HttpReceiver() { return *receiver_; }

private:
    std::unique_ptr<TZylHttpReceiver> receiver_;
    std::unique_ptr<platform::XsltStylesheet> sheet_;
    platform::XmlInputOptions options_;
    QString text_;
    QString url_;
};
