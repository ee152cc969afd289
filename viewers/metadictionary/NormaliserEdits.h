#pragma once
// The normaliser's changes to an article's headword form and grammar, each committed at
// once on the services' session and rolled back whole when refused. The messages tell
// the user to press Esc, as the list's cell stays open on them. An article changed by
// someone else since the list showed it is refused with ChangedSinceRead.

#include "foundation/ZYL_Basis.h"
#include "viewers/metadictionary/NormaliserArticleLoader.h"

#include <functional>

namespace zylleksmetaordbok {

// Asked before an old division is deleted; false stops the edit.
using ConfirmDeleteDivision = std::function<bool()>;

// Locks the article's form (with withGrammar its grammar rows too) until the transaction
// ends and raises ChangedSinceRead unless it still holds what the article shows: one form,
// divided as shown, and with withGrammar the grammar shown (by name or short form).
void CheckShownArticle(IZylDBServices* services, const NormaliserArticle& article, const QString& splitChar,
                       bool withGrammar);

// The typed text, the split characters removed, becomes the article's one form; a text
// divided by the split character gets its elements (the form's grammar copied to the
// last), and an old division goes only when confirmed.
void EditHeadword(IZylDBServices* services, const NormaliserArticle& article, const QString& text,
                  const QString& splitChar, const ConfirmDeleteDivision& confirm);

// The grammar (or its short form) becomes the grammar of the article's one form, or its
// first when it has none; the split character is the one the headword is shown with.
void EditGrammar(IZylDBServices* services, const NormaliserArticle& article, const QString& text,
                 const QString& splitChar);

} // namespace zylleksmetaordbok
