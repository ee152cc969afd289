#pragma once
// A viewer of a table in another schema than its browser's works on a session of its own.

#include "foundation/ZYL_Basis.h"

class TZylMetaData_Table;

// Keeps in own, for a table in another schema than the browser's services', a clone of
// those services set to the table's schema with the table's roles enabled and lock waits
// limited (made once); empties own otherwise. The services the viewer works on: own, else
// the browser's; none (own left as it is) without browser services.
zyl::Ref<IZylDBServices> UpdateOwnSchemaServices(const zyl::Ref<IZylDBServices>& browserServices,
                                                 TZylMetaData_Table* table, zyl::Ref<IZylDBServices>& own);
