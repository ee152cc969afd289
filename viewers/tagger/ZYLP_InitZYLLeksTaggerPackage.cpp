/*
 * Holds the tagger package's single init object, built on first call so that static initialization
 * order cannot matter, and registers the paradigm and lemma viewers through it.
 */
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"

#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerParadigmeViewer.h"
#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerViewer.h"

namespace zyllekstaggerpackage {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() {
    PackageInit().InitializeOnce([] {
        RegisterParadigmViewer();
        RegisterLemmaViewer();
    });
}

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zyllekstaggerpackage
