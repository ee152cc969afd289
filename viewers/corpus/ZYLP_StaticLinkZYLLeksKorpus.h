#pragma once
// The corpus package linked into the program: registered with the main data module and
// added to the package list once; runs again after the list was emptied.

namespace zyllekskorpus {

void LinkPackage();

} // namespace zyllekskorpus
