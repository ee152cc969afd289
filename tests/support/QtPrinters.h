#pragma once
// Readable GoogleTest output for Qt values: a failed comparison prints the text, not bytes.
// Include it in tests that compare Qt types.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QByteArray& value, std::ostream* os) {
    *os << "QByteArray(\"" << value.toStdString() << "\")";
}

inline void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < value.size(); ++i)
        *os << (i ? ", \"" : "\"") << value[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QVariant& value, std::ostream* os) {
    if (value.isNull())
        *os << "Null" << (value.isValid() ? "(" + std::string(value.typeName()) + ")" : std::string());
    else
        *os << value.typeName() << "(\"" << value.toString().toStdString() << "\")";
}
