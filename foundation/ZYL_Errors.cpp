/*
 * Builds the texts for failures and raises them as exceptions. Of the public routines only
 * L1Precondition can return, namely when its condition holds; otherwise it passes on to
 * L1PreconditionViolated. The exception type tells a handler what happened: EAbort for the user's
 * own choice, EAssertionFailed for a broken assertion and Exception for the rest.
 */
#include "foundation/ZYL_Errors.h"

#include "foundation/ZylMessage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

const QString crlf = QStringLiteral("\r\n");

// The place line is added only when a place is given, so a caller that passes none gets a text
// ending with the support sentence.
QString internalErrorText(const QString& message, const QString& place) {
    QString text = QStringLiteral("Intern feil: ") + crlf + crlf + message + crlf + crlf
                   + QStringLiteral("Vennligst kontakt support dersom dette er uventet.");
    if (!place.isEmpty())
        text += crlf + QStringLiteral("Problemet oppstod i: ") + place;
    return text;
}

// Without an application object the answer is false, so a failure before it is created or after it
// is gone raises without a box.
bool onApplicationThread() {
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void ZylInternalError(const QString& message, const QString& place) {
    throw Exception(internalErrorText(message, place));
}

void L1InternalError(const QString& message, const QString& place) {
    ZylInternalError(message, place);
}

void ZylAbortOperation() {
    throw EAbort(QStringLiteral("Operasjon avbrutt."));
}

void L1NotImplemented(const QString& className, const QString& methodName) {
    throw Exception(QStringLiteral("The following class is not completely implemented: ") + className
                    + crlf + crlf
                    + QStringLiteral("The following method must be overriden to make the class function as expected:")
                    + crlf + methodName + crlf + crlf + QStringLiteral("This is a bug!") + crlf + crlf
                    + QStringLiteral("Contact support!"));
}

void L1Precondition(bool cond, const QString& place, const QString& text) {
    // The text should state the condition that was expected to hold, since it is shown under "was
    // not satisfied".
    if (!cond)
        L1PreconditionViolated(place, QStringLiteral("The following condition was not satisfied:") + crlf + text);
}

void L1PreconditionViolated(const QString& place, const QString& text) {
    const QString message = QStringLiteral("Precondition violated in: ") + place + crlf + crlf + text + crlf + crlf
                            + QStringLiteral("This is most likely a bug!") + crlf + crlf
                            + QStringLiteral("Contact support if this event is utterly surprising!");
    // Widgets live on the GUI thread only; a worker just raises.
    if (onApplicationThread())
        ZylShowError(message);
    throw Exception(message);
}

void ZylAssertionFailed(const QString& message, const char* file, int line) {
    // Only the file name is kept from the path: "foundation/ZYL_Errors.cpp" is reported as
    // "ZYL_Errors.cpp".
    throw EAssertionFailed(QStringLiteral("Assertion failure: %1 (%2, line %3)")
                               .arg(message, QFileInfo(QString::fromUtf8(file)).fileName())
                               .arg(line));
}
