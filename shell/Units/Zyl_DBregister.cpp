/*
 * Forwards each setting call to the routine of the same name in Pk_register, through one package
 * object that the instance owns. The session is handed to that object and asked back from it, not
 * stored here. The typed reads share one path that refuses NULL before converting, while writes
 * and deletes are plain procedure calls.
 */
#include "shell/Units/Zyl_DBregister.h"

#include "platform/Exception.h"
#include "platform/Package.h"

#include <QVariant>

TZyl_DBregister::TZyl_DBregister() : package_(std::make_unique<platform::Package>()) {
    package_->setPackageName(QStringLiteral("Pk_register"));
}

// Defaulted here and not in the header, because unique_ptr needs the complete Package type to
// delete it.
TZyl_DBregister::~TZyl_DBregister() = default;

platform::Session* TZyl_DBregister::GetSession() { return package_->session(); }

void TZyl_DBregister::SetSession(platform::Session* session) { package_->setSession(session); }

bool TZyl_DBregister::egenskapExist(const QString& key) {
    return package_->callBooleanFunction(QStringLiteral("egenskapExist"), {key});
}

QVariant TZyl_DBregister::read(const QString& routine, const QString& key) {
    const QVariant value = package_->callFunction(routine, {key});
    // Without this check toInt would turn NULL into 0 and toBool into false, which a caller could
    // not tell from a stored value.
    if (value.isNull())
        throw platform::EConvertError(QStringLiteral("Registeret har ingen verdi for nøkkelen '%1'").arg(key));
    return value;
}

QString TZyl_DBregister::ReadAsString(const QString& key) {
    return read(QStringLiteral("ReadAsString"), key).toString();
}

int TZyl_DBregister::ReadAsInteger(const QString& key) {
    return read(QStringLiteral("ReadAsInteger"), key).toInt();
}

bool TZyl_DBregister::ReadAsBoolean(const QString& key) {
    return read(QStringLiteral("ReadAsBoolean"), key).toBool();
}

void TZyl_DBregister::writeAsString(const QString& key, const QString& value) {
    package_->callProcedure(QStringLiteral("writeAsString"), {key, value});
}

void TZyl_DBregister::writeAsInteger(const QString& key, int value) {
    package_->callProcedure(QStringLiteral("writeAsInteger"), {key, value});
}

void TZyl_DBregister::writeAsBoolean(const QString& key, bool value) {
    package_->callProcedure(QStringLiteral("writeAsBoolean"), {key, value});
}

void TZyl_DBregister::deleteFromRegister(const QString& key) {
    package_->callProcedure(QStringLiteral("deleteFromRegister"), {key});
}

bool TZyl_DBregister::queryInterface(const zyl::Guid& iid, void** out) {
    // Answers for its own interface first and leaves other ids to the base class.
    return zyl::answerInterfaces<IZyl_DBregister>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}
