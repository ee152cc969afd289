#pragma once
// A set of 8-bit characters, as the delimiter and switch sets of the string routines
// are written: TCharSet("-/"), TCharSet(';'), TCharSet(QStringLiteral(",;")).

#include <QChar>
#include <QString>

#include <bitset>

class TCharSet {
public:
    TCharSet() = default;
    TCharSet(char c);
    TCharSet(QChar c);
    TCharSet(const char* latin1Chars);
    TCharSet(const QString& chars);

    // Characters beyond the 8-bit range are never members.
    bool contains(QChar c) const { return c.unicode() < 256 && bits_.test(c.unicode()); }
    bool isEmpty() const { return bits_.none(); }
    TCharSet& operator+=(const TCharSet& other);

private:
    void add(QChar c);

    std::bitset<256> bits_;
};
