#include "viewers/systemcases/ZYLV_SystemSak.h"

#include "platform/DataSet.h"
#include "platform/FieldType.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "viewers/systemcases/ZYLV_SystemSakInit.h"

TZYLV_SystemSak::TZYLV_SystemSak(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLV_SystemSak")),
      caseData_(new platform::DataSet(this)) {
    caseData_->setObjectName(QStringLiteral("dsSystemSak"));
    caseData_->setSql(QStringLiteral("SELECT systemsak.*, ROWID\nFROM systemsak\nWHERE saksnr = :saksnr"));
    caseData_->declareVariable(QStringLiteral("saksnr"), platform::otInteger);
    // "Lagre" commits; a post alone keeps the change in the viewer's transaction.
    caseData_->setCommitOnPost(false);
}

void TZYLV_SystemSak::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    caseData_->open();
}

void TZYLV_SystemSak::LoadObject() {
    caseData_->close();
    if (CurrentObjectID().isEmpty())
        return;
    caseData_->setVariable(QStringLiteral("saksnr"), CurrentObjectID().toInt());
    caseData_->open();
}

namespace zylsystemsak {

void RegisterViewerClasses() { PackageInit().RegisterViewer(ZylViewerClass<TZYLV_SystemSak>()); }

void InitializeLinkedPackage() { PackageInit().Initialize(); }

void LinkPackage() {
    PackageInit().StaticLink(QString::fromLatin1(PackageFileName));
    RegisterViewerClasses();
}

void FinalizeLinkedPackage() { PackageInit().Finalize(); }

} // namespace zylsystemsak
