#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftKommandolinje.h"

#include <QRegularExpression>

namespace zylleksbrimlex {

namespace {

QString quoted(const QString& value) {
    QString inner = value;
    return u'"' + inner.replace(u'"', QStringLiteral("\"\"\"")) + u'"';
}

QString asOneArgument(const QString& value) {
    if (value.contains(u' ') || value.contains(u'"'))
        return quoted(value);
    return value;
}

} // namespace

QString FOCommandLine(const QString& program, const QString& commandLine, const QString& inputFile,
                      const QString& styleSheet, const QString& pdfFile) {
    QString line = commandLine;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    // One pass over all three, so a value that itself holds a placeholder stays as given.
    static const QRegularExpression placeholder(QStringLiteral("\"%(in|xsl|out)%\""),
                                                QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).toLower();
        const QString& value = name == u"in" ? inputFile : name == u"xsl" ? styleSheet : pdfFile;
        result += line.mid(done, match.capturedStart() - done) + asOneArgument(value);
        done = match.capturedEnd();
    }
    result += line.mid(done);
    return quoted(program) + u' ' + result;
}

} // namespace zylleksbrimlex
