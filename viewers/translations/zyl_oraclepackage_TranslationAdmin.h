#pragma once
// The client side of the server package zyl_translation_admin: every change of a
// translation goes through it, with the values bound.

#include "platform/CustomPackage.h"

#include <QList>
#include <utility>

class TZylTranslationAdmin : public platform::CustomPackage {
    Q_OBJECT
public:
    explicit TZylTranslationAdmin(QObject* parent = nullptr);

    void AddTranslation(const QString& id, const QString& langCode, const QString& text);
    void ReplaceTranslation(const QString& id, const QString& langCode, const QString& text);
    void DropTranslation(const QString& id, const QString& langCode);
    // Locks the translation for this transaction; one another session holds raises 55P03.
    void LockTranslation(const QString& id, const QString& langCode);
    // The string with all its translations.
    void DropString(const QString& id);

private:
    void call(const QString& routine, const QList<std::pair<QString, QString>>& arguments);
};
