#pragma once
// The print window's settings of the local XSL-FO program, per user under
// "\Software\ZYL\Viewers\ZylLeksBrimlex\FORendering": read when the window is made,
// written when it goes.

#include <QString>

namespace zylleksbrimlex {

struct TZYLLeksBrimlexFORendering {
    // "Bruk lokal FO-maskin": render with the local program instead of the server.
    bool active = false;
    QString application = QStringLiteral("/usr/bin/fop");
    QString commandLine = QStringLiteral(R"(-xml "%in%" -xsl "%xsl%" -pdf "%out%")");

    // The stored values; a value never stored keeps its default.
    static TZYLLeksBrimlexFORendering Read();
    void Write() const;
};

} // namespace zylleksbrimlex
