#pragma once
// The meta-article viewer of table 1100 as "demo", started with its package on a browser
// of its own; every box is recorded and answered, so none waits for a user.
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestBrowser.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"

#include <gtest/gtest.h>

#include <utility>

namespace metaarticletest {

class MetaArticleViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zylleksmetaordbok::InitializePackage,
                                                            zylleksmetaordbok::LinkPackage));
        TZylMetaData_Table* table = ZYLFdmMain->GetMetaData()->FindTableByID(1100);
        ASSERT_TRUE(table);
        made = ZYLFdmMain->GUIController->CreateViewer(table, ovsFirst);
        viewer = made ? dynamic_cast<TLeksMetaArticleViewer*>(made->GetControl()) : nullptr;
        ASSERT_TRUE(viewer);
        services = ZYLFdmMain->GetDBServices()->CloneConnection();
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
    }
    void TearDown() override
    {
        if (viewer) {
            viewer->CloseCurrentObject(false);
            viewer->SetBrowser({});
        }
        services.reset();
        made.reset();
        if (!ZYLFdmMain)
            return;
        ZYLFdmMain->UnRegisterViewers();
        zylleksmetaordbok::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    // The tests that answer a box queue the answer on it.
    testsupport::MessageRecorder boxes;
    zyl::Ref<IZYLObjectViewer> made;
    TLeksMetaArticleViewer* viewer = nullptr;
    zyl::Ref<IZylDBServices> services;
};

} // namespace metaarticletest
