#pragma once
// A dictionary of generated Nynorsk-looking headwords in a schema of the caller's own:
// the article tables of zyl_leks_brimlex made alike (their indexes included) and its
// article view from its own definition, so searches over it run the statements and
// plans the real dictionary gets. Each article is one as the demo's: the article, its
// headword (a few homographs), the caption link (and the article's copy of its headword),
// an editor and a status row. About 14 %
// of the headwords begin with S and 0.8 % with KJ, as in a real dictionary.
#include <QString>

namespace platform {
class Session;
}

namespace testsupport {

// How the keys of articles and headwords lie: drawn apart from the alphabet, so every
// prefix's headwords are spread over the keys, or counted along it, as a dictionary
// entered or imported in headword order has them.
enum class DictionaryKeys { Scattered, InHeadwordOrder };

// Makes the schema (a lower-case identifier the caller chose) with that many articles,
// commits it and vacuums and analyses its tables, as a dictionary in use stands (the
// visibility map set, so the planner may read the headwords from an index alone). The
// session needs the right to make schemas (zyltest on the local instance) and no changes
// pending; the caller drops the schema.
void makeGeneratedDictionary(platform::Session& session, const QString& schema, int articles,
                             DictionaryKeys keys = DictionaryKeys::Scattered);

} // namespace testsupport
