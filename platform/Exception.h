#pragma once
// The run-time library's exception classes. Every error of the program is an
// `Exception` carrying a user-readable message; `EAbort` is the silent one that the
// application's exception box never shows.

#include <QString>
#include <QByteArray>
#include <exception>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }
    // The class name shown where an error names its kind.
    virtual const char* className() const { return "Exception"; }

private:
    QString message_;
    QByteArray utf8_;
};

class EAbort : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EAbort"; }
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EConvertError"; }
};

class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EAssertionFailed"; }
};

// The user-readable message of any exception: our own message, else the text it carries.
inline QString MessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace platform
