#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

namespace {
const QString ProtectedAmpersand = QStringLiteral("###AMP###");
}

TZylXSLT::TZylXSLT(QObject* owner) : QObject(owner) {}

TZylXSLT::~TZylXSLT() = default;

void TZylXSLT::SetStylesheetXML(const QString& text) {
    sheet_.reset();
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
