#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

namespace {
const QString ProtectedAmpersand = QStringLiteral("###AMP###");
}

TZylXSLT::TZylXSLT(QObject* owner) : QObject(owner), receiver_(std::make_unique<TZylHttpReceiver>()) {}

TZylXSLT::~TZylXSLT() = default;

void TZylXSLT::SetStylesheetURL(const QString& url) {
    if (url == url_)
        return;
    // Nothing of the old sheet stays: a failure below must not leave it rendering under
    // the new URL.
    sheet_.reset();
    text_.clear();
    url_.clear();
    if (url.isEmpty())
        return;
    auto sheet = std::make_unique<platform::XsltStylesheet>(receiver_->GetText(url), url);
    text_ = sheet->text();
    sheet_ = std::move(sheet);
    url_ = url;
}

void TZylXSLT::SetStylesheetXML(const QString& text) {
    sheet_.reset();
    url_.clear();
    text_ = text;
    if (!text.isEmpty())
        sheet_ = std::make_unique<platform::XsltStylesheet>(text);
}

QString TZylXSLT::Transform(const QString& xml, bool protectAmpersands) {
    if (xml.isEmpty())
        return {};
    if (!sheet_)
        return xml;
    if (!protectAmpersands)
        return sheet_->transform(xml, options_);
    QString input = xml;
    input.replace(u'&', ProtectedAmpersand);
    return sheet_->transform(input, options_).replace(ProtectedAmpersand, QStringLiteral("&"), Qt::CaseInsensitive);
}
