#pragma once
// The slip viewer made through the registry for table 1200 as "demo", attached to a test
// browser on a clone of the main session (whose schema is not the slips'), and the tree
// as text: each node "caption#image", children indented.

#include "foundation/ZYL_Basis.h"
#include "platform/TreeList.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "viewers/common/tests/TreeText.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/slips/Fra_LeksSetel.h"
#include "viewers/slips/U_LekssetelInit.h"
#include "viewers/slips/ZYLP_StaticLinkLeksSetel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace slipstest {

class SlipViewerFixture : public viewertest::AttachedViewerFixture<TLeksCardViewer> {
protected:
    SlipViewerFixture()
        : AttachedViewerFixture({zyllekssetel::InitializePackage, zyllekssetel::LinkPackage, zyllekssetel::FinalizePackage})
    {
    }

    void SetUp() override
    {
        AttachedViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        attachViewer(
            ZYLFdmMain->GetMetaData()->FindTableByName(QStringLiteral("V_SETEL"), QStringLiteral("ZYL_LEKS_SETLARK")));
    }
    void TearDown() override
    {
        if (viewer)
            viewer->CloseSlip(false);
        AttachedViewerFixture::TearDown();
    }

    QStringList treeText() const { return viewertest::treeText(viewer->CardStructure()); }
    platform::TreeListNode* child(int index) const
    {
        return viewer->CardStructure()->topLevelNode(0)->child(index);
    }
};

} // namespace slipstest
