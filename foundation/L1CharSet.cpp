/*
 * Fills a set holding one bit per character code; the constructors here all go through add, which
 * checks the range, while += merges the bits of two sets.
 */
#include "foundation/L1CharSet.h"

#include "foundation/ZYL_Errors.h"

TCharSet::TCharSet(char c) { add(QLatin1Char(c)); }

TCharSet::TCharSet(QChar c) { add(c); }

TCharSet::TCharSet(const char* latin1Chars) {
    // A null pointer gives an empty set, as "" does.
    for (const char* p = latin1Chars; p && *p; ++p)
        add(QLatin1Char(*p));
}

TCharSet::TCharSet(const QString& chars) {
    for (QChar c : chars)
        add(c);
}

TCharSet& TCharSet::operator+=(const TCharSet& other) {
    bits_ |= other.bits_;
    return *this;
}

void TCharSet::add(QChar c) {
    // A wider character would silently never match: a caller's mistake.
    ZYL_ASSERT_MSG(c.unicode() < 256, QStringLiteral("Tegnet %1 passer ikke i et 8-bits tegnsett").arg(c));
    bits_.set(c.unicode());
}
