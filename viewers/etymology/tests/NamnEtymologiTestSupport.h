#pragma once
// The name-etymology viewer as the program shows it: the data module started for "demo"
// in application -1, the package linked, and the search window of the slips open with the
// viewer as its viewer and the window as its browser. A second session, as zyltest,
// plants the slips a test changes (ids from 990001 on), looks at what the viewer's
// session has committed, and removes them again.

#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"
#include "viewers/etymology/ZYLP_StaticLinkZYLNamnEtymologi.h"
#include "viewers/etymology/ZYLV_FrameZYLNamnEtymologiViewer.h"
#include "tests/support/AfterIdle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace etymologytest {

using testsupport::afterIdle;

class ViewerTest : public viewertest::BrowsedViewerFixture<TZYLNamnEtymologiViewer> {
protected:
    static constexpr const char* kRemove = "delete from zyl_namn_etymologi.v_setel where setel_id between 990001 and 990099";

    ViewerTest()
        : BrowsedViewerFixture({zylnamnetymologi::InitializePackage, zylnamnetymologi::LinkPackage,
                                zylnamnetymologi::FinalizePackage}) {}

    void SetUp() override {
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        second->execute(QString::fromLatin1(kRemove));
        second->commit();
        BrowsedViewerFixture::SetUp();
    }
    void TearDown() override {
        closeWindow();
        if (second) {
            second->rollback();
            second->execute(QString::fromLatin1(kRemove));
            second->commit();
        }
        BrowsedViewerFixture::TearDown();
    }

    // Opens the search window of the slips, searches every category and shows the slip once
    // the window rests on the first row it found.
    TZYLNamnEtymologiViewer* open(int slipId) {
        browseTable("V_SETEL", "ZYL_NAMN_ETYMOLOGI", "KATEGORI");
        if (!viewer)
            return nullptr;
        show(slipId);
        return viewer;
    }
    void show(int slipId) { viewer->ShowObject(QString::number(slipId), {}); }
    platform::Session* viewerSession() { return viewer->SlipDataSet()->session(); }

    // A slip of the test's own, committed by zyltest.
    void plant(int slipId, const QString& category, bool lockedByZyltest = false) {
        second->execute(QStringLiteral("insert into zyl_namn_etymologi.v_setel (setel_id, arkiv, kategori) values (%1, 'NAB', '%2')")
                            .arg(slipId)
                            .arg(category));
        second->execute(QStringLiteral("insert into zyl_namn_etymologi.v_oppslag (setel_id, namn, normalisert, sprak_kode, arstal) "
                                       "values (%1, 'Prøvenamn', 'prøvenamn', 'nor', 1800)")
                            .arg(slipId));
        if (lockedByZyltest)
            lockAsZyltest(slipId);
        second->commit();
    }
    void lockAsZyltest(int slipId) {
        second->execute(QStringLiteral("update zyl_namn_etymologi.v_setel set \"logg#laast\" = 'J' where setel_id = %1").arg(slipId));
        second->commit();
    }
    // What the second session sees committed.
    QString committed(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    QString slipValue(const char* field) const {
        return viewer->SlipDataSet()->fieldByName(QString::fromLatin1(field))->asString();
    }
    // Waits for the idle cycle to bring the action to the enabled state.
    void waitEnabled(QAction* action, bool enabled = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled() == enabled; }); }, testsupport::kPatienceMs))
            << action->text().toStdString();
    }

    std::unique_ptr<platform::Session> second;
};

} // namespace etymologytest
