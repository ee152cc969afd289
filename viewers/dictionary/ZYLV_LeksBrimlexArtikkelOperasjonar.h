#pragma once
// Operations on many dictionary articles at once, from any list or search result of the
// article table: move them to another status, give them another responsible editor, or
// send a comment about them. Each run works on a cloned session of its own, so no open
// editor's transaction is committed or blocked by it, and commits that session at the
// end; after "Avbryt" or an error the clone is released uncommitted (it rolls back).

#include "schema/ZYL_OperationSystem.h"

class TZYLV_BrimlexSettKommentarForm;

// "ZYL_LEKS_BRIMLEX_STATUS": "Velg status" offers the statuses the articles may move to.
class TZYLLeksBrimlexSetStatusOperations final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override;
};

// "ZYL_LEKS_BRIMLEX_REDAKTØR": "Velg redaktør" offers every person of the schema.
class TZYLLeksBrimlexSetRedaktorOperations final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override;
};

// "ZYL_LEKS_BRIMLEX_KOMMENTAR": one comment per article, through "Merknad".
class TZYLLeksBrimlexSetKommentarOperations final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override;
};

namespace zylleksbrimlex {

// The unit's initialization: registers the three handlers with the package, in the order
// status, editor, comment.
void RegisterArticleOperationHandlers();
// The one "Merknad" of the program run, made on first use.
TZYLV_BrimlexSettKommentarForm* KommentarForm();
// The package's finalization frees it.
void ReleaseKommentarForm();

} // namespace zylleksbrimlex
