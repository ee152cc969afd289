/*
 * Holds the package's two globals, each built at first use: the init object, through which the
 * report viewer is registered, and one shared next-time dialog that every caller reuses.
 */
#include "viewers/reports/ZYLP_InitZYLRapport.h"

#include "foundation/ZYL_Errors.h"
#include "viewers/reports/ZYLV_FormZYLRapportNesteTidspunktHjelper.h"
#include "viewers/reports/ZYLV_FrameZYLRapport.h"

#include <QPointer>

namespace zylrapport {

namespace {
// The QPointer turns null when the dialog is destroyed, so FinalizePackage may run without one and
// NextTimeHelper can build another.
QPointer<TFormZYLVRapportNextTimeHelper>& nextTimeHelper() {
    static QPointer<TFormZYLVRapportNextTimeHelper> helper;
    return helper;
}
} // namespace

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().InitializeOnce([] { RegisterReportViewer(); }); }

void FinalizePackage() {
    delete nextTimeHelper().data();
    PackageInit().Finalize();
}

TFormZYLVRapportNextTimeHelper* NextTimeHelper() {
    if (!nextTimeHelper())
        nextTimeHelper() = new TFormZYLVRapportNextTimeHelper;
    ZYL_ASSERT_MSG(nextTimeHelper(), QStringLiteral("Klarte ikkje å opprette \"Neste tidspunkt-hjelper\""));
    return nextTimeHelper();
}

} // namespace zylrapport
