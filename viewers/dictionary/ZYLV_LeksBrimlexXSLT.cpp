#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include "foundation/ZylSettings.h"
#include "platform/Exception.h"

#include <QSettings>
#include <QUrl>

namespace {

const QString ProtectedAmpersand = QStringLiteral("###AMP###");

bool isWebUrl(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty()
           && url.userInfo().isEmpty();
}

// The registered style-sheet server, or an empty URL when none (or no usable one) is.
QUrl stylesheetServer() {
    const QUrl server(ZylOpenSettings(QStringLiteral("\\Software\\ZYL\\Viewers\\ZylLeksBrimlex"))
                          ->value(QStringLiteral("StylesheetServer"))
                          .toString());
    return isWebUrl(server) ? server : QUrl();
}

// A sheet becomes code on the editor's machine: only the program's own (qrc:) and those
// below the registered server's address are loaded.
bool isTrustedStylesheet(const QString& text) {
    const QUrl url(text);
    if (url.isValid() && url.scheme() == u"qrc")
        return true;
    const QUrl server = stylesheetServer();
    if (server.isEmpty() || !isWebUrl(url) || url.scheme() != server.scheme()
        || url.host().compare(server.host(), Qt::CaseInsensitive) != 0
        || url.port(url.scheme() == u"https" ? 443 : 80) != server.port(server.scheme() == u"https" ? 443 : 80))
        return false;
    QString base = server.adjusted(QUrl::NormalizePathSegments).path();
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path();
    return path.startsWith(base) || path + u'/' == base;
}

} // namespace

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
    if (!isTrustedStylesheet(url))
        throw platform::Exception(QStringLiteral("Stilarket [%1] er ikkje frå programmet eller stilarktenaren").arg(url));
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
