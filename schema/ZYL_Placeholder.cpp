#include "foundation/ZylInterface.h"
