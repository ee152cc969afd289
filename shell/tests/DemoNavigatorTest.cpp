// The demo's navigator bar as the demo starts it (the login demo in the program's own
// application): every entry of its list groups opens, and a search-form shortcut of a
// table the application does not hold says so instead of doing nothing.
#include "ListTestSupport.h"

#include "foundation/ZylDataSetThread.h"
#include "platform/DataSet.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerOutBar.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/Zyl_DBregister.h"
#include "shell/tests/MainWindowFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/RaisedMessage.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kDemoGroupsKey = QStringLiteral("zylapplicationnavigatordirectories");
// Rows the fixtures made; a test that synchronises demo's navigator may copy others there.
constexpr int kDemoFirstMadeId = 1000;
constexpr int kDemoLastUsed = 10;
constexpr int kDemoStandardNavigator = 4;

class DemoNavigator : public MainWindowFixture {
protected:
    DemoNavigator() : MainWindowFixture(QStringLiteral("demo"), {}) {}

    void SetUp() override {
        startDataModule();
        if (HasFatalFailure())
            return;
        lastUsedBefore = observer.seen(lastUsedSql);
        // The groups the demo starts with, whatever another test left in the register.
        ZYLFdmMain->GetDBRegister()->writeAsString(kDemoGroupsKey, QString());
        showWindow();
    }
    void cleanUp() override {
        ZYLFdmMain->mainSession->rollback();
        // The recently used entries the openings made.
        for (const QString& id : observer.seen(lastUsedSql))
            if (!lastUsedBefore.contains(id))
                TZylListerPakke(ZYLFdmMain->listSession).liste_slett(id.toInt());
        ZYLFdmMain->listSession->commit();
    }

    // Closes every window an opening left, once its search has ended.
    void closeWindows() {
        for (QMdiSubWindow* child : window->MdiArea->subWindowList()) {
            if (auto* search = qobject_cast<TfrmObjektRedigering*>(child->widget())) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(search->ResultDataSet()->session()); },
                                            testsupport::kPatienceMs));
            }
        }
        window->MdiArea->closeAllSubWindows();
        ASSERT_TRUE(window->MdiArea->subWindowList().isEmpty());
    }

    listtest::Observer observer{QStringLiteral("demo")};
    const QString lastUsedSql = QStringLiteral("select liste_id from lister__liste where katalog_id = %1").arg(kDemoLastUsed);
    QStringList lastUsedBefore;
};

TEST_F(DemoNavigator, EveryEntryOfItsListGroupsOpens) {
    TZylDirectoryDCOutBar* bar = window->ZylDirectoryDCOutBar;
    QStringList tried;
    for (int group = 0; group < bar->GroupCount(); ++group) {
        auto* directory = dynamic_cast<TZylDBSelectionDirectoryObject*>(bar->GetGroupView(group)->GetDirectory());
        if (!directory)
            continue;
        directory->EnsureContentsLoaded();
        QList<TZylDBSelectionObject*> entries;
        for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
            if (auto* row = dynamic_cast<TZylDBSelectionObject*>(obj); row && row->GetListId() < kDemoFirstMadeId)
                entries << row;
        for (TZylDBSelectionObject* entry : entries) {
            const QString name = bar->itemText(group) + u'/' + entry->GetName();
            SCOPED_TRACE(name.toStdString());
            tried << name;
            bool opened = false;
            EXPECT_EQ(testsupport::RaisedMessageOrEmpty([&] { opened = window->OpenContentObject(entry, false); }),
                      QString());
            EXPECT_TRUE(opened);
            EXPECT_EQ(window->MdiArea->subWindowList().size(), 1);
            // A list shows its objects.
            QMdiSubWindow* child = window->MdiArea->activeSubWindow();
            auto* search = child ? qobject_cast<TfrmObjektRedigering*>(child->widget()) : nullptr;
            if (search && search->GetOpenList()) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(search->ResultDataSet()->session()); },
                                            testsupport::kPatienceMs));
                EXPECT_GT(search->Grid()->rowCount(), 0);
            }
            ASSERT_NO_FATAL_FAILURE(closeWindows());
        }
    }
    // The navigator's list shortcut, search form and directory shortcut at least.
    for (const char* entry : {"Navigator/Artiklar til kontroll", "Navigator/Søk i ordboka", "Navigator/Arbeidslister"})
        EXPECT_TRUE(tried.contains(QString::fromUtf8(entry))) << entry << " in " << tried.join(u',').toStdString();
}

TEST_F(DemoNavigator, ASearchFormOfATableTheApplicationLacksIsSaid) {
    TZylDBSelectionDirectoryObject* standard = window->SelectionRoot()->FindDirectory(kDemoStandardNavigator);
    ASSERT_NE(standard, nullptr);
    standard->EnsureContentsLoaded();
    TZylDBSelectionObject* search = nullptr;
    for (TZylDirectoryContentObject* obj : standard->ContentList().Items())
        if (auto* row = dynamic_cast<TZylDBSelectionObject*>(obj); row && row->GetName() == u"Søk i artiklar")
            search = row;
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(ZYLFdmMain->GetMetaData()->FindTableByID(search->GetTableId()), nullptr);
    EXPECT_EQ(testsupport::RaisedMessage([&] { window->OpenContentObject(search, false); }),
              QStringLiteral("Fant ikke tilhørende tabell"));
    EXPECT_TRUE(window->MdiArea->subWindowList().isEmpty());
}

} // namespace
