/*
 * Keeps the package's single init object, built on first use, and passes the excerpt viewer's
 * registration and the clean-up through it.
 */
#include "viewers/corpus/ZYLP_InitZYLLeksKorpus.h"

#include "viewers/corpus/ZYLV_FrameZYLLeksKorpus.h"

namespace zyllekskorpus {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().InitializeOnce([] { RegisterExcerptViewer(); }); }

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zyllekskorpus
