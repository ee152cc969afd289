#pragma once
// The translation package linked into the program: registered with the main data module
// and added to the package list once; runs again after the list was emptied.

namespace zyltranslation {

void LinkPackage();

} // namespace zyltranslation
