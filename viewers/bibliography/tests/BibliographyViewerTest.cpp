// The bibliography viewer on the demo database as "demo": made through the registry for
// table 1300, it loads a record as the record row and its fields in catalogue order.
#include "foundation/ZYL_Basis.h"
#include "platform/Exception.h"
#include "platform/TreeList.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestBrowser.h"
#include "viewers/bibliography/Fra_Bibliografi.h"
#include "viewers/bibliography/Fra_BibliografiHoved.h"
#include "viewers/bibliography/U_BibliografiInit.h"
#include "viewers/bibliography/ZYLP_StaticLinkZYLBibliografiViewer.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

class BibliographyViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("demo")), TZYLFdmMain::TInitializeResult::Continue);
        zylbibliografi::InitializePackage();
        ZYLFdmMain->SetLinkPackages(zylbibliografi::LinkPackage);
        ZYLFdmMain->LinkPackages();
        TZylMetaData_Table* table = ZYLFdmMain->GetMetaData()->FindTableByName(QStringLiteral("V_BIBLIOGRAFI"),
                                                                              QStringLiteral("ZYL_LEKS_SETLARK"));
        ASSERT_TRUE(table);
        made = ZYLFdmMain->GUIController->CreateViewer(table, ovsFirst);
        viewer = made ? dynamic_cast<TBibliographyViewer*>(made->GetControl()) : nullptr;
        ASSERT_TRUE(viewer);
        services = ZYLFdmMain->GetDBServices()->CloneConnection();
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
    }
    void TearDown() override
    {
        if (viewer)
            viewer->SetBrowser({});
        services.reset();
        made.reset();
        if (!ZYLFdmMain)
            return;
        ZYLFdmMain->UnRegisterViewers();
        zylbibliografi::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    zyl::Ref<IZYLObjectViewer> made;
    TBibliographyViewer* viewer = nullptr;
    zyl::Ref<IZylDBServices> services;
};

TEST_F(BibliographyViewer, LoadsTheRecordAndItsFieldsInCatalogueOrder)
{
    viewer->ShowObject(QStringLiteral("1"), {});
    platform::TreeList* tree = viewer->CardStructure();
    ASSERT_EQ(tree->topLevelCount(), 1);
    platform::TreeListNode* record = tree->topLevelNode(0);
    EXPECT_EQ(record->caption(), QStringLiteral("Haldorsen: Ordsamling frå Hardanger"));
    EXPECT_TRUE(tree->isExpanded(record));
    EXPECT_EQ(tree->focusedNode(), record);
    const QStringList expected{QStringLiteral("[91] Hald., 1"), QStringLiteral("[100] Haldorsen"),
                               QStringLiteral("[245] Ordsamling frå Hardanger, med tydingar og døme"),
                               QStringLiteral("[260] Bergen, Vestlandsforlaget, 1932"), QStringLiteral("[300] 212 s.")};
    QStringList captions;
    for (int i = 0; i < record->childCount(); ++i)
        captions << record->child(i)->caption();
    EXPECT_EQ(captions, expected);
    EXPECT_FALSE(viewer->FrameHoved()->isHidden());
    EXPECT_EQ(viewer->FrameHoved()->LineFormat()->document()->blockCount(), 5);
}

TEST_F(BibliographyViewer, AnUnknownIdLeavesTheTreeEmptyAndANonIntegerLoadsNothing)
{
    viewer->ShowObject(QStringLiteral("1"), {});
    viewer->ShowObject(QStringLiteral("999999"), {});
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 0);
    EXPECT_TRUE(viewer->FrameHoved()->isHidden());
    viewer->ShowObject(QStringLiteral("1"), {});
    EXPECT_THROW(viewer->ShowObject(QStringLiteral("x"), {}), platform::EConvertError);
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 1);
    EXPECT_EQ(viewer->CurrentBiblId(), 1);
}

} // namespace
