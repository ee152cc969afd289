/*
 * Turns each change of a translation into a small server block that performs one routine of
 * zyl_translation_admin. The public methods only name the routine and pair its parameters with
 * values; call() builds the text, binds the values and runs it on the package's query. Nothing is
 * committed here, so the caller's session decides when a change is kept.
 */
#include "viewers/translations/zyl_oraclepackage_TranslationAdmin.h"

#include "platform/FieldType.h"
#include "platform/Query.h"

#include <QStringList>

TZylTranslationAdmin::TZylTranslationAdmin(QObject* parent) : platform::CustomPackage(parent) {
    setPackageName(QStringLiteral("zyl_translation_admin"));
}

void TZylTranslationAdmin::call(const QString& routine, const QList<std::pair<QString, QString>>& arguments) {
    platform::Query* q = query();
    // The query is shared by all calls, so variables of the previous one must go first: a
    // DropString after an AddTranslation uses only ID.
    q->deleteVariables();
    QStringList lines{QStringLiteral("begin"),
                      QStringLiteral("  perform %1.%2(").arg(packageName(), routine)};
    // With ID and LANG_CODE the lines become "id => :ID," and "lang_code => :LANG_CODE);". The
    // last argument closes the call, so the list must hold at least one.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const auto& [name, value] = arguments[i];
        q->declareVariable(name, platform::otString);
        q->setVariable(name, value);
        lines << QStringLiteral("    %1 => :%2").arg(name.toLower(), name)
                     + (i + 1 < arguments.size() ? QStringLiteral(",") : QStringLiteral(");"));
    }
    lines << QStringLiteral("end;");
    q->setSql(lines.join(QLatin1Char('\n')));
    q->execute();
}

void TZylTranslationAdmin::AddTranslation(const QString& id, const QString& langCode, const QString& text) {
    call(QStringLiteral("add_translation"),
         {{QStringLiteral("ID"), id}, {QStringLiteral("LANG_CODE"), langCode}, {QStringLiteral("STRING"), text}});
}

void TZylTranslationAdmin::ReplaceTranslation(const QString& id, const QString& langCode, const QString& text) {
    call(QStringLiteral("replace_translation"),
         {{QStringLiteral("ID"), id}, {QStringLiteral("LANG_CODE"), langCode}, {QStringLiteral("STRING"), text}});
}

void TZylTranslationAdmin::DropTranslation(const QString& id, const QString& langCode) {
    call(QStringLiteral("drop_translation"), {{QStringLiteral("ID"), id}, {QStringLiteral("LANG_CODE"), langCode}});
}

void TZylTranslationAdmin::LockTranslation(const QString& id, const QString& langCode) {
    call(QStringLiteral("lock_translation"), {{QStringLiteral("ID"), id}, {QStringLiteral("LANG_CODE"), langCode}});
}

void TZylTranslationAdmin::DropString(const QString& id) {
    call(QStringLiteral("drop_string"), {{QStringLiteral("ID"), id}});
}
