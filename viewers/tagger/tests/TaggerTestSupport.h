#pragma once
// The tagger viewers as the program shows them: the data module started for "demo" in
// application -1, the package linked, and a table's search window open with the viewer
// as its viewer and the window as its browser. A second session, as zyltest, plants the
// lemma a test commits (numbered 100000 + the process id), looks at what the viewer's
// session has committed, and removes it again.

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/AfterIdle.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/tests/ViewerSearchWindow.h"
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"
#include "viewers/tagger/ZYLP_StaticLinkZYLLeksTaggerPackage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <memory>

namespace taggertest {

using testsupport::afterIdle;

// The lemma a test commits.
inline int ownLemmaId() { return 100000 + int(getpid()); }

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        removeOwn();
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zyllekstaggerpackage::InitializePackage,
                                                            zyllekstaggerpackage::LinkPackage));
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        // Whatever the viewer left in its transaction goes without a question.
        if (window && mainData && mainData->session())
            mainData->session()->rollback();
        delete window.data();
        if (second) {
            second->rollback();
            removeOwn();
        }
        ZylSetBrowseImplementation({});
        if (!ZYLFdmMain)
            return;
        ZYLFdmMain->UnRegisterViewers();
        zyllekstaggerpackage::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    void removeOwn() {
        second->execute(QStringLiteral("delete from zyl_leks_tagger.v_lemma where lemma_id = %1").arg(ownLemmaId()));
        second->commit();
    }

    // Opens the table's search window, searches "%" in the search field and waits until
    // the viewer shows the first row found.
    template <class Viewer>
    Viewer* openWindow(const char* table, const char* searchField) {
        return viewertest::openSearchWindow<Viewer>(table, "ZYL_LEKS_TAGGER", searchField, window);
    }
    // What the second session sees committed.
    QString committed(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    // Waits for the idle cycle to bring the action to the enabled state.
    void waitEnabled(QAction* action, bool enabled = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled() == enabled; }); }, testsupport::kPatienceMs))
            << action->text().toStdString();
    }
    // A column's values, row by row, joined by ",".
    static QString column(platform::DataSet* dataSet, const char* field) {
        QStringList values;
        for (dataSet->first(); !dataSet->eof(); dataSet->next())
            values << dataSet->fieldByName(QString::fromLatin1(field))->asString();
        dataSet->first();
        return values.join(u',');
    }

    std::unique_ptr<platform::Session> second;
    QPointer<TfrmObjektRedigering> window;
    // The viewer's main dataset, on the viewer's session.
    platform::DataSet* mainData = nullptr;
};

} // namespace taggertest
