/*
 * Builds a text from a format in one left-to-right scan, taking the arguments in order. A misfit
 * met on the way ends in one shared exception, so the caller gets a whole text or none.
 */
#include "foundation/ZylFormat.h"

#include "foundation/ZYL_Errors.h"

namespace {
[[noreturn]] void invalidFormat(const QString& format) {
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}
} // namespace

QString ZylFormat(const QString& format, const QVariantList& args) {
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        // Steps onto the letter after the percent sign; a format ending in a lone "%" has none.
        if (++i == format.size())
            invalidFormat(format);
        // Lower-cased, so "%S" and "%D" work as well.
        const QChar kind = format.at(i).toLower();
        if (kind == QLatin1Char('%')) {
            result += kind;
            continue;
        }
        if (next == args.size())
            invalidFormat(format);
        const QVariant& arg = args.at(next++);
        if (kind == QLatin1Char('s')) {
            result += arg.toString();
        } else if (kind == QLatin1Char('d')) {
            bool ok = false;
            const qlonglong number = arg.toLongLong(&ok);
            if (!ok)
                invalidFormat(format);
            result += QString::number(number);
        } else {
            invalidFormat(format);
        }
    }
    return result;
}
