#pragma once
// How the program reports what went wrong: internal errors, a user's abort, missing
// overrides, broken preconditions and failed assertions. Every routine here raises;
// only a violated precondition also shows a box first.

#include "platform/Exception.h"

#include <QString>

using platform::EAbort;
using platform::EAssertionFailed;
using platform::EConvertError;
using platform::Exception;

// Raises an `Exception` with the support text around the message; the place
// ("Class.Operation") closes the text when given.
[[noreturn]] void ZylInternalError(const QString& message, const QString& place = {});
// The library's twin of ZylInternalError; both raise the very same text.
[[noreturn]] void L1InternalError(const QString& message, const QString& place = {});

// Raises the silent `EAbort` ("Operasjon avbrutt."): the user chose to stop.
[[noreturn]] void ZylAbortOperation();

// Raises the error of a base-class operation that a subclass was meant to override.
[[noreturn]] void L1NotImplemented(const QString& className, const QString& methodName);

// Reports a broken precondition through L1PreconditionViolated when cond is false.
void L1Precondition(bool cond, const QString& place, const QString& text);
// Shows the precondition error in an error box (GUI thread only), then raises it.
[[noreturn]] void L1PreconditionViolated(const QString& place, const QString& text);

// Raises `EAssertionFailed` naming the message, the source file and the line.
[[noreturn]] void ZylAssertionFailed(const QString& message, const char* file, int line);

// Assertions hold in every build: a broken one is a bug the user must be able to report.
#define ZYL_ASSERT(cond) \
    ((cond) ? void(0) : ::ZylAssertionFailed(QStringLiteral(#cond), __FILE__, __LINE__))
#define ZYL_ASSERT_MSG(cond, msg) \
    ((cond) ? void(0) : ::ZylAssertionFailed((msg), __FILE__, __LINE__))
