#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"

#include "foundation/ZylMessage.h"
#include "platform/Exception.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include <QTextDocument>

TZylLeksBrimlexHtmlView::TZylLeksBrimlexHtmlView(QWidget* parent) : QTextBrowser(parent) {}

QVariant TZylLeksBrimlexHtmlView::loadResource(int type, const QUrl& name) {
    const bool fetched = type == QTextDocument::ImageResource || type == QTextDocument::StyleSheetResource;
    const QString scheme = name.scheme().toLower();
    if (!fetched || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QTextBrowser::loadResource(type, name);
    try {
        return SharedHttpReceiver().GetStream(name.toString());
    } catch (const platform::Exception& e) {
        // The document keeps the empty answer, so it asks no more for this URL; the box
        // waits until the layout asking now is done.
        QMetaObject::invokeMethod(this, [message = e.message()] { ZylShowError(message); }, Qt::QueuedConnection);
        return QByteArray();
    }
}
