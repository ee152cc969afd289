#pragma once
// Runs a PL/pgSQL block (`begin ... end;` or `declare ... begin ... end;`) with
// `:name` variables as a DO block: each variable becomes a local of its declared
// type, initialised from its value as a literal; after the block the variables hold
// what the block left in them. Object and collection variables are declared with their
// database type and built from JSON; inside an object an empty text stays empty. No
// temporary function is made, so a block that only reads leaves the session without
// pending changes. A block that commits or rolls back runs outside the transaction block.

#include "platform/BindVariable.h"

#include <QList>
#include <QString>

namespace platform {

class Session;

// True when the text's first word makes it a block.
bool isPlsqlBlock(const QString& sql);

// Raises Exception naming a variable the block uses but `variables` lacks.
void runPlsqlBlock(Session& session, const QString& block, QList<BindVariable>& variables);

} // namespace platform
