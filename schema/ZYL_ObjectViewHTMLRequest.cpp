/*
 * Takes apart the addresses the HTML panel is asked for, and the routine call that a display link
 * carries as text. Missing parts of an address become empty strings, while a call outside the
 * accepted grammar gives no result.
 */
#include "schema/ZYL_ObjectViewHTMLRequest.h"

#include "foundation/L1DebugWindow.h"

#include <QRegularExpression>
#include <QUrl>

// The first parameter of that exact name decides. An empty value counts as missing: "w=" with
// default "0" gives "0".
QString TZylHTMLRequest::parameter(const QString& name, const QString& defaultValue) const {
    for (const auto& p : parameters)
        if (p.first == name)
            return p.second.isEmpty() ? defaultValue : p.second;
    return defaultValue;
}

TZylHTMLRequest ZylParseHTMLRequest(const QString& url) {
    TZylHTMLRequest request;
    request.url = url;
    QString rest = url;
    const qsizetype protocolEnd = rest.indexOf(QLatin1String("://"));
    if (protocolEnd >= 0) {
        request.protocol = rest.left(protocolEnd);
        rest = rest.mid(protocolEnd + 3);
    }
    const qsizetype hostEnd = rest.indexOf(u'/');
    request.host = hostEnd >= 0 ? rest.left(hostEnd) : rest;
    rest = hostEnd >= 0 ? rest.mid(hostEnd + 1) : QString();
    const qsizetype scriptEnd = rest.indexOf(u'?');
    request.script = scriptEnd >= 0 ? rest.left(scriptEnd) : rest;
    rest = scriptEnd >= 0 ? rest.mid(scriptEnd + 1) : QString();
    // Splitting an empty string would add one nameless parameter.
    if (!rest.isEmpty())
        for (const QString& part : rest.split(u'&')) {
            // Only the first equals sign separates: "a=b=c" gives a the value "b=c".
            const qsizetype eq = part.indexOf(u'=');
            const QString name = eq >= 0 ? part.left(eq) : part;
            const QString value = eq >= 0 ? part.mid(eq + 1) : QString();
            // Decoded after splitting, so A%26B becomes A&B without acting as a separator.
            request.parameters.append({QUrl::fromPercentEncoding(name.toUtf8()),
                                       QUrl::fromPercentEncoding(value.toUtf8())});
        }

    TL1DebugWindow& trace = L1DebugWindow();
    if (trace.Active()) {
        trace.Print(QStringLiteral("URL: ") + url);
        trace.Print(QStringLiteral("Protokoll: ") + request.protocol);
        trace.Print(QStringLiteral("Vert: ") + request.host);
        trace.Print(QStringLiteral("Skript: ") + request.script);
        for (const auto& p : std::as_const(request.parameters))
            trace.Print(p.first + u':' + p.second);
    }
    return request;
}

// Accepts one routine name with literal arguments: "show('it''s', -3, null)" gives show with it's,
// -3 and a null value. An owner before the package name is matched but not kept.
std::optional<TZylHTMLCall> ZylParseDisplayCall(const QString& schema, const QString& exec) {
    static const QRegularExpression packageName(QStringLiteral(R"(^(?:([A-Za-z_]\w*)\.)?([A-Za-z_]\w*)$)"));
    static const QRegularExpression head(QStringLiteral(R"(^\s*([A-Za-z_]\w*)\s*\()"));
    // \G ties the match to the given offset; without it, unknown text would be skipped. Decimals
    // come before integers, or 3.5 would stop after the 3.
    static const QRegularExpression literal(
        QStringLiteral(R"(\G\s*(?:'((?:[^']|'')*)'|(-?\d+\.\d+)|(-?\d+)|(null))\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tail(QStringLiteral(R"(\G\)\s*$)"));

    const QRegularExpressionMatch name = packageName.match(schema);
    const QRegularExpressionMatch routine = head.match(exec);
    if (!name.hasMatch() || !routine.hasMatch())
        return std::nullopt;
    TZylHTMLCall call{name.captured(2), routine.captured(1), {}};
    qsizetype at = routine.capturedEnd();
    // The loop demands a literal, so an empty argument list is settled here.
    if (QStringView(exec).mid(at).trimmed() == u")")
        return call;
    for (;;) {
        const QRegularExpressionMatch m = literal.match(exec, at);
        if (!m.hasMatch())
            return std::nullopt;
        // The start position shows which alternative matched; the text cannot, as '' captures an
        // empty string.
        if (m.capturedStart(1) >= 0)
            call.arguments << m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        else if (m.capturedStart(2) >= 0)
            call.arguments << m.captured(2);
        else if (m.capturedStart(3) >= 0)
            call.arguments << m.captured(3);
        else
            call.arguments << QVariant();
        at = m.capturedEnd();
        // After a comma another literal must follow, so "f(1,)" is refused.
        if (at < exec.size() && exec.at(at) == u',') {
            ++at;
            continue;
        }
        if (tail.match(exec, at).hasMatch())
            return call;
        return std::nullopt;
    }
}
