#pragma once

#include "platform/Exception.h"

#include <QString>
#include <functional>

namespace testsupport {

// The message of the exception of type E that `call` raises; `otherwise` when it raises
// none ("<nothing raised>" makes a comparison with an expected message fail readably).
template <class E = platform::Exception>
QString RaisedMessage(const std::function<void()>& call,
                      const QString& otherwise = QStringLiteral("<nothing raised>")) {
    try {
        call();
    } catch (const E& e) {
        return e.message();
    }
    return otherwise;
}

// The message `call` raises; empty when it raises none.
inline QString RaisedMessageOrEmpty(const std::function<void()>& call) {
    return RaisedMessage(call, QString());
}

} // namespace testsupport
