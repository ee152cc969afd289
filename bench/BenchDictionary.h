#pragma once
// The bench's dictionary: 600,000 articles (tests/support/GeneratedDictionary.h) made
// once per run, on first use, in a schema of the run's own by zyltest, readable by the
// bench's logon, and dropped when the run ends.
#include <QString>

namespace bench {

constexpr int kDictionaryArticles = 600000;

// The schema's name; makes the dictionary the first time.
const QString& benchDictionarySchema();

} // namespace bench
