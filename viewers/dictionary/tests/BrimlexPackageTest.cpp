// The dictionary package: its file exports the two entries and loads and unloads through
// the shell's loader once no operation holds its handlers; linked into the program it follows the system cases in the package
// list. It offers the article editor, which the factory creates for articles and sense
// blocks.
#include "foundation/L1Utils.h"
#include "schema/ZYL_OperationSystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/ZylLinkedPackages.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftGenerer.h"
#include "shell/tests/PackageFileChecks.h"
#include "shell/tests/StartedDataModule.h"

#include <gtest/gtest.h>

#include <QLibrary>

namespace {

// Checks the package along its two routes into the program: as a shared library that the shell's
// loader opens and closes, and as code linked in and registered in the global package list. Both
// need the started data module in ZYLFdmMain, because the package attaches its operation handlers
// to the metadata held there. Those handlers decide when the library can be unloaded, so they must
// be cleared before that succeeds. The linked route must undo its registration at the end, as the
// list outlives the test.
QString packageFile() { return testsupport::packageFile(QStringLiteral("ZYLLeksBrimlex.so")); }

class BrimlexPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // ZYLFdmMain without checking it.
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    }
    // The global is cleared before the object is deleted, so code run by the destructor finds it
    // null. If the start failed and left it null, the delete does nothing.
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(BrimlexPackage, TheFileExportsItsEntriesAndLoadsAndUnloads) {
    // Looks at the bare library first: resolve() finds a function by its exported symbol name, so
    // this fails if an entry is missing or its name is mangled.
    QLibrary library(packageFile());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    // Releases this handle, so that the loader below opens the file by itself.
    library.unload();

    TZylLoadablePackage package(nullptr, packageFile());
    EXPECT_EQ(package.PackageName(), "ZYLLEKSBRIMLEX.SO");
    {
        // The block ends the life of this reference before Unload() is tried; what still holds the
        // file after it are the operation handlers.
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(package.ModuleHandle()->isLoaded());
        EXPECT_EQ(loaded->GetViewerNames(), QStringLiteral("TZYLLeksBrimlexViewer"));
    }
    // The metadata's operations hold the file's handlers, which keeps it loaded until
    // they let go.
    EXPECT_FALSE(package.Unload());
    EXPECT_TRUE(package.ModuleHandle()->isLoaded());
    // An empty handler makes the operation let go of the one from the library. These four are what
    // kept it loaded: once they are cleared, the same Unload() that was just refused succeeds.
    for (const char* operation : {"ZYL_LEKS_BRIMLEX_UTSKRIFT", "ZYL_LEKS_BRIMLEX_STATUS", "ZYL_LEKS_BRIMLEX_REDAKTØR",
                                  "ZYL_LEKS_BRIMLEX_KOMMENTAR"})
        EXPECT_TRUE(ZYLFdmMain->SetOperationHandler(QString::fromUtf8(operation), {}));
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

TEST_F(BrimlexPackage, LinkedItFollowsTheSystemCasesInThePackageList) {
    ZylInitializeLinkedPackages();
    ZYLFdmMain->SetLinkPackages(ZylLinkPackages);
    ZYLFdmMain->LinkPackages();
    // The second call must add nothing; the comparison with the expected names would show any
    // duplicate.
    ZYLFdmMain->LinkPackages();
    const QStringList expected{QStringLiteral("ZYLFELLESVIEWER.SO"), QStringLiteral("ZYLBIBLIOGRAFI.SO"),
                               QStringLiteral("ZYLTRANSLATIONPACKAGE.SO"), QStringLiteral("ZYLSYSTEMSAKPACKAGE.SO"), QStringLiteral("ZYLLEKSMETAORDBOK.SO"),
                               QStringLiteral("ZYLNAMNETYMOLOGI.SO"), QStringLiteral("ZYLLEKSTAGGERPACKAGE.SO"),
                               QStringLiteral("ZYLLEKSBRIMLEX.SO"),
                               QStringLiteral("ZYLNAMNKORTARKIV.SO"), QStringLiteral("ZYLNAMNKART.SO"),
                               QStringLiteral("ZYLLEKSKORPUS.SO"), QStringLiteral("ZYLLEKSSETEL.SO"), QStringLiteral("ZYLRAPPORT.SO")};
    QStringList linked;
    for (int i = 0; i < ZylLoadablePackageList()->Count(); ++i)
        linked << ZylLoadablePackageList()->Item(i)->PackageName();
    // Fatal on a difference, because the checks below fetch packages by position and would read
    // the wrong one or go past the end.
    ASSERT_EQ(linked, expected);
    EXPECT_EQ(ZylLoadablePackageList()->Item(2)->GetPackage()->GetViewerNames(), QStringLiteral("TZYLTranslationViewer"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(4)->GetPackage()->GetViewerNames(), QStringLiteral("TLeksMetaArticleViewer"));
    // Counted from the end of the list: with 13 names, size - 6 is index 7, the dictionary
    // package. The following checks walk on from there to the last entry.
    EXPECT_EQ(ZylLoadablePackageList()->Item(int(expected.size()) - 6)->GetPackage()->GetViewerNames(),
              QStringLiteral("TZYLLeksBrimlexViewer"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(int(expected.size()) - 5)->GetPackage()->GetViewerNames(),
              QStringLiteral("TZYLNamnKortarkiv"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(int(expected.size()) - 4)->GetPackage()->GetViewerNames(),
              QStringLiteral("TZYLNamnKartViewer"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(int(expected.size()) - 3)->GetPackage()->GetViewerNames(),
              QStringLiteral("TZYLLeksKorpus"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(int(expected.size()) - 2)->GetPackage()->GetViewerNames(),
              QStringLiteral("TLeksCardViewer"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(int(expected.size()) - 1)->GetPackage()->GetViewerNames(),
              QStringLiteral("TZYLRapport"));
    // The operations on many articles have their handlers; the print handler is also the
    // article printer.
    const zyl::Ref<IZylOperations> operations = ZYLFdmMain->GetMetaData()->GetOperationSystem()->GetOperations();
    // Gives null for an operation that is not found as well as for one without a handler, so both
    // fail the checks below. The plain pointer stays usable because the operation keeps its
    // handler.
    const auto handler = [&](const char* name) {
        const zyl::Ref<IZylOperation> operation =
            operations->Find(QStringLiteral("ZYL_LEKS_BRIMLEX"), QStringLiteral("V_ARTIKKEL"), QString::fromUtf8(name));
        return operation ? operation->GetHandler().get() : nullptr;
    };
    EXPECT_TRUE(dynamic_cast<TZYLLeksBrimlexPrintOperations*>(handler("ZYL_LEKS_BRIMLEX_UTSKRIFT")));
    // Compares the objects themselves: the registered handler and the article printer must be one
    // and the same instance, not two of the same class.
    EXPECT_EQ(handler("ZYL_LEKS_BRIMLEX_UTSKRIFT"), zylleksbrimlex::PrintHandler().get());
    EXPECT_TRUE(dynamic_cast<TZYLLeksBrimlexSetStatusOperations*>(handler("ZYL_LEKS_BRIMLEX_STATUS")));
    EXPECT_TRUE(dynamic_cast<TZYLLeksBrimlexSetRedaktorOperations*>(handler("ZYL_LEKS_BRIMLEX_REDAKTØR")));
    EXPECT_TRUE(dynamic_cast<TZYLLeksBrimlexSetKommentarOperations*>(handler("ZYL_LEKS_BRIMLEX_KOMMENTAR")));
    // Empties the global package list while the data module still exists; the linked packages are
    // finalized after that.
    ZYLFdmMain->UnRegisterViewers();
    EXPECT_EQ(ZylLoadablePackageList()->Count(), 0);
    ZylFinalizeLinkedPackages();
}

} // namespace
