/*
 * Hands the package's init object its file name for the static link.
 */
#include "viewers/corpus/ZYLP_StaticLinkZYLLeksKorpus.h"

#include "viewers/corpus/ZYLP_InitZYLLeksKorpus.h"

namespace zyllekskorpus {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zyllekskorpus
