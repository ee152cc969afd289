/*
 * Replaces the known placeholders in a report's block with bind variable names or the table id, in
 * one pass from left to right. With table id 7, "x = [%ObjektTypeID%]" becomes "x = 7".
 */
#include "schema/ZYL_ReportPlaceholders.h"

#include <QRegularExpression>

QString ReplaceReportPlaceholders(const QString& implementation, int tableId) {
    static const QRegularExpression placeholder(QStringLiteral("\\[%(\\w+)%\\]"));
    QString result;
    // The end of the last replaced placeholder. An unknown one does not move it, so its text is
    // copied along with the next stretch.
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(implementation); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QString replacement;
        if (name.compare(QLatin1String("ObjektIDListe"), Qt::CaseInsensitive) == 0)
            replacement = QStringLiteral(":ObjektIDListe");
        else if (name.compare(QLatin1String("Resultatobjekt"), Qt::CaseInsensitive) == 0)
            replacement = QStringLiteral(":ResultatObjekt");
        else if (name.compare(QLatin1String("ObjektTypeID"), Qt::CaseInsensitive) == 0)
            replacement = QString::number(tableId);
        else
            continue;
        result += QStringView(implementation).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(implementation).mid(copied);
    return result;
}
