// The package object and the package-init code every package shares, without a database:
// the data module is made but never logged on.
#include "foundation/ZYL_Errors.h"
#include "schema/Fra_ObjectViewer.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_OperationSystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYL_PostOffice.h"
#include "shell/Units/Zyl_DBregister.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_Explorer.h"
#include "shell/Units/ZYL_DynamicLoadViewers_Imp.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "tests/support/QtPrinters.h"
#include "viewers/common/ZYL_PackageInitInclude.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// ViewerA and ViewerB differ only in ViewerClassName, which gives the package two distinct names
// to keep apart.
class ViewerA final : public TZylObjectViewerFrame {
public:
    static constexpr char ViewerClassName[] = "TViewerA";
    using TZylObjectViewerFrame::TZylObjectViewerFrame;
};

class ViewerB final : public TZylObjectViewerFrame {
public:
    static constexpr char ViewerClassName[] = "TViewerB";
    using TZylObjectViewerFrame::TZylObjectViewerFrame;
};

// Stands in as a handler where a case looks only at registration and references, so executing it
// has no effect.
class NoOperation final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>&) override {}
};

// An application that records the handlers it is given.
class RecordingApplication final : public zyl::InterfacedObject, public IZylApplication {
public:
    // This getter and those after it answer empty references, so a package step that relied on one
    // of these services would find nothing behind it.
    zyl::Ref<IZYLMetaControllerEx> GetMetaController() override { return {}; }
    zyl::Ref<IZYLMetaData> GetMetaData() override { return {}; }
    zyl::Ref<IZylDirectoryController> GetDirectoryController() override { return {}; }
    zyl::Ref<IZylViewerFactory> GetViewerFactory() override { return {}; }
    zyl::Ref<IZylDBServices> GetDBServices() override { return {}; }
    zyl::Ref<IZylApplicationEvents> GetApplicationEvents() override { return {}; }
    zyl::Ref<IZYLPostOfficeEx> GetPostOffice() override { return {}; }
    zyl::Ref<IZyl_DBregister> GetDBRegister() override { return {}; }
    platform::Session* CreateSession() override { return nullptr; }
    // Keeps the names in order of arrival, a repeated one twice, and does not store the handler,
    // so the recording itself adds no lasting reference to it.
    bool SetOperationHandler(const QString& name, const zyl::Ref<IZylOperationHandler>&) override {
        handled << name;
        return true;
    }
    void LogonSession(platform::Session*) override {}
    void AddIdleHandler(const TZylIdleEvent&) override {}
    void RemoveIdleHandler(const TZylIdleEvent&) override {}
    // IZylApplication is tried first; a request it does not answer goes on to the base class.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylApplication>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    QStringList handled;
};

// The name becomes the test's suffix through the generator at the end of the suite, so it must be
// unique and made of letters, digits and underscores only.
struct PackageCase {
    const char* name;
    std::function<void(TZylPackageInit& init, TZYLFdmMain& dataModule)> check;
};

class DynamicLoadPackage : public ::testing::TestWithParam<PackageCase> {};

// Each case gets its own data module and package object. The global pointer is set before
// Initialize and cleared after Finalize, and the inner block destroys init while the data module
// still exists.
TEST_P(DynamicLoadPackage, Behaves) {
    TZYLFdmMain dataModule;
    ZYLFdmMain = &dataModule;
    {
        TZylPackageInit init;
        init.Initialize();
        // A failed ASSERT leaves only the case's lambda, so the clearing and Finalize below still
        // run. References held in the lambda's locals are gone by then too.
        GetParam().check(init, dataModule);
        // The package list releases its references before the finalization checks.
        ZylLoadablePackageList()->Clear();
        init.Finalize();
    }
    ZYLFdmMain = nullptr;
}

// Fills in what CreateViewer is given. The only caller asks for a class that is not registered, so
// no viewer is expected to be made for table 1.
zyl::Ref<IZylViewerCreationData> creationData(TZYLFdmMain& dataModule, QObject* owner) {
    const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
    data->SetMetaController(dataModule.TheMetaController);
    data->SetTableId(1);
    data->SetOwner(owner);
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicLoadPackage,
    ::testing::Values(
        PackageCase{"class_added_twice_keeps_one_entry_and_its_index",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        const auto& package = init.Package();
                        EXPECT_EQ(package->AddViewerClass(ZylViewerClass<ViewerA>()), 0);
                        EXPECT_EQ(package->AddViewerClass(ZylViewerClass<ViewerB>()), 1);
                        // The repeated class answers its first index, 0, not 2, and the names
                        // below still number two.
                        EXPECT_EQ(package->AddViewerClass(ZylViewerClass<ViewerA>()), 0);
                        EXPECT_EQ(package->GetViewerNames(), "TViewerA, TViewerB");
                    }},
        PackageCase{"names_compare_without_case_and_an_unknown_name_gives_no_viewer",
                    [](TZylPackageInit& init, TZYLFdmMain& dataModule) {
                        // Viewers of a known name are made in the package-loader and
                        // system-case tests, which have metadata.
                        init.RegisterViewer(ZylViewerClass<ViewerA>());
                        const auto& package = init.Package();
                        EXPECT_TRUE(package->HasViewer("tviewera"));
                        EXPECT_TRUE(package->HasViewer("TVIEWERA"));
                        EXPECT_FALSE(package->HasViewer("TViewerB"));
                        QObject owner;
                        // The unknown name must give an empty result without throwing, since an
                        // exception would fail the test.
                        EXPECT_FALSE(package->CreateViewer("TViewerB", creationData(dataModule, &owner)));
                    }},
        PackageCase{"no_class_gives_no_names",
                    [](TZylPackageInit& init, TZYLFdmMain&) { EXPECT_EQ(init.Package()->GetViewerNames(), ""); }},
        PackageCase{"a_handler_held_elsewhere_keeps_the_package",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        // This local reference lives until the case ends, so the handler has a
                        // holder besides the package when unloading is asked for.
                        const zyl::Ref<IZylOperationHandler> handler(new NoOperation);
                        init.RegisterOperationHandler("OPERASJON", handler);
                        EXPECT_FALSE(init.Package()->CanUnload());
                        EXPECT_FALSE(init.UnRegisterPackage());
                        // A refusal must leave the package in place, so that the fixture can still
                        // finalize it once the local reference has gone.
                        EXPECT_TRUE(init.Initialized());
                    }},
        PackageCase{"a_package_held_elsewhere_cannot_unload",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        // Taken by value on purpose: the copy is a second reference beside the one
                        // init holds, hence the 2 in the message below.
                        const zyl::Ref<IZylDynamicLoadPackageEx> held = init.Package();
                        EXPECT_FALSE(init.UnRegisterPackage());
                        // The address in the message differs between runs, so the text before and
                        // after it is checked separately.
                        EXPECT_TRUE(testsupport::RaisedMessage([&] { held->CheckRefCount(); })
                                        .contains(QStringLiteral("Reference count for object 0x")));
                        EXPECT_TRUE(testsupport::RaisedMessage([&] { held->CheckRefCount(); })
                                        .contains(QStringLiteral(", classname TZylDynamicLoadPackage, is 2")));
                    }},
        PackageCase{"unregistering_an_unheld_package_releases_it",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        // The handler is a temporary, so no reference to it remains in the test
                        // after this statement. That is the difference from the case above where
                        // unregistering is refused.
                        init.RegisterOperationHandler("OPERASJON", zyl::Ref<IZylOperationHandler>(new NoOperation));
                        EXPECT_TRUE(init.UnRegisterPackage());
                        EXPECT_FALSE(init.Initialized());
                    }},
        PackageCase{"the_package_steps_run_once_per_package_object_and_find_it_made",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        int runs = 0;
                        const auto steps = [&] {
                            ++runs;
                            // The steps register through init, so the package must already exist
                            // when InitializeOnce calls them.
                            init.RegisterViewer(ZylViewerClass<ViewerA>());
                        };
                        init.InitializeOnce(steps);
                        EXPECT_EQ(runs, 0);   // made before, by the fixture
                        // ASSERT, not EXPECT: if the package stayed, the counts below would say
                        // nothing about a new one.
                        ASSERT_TRUE(init.UnRegisterPackage());
                        // The first of these calls finds no package, makes one and runs the steps;
                        // the second finds it made and skips them. Over the three calls in this
                        // case, runs goes 0, 1, 1.
                        init.InitializeOnce(steps);
                        init.InitializeOnce(steps);
                        EXPECT_EQ(runs, 1);
                        EXPECT_EQ(init.Package()->GetViewerNames(), "TViewerA");
                    }},
        PackageCase{"a_handler_added_after_registering_is_never_passed",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        // Held as the concrete class, so that the recorded names can be read after
                        // the package has been given the interface.
                        const zyl::Ref<RecordingApplication> application(new RecordingApplication);
                        init.RegisterOperationHandler("FØR", zyl::Ref<IZylOperationHandler>(new NoOperation));
                        // Passes on the handlers known at this moment: "FØR" reaches the
                        // application, while "ETTER", registered afterwards, does not.
                        init.RegisterPackage(zyl::Ref<IZylApplication>(application.get()));
                        init.RegisterOperationHandler("ETTER", zyl::Ref<IZylOperationHandler>(new NoOperation));
                        EXPECT_EQ(application->handled, QStringList{"FØR"});
                        // Releases the application within the case, before the fixture goes on to
                        // Finalize.
                        init.ReleaseApplication();
                    }},
        PackageCase{"registering_without_application_is_an_assertion",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        // The empty braces make a null application reference. Only the start of
                        // the message is compared, so the rest of its text may change freely.
                        EXPECT_TRUE(testsupport::RaisedMessage([&] { init.RegisterPackage({}); }).startsWith("Assertion failure"));
                    }},
        PackageCase{"the_list_keys_the_linked_package_in_upper_case_once",
                    [](TZylPackageInit& init, TZYLFdmMain&) {
                        init.StaticLink("ZYLSystemSakPackage.so");
                        // Linking the same name again must find the existing entry, so the count
                        // stays 1 and not 2.
                        init.StaticLink("ZYLSystemSakPackage.so");
                        TZylLoadablePackageList* packages = ZylLoadablePackageList();
                        EXPECT_EQ(packages->Count(), 1);
                        EXPECT_EQ(packages->IndexOf("ZYLSYSTEMSAKPACKAGE.SO"), 0);
                        // IndexOf does not fold case itself: the key is stored in upper case, so
                        // the very spelling that was linked gives -1. Callers must convert the
                        // name first.
                        EXPECT_EQ(packages->IndexOf("ZYLSystemSakPackage.so"), -1);
                        // Compares the pointers: the list refers to init's own package object, not
                        // to a copy. That is a further reference, which the fixture's Clear drops
                        // before Finalize.
                        EXPECT_EQ(packages->Item(0)->GetPackage().get(), init.Package().get());
                        // A linked package has no entries: unloading only releases it.
                        EXPECT_FALSE(packages->Item(0)->Unload());
                        EXPECT_FALSE(packages->Item(0)->ModuleHandle());
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
