#pragma once
// The query system: table nodes and path expressions, field layouts, query
// constraints with their readers and handlers, and the query builder. Implementations
// are in ZYL_QuerySystem_Imp.h and the headers it names.

#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_TableNodeInterfaces.h"
