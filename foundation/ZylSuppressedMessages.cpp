/*
 * Stores, finds and clears message signatures as numbered values under a settings key.
 * ZylMessageSignature builds the text that ZylSuppressMessage saves and ZylIsMessageSuppressed
 * compares in full, so a changed caption, text, button or index makes a message count as new. The
 * settings are opened anew by each call that needs them, so nothing is kept in memory between
 * calls.
 */
#include "foundation/ZylSuppressedMessages.h"

#include "foundation/ZylFormat.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylSettings.h"
#include "foundation/ZYL_Errors.h"

#include <QSettings>

namespace {

// Names of remembered answers: "Msg" (exactly) followed by an integer.
bool isMessageName(const QString& name) {
    // The prefix test is case-sensitive and toInt fails on an empty rest, so "Msg12" passes while
    // "msg12", "Msg" and "Msg1a" do not.
    if (!name.startsWith(QLatin1String("Msg")))
        return false;
    bool ok = false;
    name.mid(3).toInt(&ok);
    return ok;
}

} // namespace

QString ZylMessageSignature(const QString& caption, ZylMessageType type, const QString& message,
                            const QStringList& buttonCaptions, int defaultIndex, int cancelIndex) {
    // Caption A, type 1, message B, buttons Yes and No and indexes 0 and 1 give
    // "A#1#B#Yes#No#0#1".
    QString signature = caption + QLatin1Char('#') + QString::number(int(type)) + QLatin1Char('#') + message
                        + QLatin1Char('#');
    for (const QString& button : buttonCaptions)
        signature += button + QLatin1Char('#');
    return signature + QString::number(defaultIndex) + QLatin1Char('#') + QString::number(cancelIndex);
}

bool ZylIsMessageSuppressed(const QString& registryKey, const QString& signature) {
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(registryKey);
    if (settings->status() != QSettings::NoError)
        return false;
    const QStringList names = settings->childKeys();
    for (const QString& name : names)
        if (isMessageName(name) && settings->value(name).toString() == signature)
            return true;
    return false;
}

void ZylSuppressMessage(const QString& registryKey, const QString& signature) {
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(registryKey);
    // Gaps are filled first: with Msg1 and Msg3 stored, the new signature becomes Msg2.
    int number = 1;
    while (settings->contains(QStringLiteral("Msg%1").arg(number)))
        ++number;
    settings->setValue(QStringLiteral("Msg%1").arg(number), signature);
    settings->sync();
}

void ZylClearSuppressedMessages(const QString& registryKey) {
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(registryKey);
    const auto refuse = [](const QString& name) {
        throw Exception(ZylFormat(QStringLiteral("Ukjent registernøkkel [%s]"), {name}));
    };
    // Value names and sub-keys are all checked before anything is removed, so one foreign entry
    // makes the call throw and leaves the key as it was.
    const QStringList names = settings->childKeys();
    for (const QString& name : names)
        if (!isMessageName(name))
            refuse(name);
    // A sub-key is foreign too: removing the key would take it along.
    const QStringList subKeys = settings->childGroups();
    if (!subKeys.isEmpty())
        refuse(subKeys.first());
    settings->remove(QString());
    settings->sync();
}
