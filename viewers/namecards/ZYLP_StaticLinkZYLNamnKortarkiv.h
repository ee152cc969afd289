#pragma once
// The place-name card archive linked into the program: registered with the main data
// module and added to the package list once; runs again after the list was emptied.

namespace zylnamnkortarkiv {

void LinkPackage();

} // namespace zylnamnkortarkiv
