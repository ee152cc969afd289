#pragma once

#include <QString>

namespace platform {

// Names the machine's time zone in TZ when nothing names it, before any thread runs.
// Without TZ, glibc checks /etc/localtime again on every local-time conversion (a
// QDateTime in local time costs several of them): about 9 µs a value against 0.7 µs once
// the zone is named. The zone is the one the link /etc/localtime points at under the
// system's zone directory; when it points elsewhere (or is a plain file), TZ stays unset.
// A change of the machine's zone while the program runs then takes effect at its next start.
void nameLocalTimeZone();

// The zone name a link target under `zoneDirectory` gives ("Europe/Oslo"), or empty when
// the target lies outside it or names no file there.
QString localTimeZoneName(const QString& linkTarget, const QString& zoneDirectory);

} // namespace platform
