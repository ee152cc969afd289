#pragma once
// The bench's dictionaries: 600,000 articles (tests/support/GeneratedDictionary.h), their
// keys scattered over the alphabet or counted along it, each made once per run, on first
// use, in a schema of the run's own by zyltest, readable by the bench's logon, and dropped
// when the run ends.
#include "tests/support/GeneratedDictionary.h"

#include <QString>

namespace bench {

constexpr int kDictionaryArticles = 600000;

// The schema's name; makes the dictionary the first time.
const QString& benchDictionarySchema(testsupport::DictionaryKeys keys = testsupport::DictionaryKeys::Scattered,
                                     int articles = kDictionaryArticles);

} // namespace bench
