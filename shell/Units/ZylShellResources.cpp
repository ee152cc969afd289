/*
 * Registers the linked-in resources once, before the first tool-bar picture is read from them.
 */
#include "shell/Units/ZylShellResources.h"

#include "foundation/ZylBuiltInImage.h"

#include <QPixmap>
#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this global function.
static void initResources() { Q_INIT_RESOURCE(resources); }

void ZylInitShellResources() {
    static const bool once = (initResources(), true);
    Q_UNUSED(once);
}

QIcon ZylToolBarPicture(const QString& name) {
    ZylInitShellResources();
    return QIcon(QPixmap::fromImage(ZylReadBuiltInImage(QStringLiteral(":/shell/toolbar/%1.png").arg(name), "png")));
}
