#pragma once
// The meta-article viewer of table 1100 as "demo", started with its package on a browser
// of its own; every box is recorded and answered, so none waits for a user.
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/DialogAnswerer.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"

#include <gtest/gtest.h>

namespace metaarticletest {

class MetaArticleViewerFixture : public viewertest::AttachedViewerFixture<TLeksMetaArticleViewer> {
protected:
    MetaArticleViewerFixture()
        : AttachedViewerFixture({zylleksmetaordbok::InitializePackage, zylleksmetaordbok::LinkPackage,
                                 zylleksmetaordbok::FinalizePackage})
    {
    }

    void SetUp() override
    {
        AttachedViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        attachViewer(ZYLFdmMain->GetMetaData()->FindTableByID(1100));
    }
    void TearDown() override
    {
        if (viewer)
            viewer->CloseCurrentObject(false);
        AttachedViewerFixture::TearDown();
    }

    // The tests that answer a box queue the answer on it.
    testsupport::MessageRecorder boxes;
};

} // namespace metaarticletest
