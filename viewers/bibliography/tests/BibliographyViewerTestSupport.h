#pragma once
// The bibliography viewer made through the registry for table 1300 on the demo database
// as "demo", with a browser that hands it a session of its own and counts the steps to
// the next object. A second session, as zyltest, plants the records a test changes (ids
// 990601 on), looks at what the viewer's session committed, and removes them again.

#include "foundation/ZYL_Basis.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/TreeList.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "tests/support/TestSession.h"
#include "viewers/bibliography/Fra_Bibliografi.h"
#include "viewers/bibliography/U_BibliografiInit.h"
#include "viewers/bibliography/ZYLP_StaticLinkZYLBibliografiViewer.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "tests/support/AfterIdle.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

namespace bibliographytest {

using testsupport::afterIdle;

class CountingBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    explicit CountingBrowser(zyl::Ref<IZylDBServices> services) : services_(std::move(services)) {}

    bool Next(bool) override {
        ++nexts;
        return false;
    }
    bool Previous(bool) override { return false; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }

    int nexts = 0;

private:
    zyl::Ref<IZylDBServices> services_;
};

class ViewerTest : public viewertest::AttachedViewerFixture<TBibliographyViewer> {
protected:
    static constexpr const char* kRemove =
        "delete from zyl_leks_setlark.v_bibliografi where bibl_id between 990601 and 990699";

    ViewerTest()
        : AttachedViewerFixture({zylbibliografi::InitializePackage, zylbibliografi::LinkPackage,
                                 zylbibliografi::FinalizePackage}) {}

    void SetUp() override {
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        second->execute(QString::fromLatin1(kRemove));
        second->commit();
        AttachedViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        attachViewer(ZYLFdmMain->GetMetaData()->FindTableByName(QStringLiteral("V_BIBLIOGRAFI"),
                                                               QStringLiteral("ZYL_LEKS_SETLARK")),
                     [this](zyl::Ref<IZylDBServices> clone) { return browser = new CountingBrowser(std::move(clone)); });
    }
    void TearDown() override {
        if (viewer)
            viewer->CloseRecord(false);
        detachViewer();
        if (services)
            services->Rollback();
        AttachedViewerFixture::TearDown();
        if (!second)
            return;
        second->rollback();
        second->execute(QString::fromLatin1(kRemove));
        second->commit();
    }

    // Record id of the test's own, committed by zyltest: 100 $a "Aasen", 245 $a
    // "Norsk grammatik" $b "med tillæg", 500 $a "Note".
    void plant(int id) {
        second->executeScript(
            QStringLiteral("insert into zyl_leks_setlark.v_bibliografi (bibl_id) values (%1);"
                           "insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, delfelt_tekst) "
                           "values (%1, '100', 'a', 'Aasen'), (%1, '245', 'a', 'Norsk grammatik'), "
                           "(%1, '245', 'b', 'med tillæg'), (%1, '500', 'a', 'Note');")
                .arg(id));
        second->commit();
    }
    // What the second session sees committed.
    QString committed(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    QStringList captions() const {
        QStringList list;
        platform::TreeList* tree = viewer->CardStructure();
        for (int i = 0; i < tree->topLevelCount(); ++i) {
            list << tree->topLevelNode(i)->caption();
            for (int j = 0; j < tree->topLevelNode(i)->childCount(); ++j)
                list << tree->topLevelNode(i)->child(j)->caption();
        }
        return list;
    }
    // The field node of that caption prefix ("[245]"), focused by code as the viewer does.
    platform::TreeListNode* fieldNode(const QString& prefix, int nth = 0) const {
        platform::TreeList* tree = viewer->CardStructure();
        if (tree->topLevelCount() == 0)
            return nullptr;
        platform::TreeListNode* record = tree->topLevelNode(0);
        for (int j = 0; j < record->childCount(); ++j)
            if (record->child(j)->caption().startsWith(prefix) && nth-- == 0)
                return record->child(j);
        return nullptr;
    }

    std::unique_ptr<platform::Session> second;
    CountingBrowser* browser = nullptr;
};

} // namespace bibliographytest
