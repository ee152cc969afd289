#pragma once
// Fills a message format with arguments: "%s" takes the next argument as text, "%d"
// as a whole number, "%%" is a percent sign. A format that does not fit its
// arguments raises EConvertError rather than showing half a message.

#include <QString>
#include <QVariantList>

QString ZylFormat(const QString& format, const QVariantList& args);
