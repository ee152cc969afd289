/*
 * Loads and saves the choice between server and local rendering, together with the local program's
 * path and command line. Read and Write open the same settings key and must use the same three
 * value names.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftInnstillingar.h"

#include "foundation/ZylSettings.h"

#include <QSettings>

namespace zylleksbrimlex {

namespace {

const QString kKey = QStringLiteral("\\Software\\ZYL\\Viewers\\ZylLeksBrimlex\\FORendering");

} // namespace

TZYLLeksBrimlexFORendering TZYLLeksBrimlexFORendering::Read() {
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(kKey);
    TZYLLeksBrimlexFORendering read;
    // The fallback is the default of the freshly built struct, so the defaults are stated only in
    // the header.
    read.active = settings->value(QStringLiteral("Active"), read.active).toBool();
    read.application = settings->value(QStringLiteral("Application"), read.application).toString();
    read.commandLine = settings->value(QStringLiteral("CommandLine"), read.commandLine).toString();
    return read;
}

void TZYLLeksBrimlexFORendering::Write() const {
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(kKey);
    settings->setValue(QStringLiteral("Active"), active);
    settings->setValue(QStringLiteral("Application"), application);
    settings->setValue(QStringLiteral("CommandLine"), commandLine);
}

} // namespace zylleksbrimlex
