#pragma once
// The place-name maps linked into the program: registered with the main data module and
// added to the package list once; runs again after the list was emptied.

namespace zylnamnkart {

void LinkPackage();

} // namespace zylnamnkart
