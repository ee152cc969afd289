// A viewer package for registration tests: its two viewers are named after its own file,
// so each copy a test makes names viewers of that test's own.
#include "schema/Fra_ObjectViewerClass.h"
#include "shell/Units/ZYL_DynamicLoadViewers_Imp.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstdint>
#include <dlfcn.h>
#include <memory>

namespace {

QByteArray ownStem() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ownStem), &info);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName().toUtf8();
}

const QByteArray firstName = "TZylProveViewerA_" + ownStem();
const QByteArray secondName = "TZylProveViewerB_" + ownStem();
const TZylObjectViewerClass firstClass(firstName.constData(), nullptr);
const TZylObjectViewerClass secondClass(secondName.constData(), nullptr);

} // namespace

extern "C" void RegisterPackage(IZylApplication*, IZylDynamicLoadPackageEx** package) {
    static const zyl::Ref<IZylDynamicLoadPackageEx> held = [] {
        zyl::Ref<IZylDynamicLoadPackageEx> created = TZylDynamicLoadPackage::Create();
        created->AddViewerClass(firstClass);
        created->AddViewerClass(secondClass);
        return created;
    }();
    held->addRef();
    *package = held.get();
}

// It stays loaded: its viewer classes are referred to for the rest of the run.
extern "C" uint16_t UnRegisterPackage() { return 0; }
