#pragma once
// What the object view's browser asks for, taken apart: protocol, host, script and the
// parameters of an address like "internal://database/objectviewer.cgi?tabid=1&primarykey=2",
// and the one routine call a "display.cgi" address may name. Nothing here reaches SQL:
// the view binds every value.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

struct TZylHTMLRequest {
    QString url;
    QString protocol;   // empty when the address has no "://"
    QString host;
    QString script;
    // In order, split at the first "=", values percent-decoded.
    QList<QPair<QString, QString>> parameters;

    // The first value of the name; the default when it is missing or empty.
    QString parameter(const QString& name, const QString& defaultValue = {}) const;
};

// Also writes the request to the trace window.
TZylHTMLRequest ZylParseHTMLRequest(const QString& url);

// A routine of a package with literal arguments (strings, numbers, null).
struct TZylHTMLCall {
    QString package;
    QString routine;
    // Strings and numbers as their text (the server types them by the routine), or null.
    QVariantList arguments;
};

// "schema" must be one or two plain names (an owner prefix is dropped), "exec" one routine
// name with literals in parentheses; anything else gives nothing.
std::optional<TZylHTMLCall> ZylParseDisplayCall(const QString& schema, const QString& exec);
