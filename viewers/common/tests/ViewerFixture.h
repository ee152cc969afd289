#pragma once
// The frame most viewer tests share: the data module started as "demo" with one package,
// the viewer under test opened either as the program opens it (its table browsed in the
// editing window) or made through the registry onto a test browser over a clone of the
// main session, and everything taken down again in the reverse order. A test's own
// TearDown undoes its own work first and ends with its base's TearDown.

#include "foundation/ZylObjectViewer.h"
#include "platform/BoundValue.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestBrowser.h"
#include "tests/support/TestSession.h"
#include "viewers/common/tests/ViewerSearchWindow.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace viewertest {

// A package's entry points, as its init and static-link units give them.
struct Package {
    std::function<void()> initialize;
    std::function<void()> link;
    std::function<void()> finalize;
};

// The data module started as "demo" with the package in SetUp, finalized in TearDown.
class PackageFixture : public ::testing::Test {
protected:
    explicit PackageFixture(Package package) : package_(std::move(package)) {}

    void SetUp() override
    {
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), package_.initialize, package_.link));
    }
    void TearDown() override
    {
        if (!ZYLFdmMain)
            return;
        ZYLFdmMain->UnRegisterViewers();
        package_.finalize();
        delete std::exchange(ZYLFdmMain, nullptr);
    }

private:
    Package package_;
};

// The viewer shown in the editing window that browsing its table opens, with the program's
// standard browse implementation.
template <class Viewer>
class BrowsedViewerFixture : public PackageFixture {
protected:
    using PackageFixture::PackageFixture;

    // Sets window and viewer, with "%" searched in searchField when one is given; call it
    // once the base's SetUp ran.
    void browseTable(const char* table, const char* schema, const char* searchField = nullptr)
    {
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
        viewer = searchField ? openSearchWindow<Viewer>(table, schema, searchField, window)
                             : openBrowseWindow<Viewer>(QString::fromLatin1(table), QString::fromLatin1(schema), window);
        ASSERT_TRUE(viewer);
    }
    // The window goes before the test removes what it committed, so nothing holds it.
    void closeWindow() { delete window.data(); }
    void TearDown() override
    {
        closeWindow();
        ZylSetBrowseImplementation({});
        PackageFixture::TearDown();
    }

    QPointer<TfrmObjektRedigering> window;
    Viewer* viewer = nullptr;
};

// A browsed viewer whose tests commit rows of their own, made through a second session
// (zyltest's, waiting for locks a limited time). The viewer's work is rolled back and its
// window closed before the rows listed in made are deleted and committed.
template <class Viewer>
class OwnRowsViewerFixture : public BrowsedViewerFixture<Viewer> {
protected:
    // deleteSql deletes one made row, its key bound as $1.
    OwnRowsViewerFixture(Package package, const char* table, const char* schema, QString deleteSql)
        : BrowsedViewerFixture<Viewer>(std::move(package)), table_(table), schema_(schema),
          deleteSql_(std::move(deleteSql))
    {
    }

    void SetUp() override
    {
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        BrowsedViewerFixture<Viewer>::SetUp();
        if (this->HasFatalFailure())
            return;
        this->browseTable(table_, schema_);
    }
    void TearDown() override
    {
        if (this->viewer && this->viewer->GetDBServices())
            this->viewer->GetDBServices()->Rollback();
        this->closeWindow();
        if (second) {
            second->rollback();
            for (const QString& key : made)
                second->execute(deleteSql_, {platform::BoundValue(key)});
            second->commit();
        }
        BrowsedViewerFixture<Viewer>::TearDown();
    }

    void show(const QString& id) { this->viewer->ShowObject(id, {}); }
    // The first value sql reads as committed, through the second session.
    QString committed(const QString& sql)
    {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }

    std::unique_ptr<platform::Session> second;
    QStringList made;

private:
    const char* table_;
    const char* schema_;
    QString deleteSql_;
};

// The registry's viewer of a table, attached to a browser over a clone of the main session.
template <class Viewer>
class AttachedViewerFixture : public PackageFixture {
protected:
    using PackageFixture::PackageFixture;

    // The registry's viewer of the table, as the search window asks for it: sets made and viewer.
    void createViewer(TZylMetaData_Table* table)
    {
        ASSERT_TRUE(table);
        made = ZYLFdmMain->GUIController->CreateViewer(table, ovsFirst);
        viewer = made ? dynamic_cast<Viewer*>(made->GetControl()) : nullptr;
        ASSERT_TRUE(viewer);
    }
    // Sets services, a clone of the main session, and hands the viewer a browser over it, by
    // default a TestBrowser.
    void attachBrowser(const std::function<IZYLObjectViewerBrowser*(zyl::Ref<IZylDBServices>)>& browser = {})
    {
        services = ZYLFdmMain->GetDBServices()->CloneConnection();
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(browser ? browser(services)
                                                                     : new testsupport::TestBrowser(services)));
    }
    // Both of the above; call it once the base's SetUp ran.
    void attachViewer(TZylMetaData_Table* table,
                      const std::function<IZYLObjectViewerBrowser*(zyl::Ref<IZylDBServices>)>& browser = {})
    {
        createViewer(table);
        if (!HasFatalFailure())
            attachBrowser(browser);
    }
    // The viewer leaves its browser; call it once the viewer closed what it showed.
    void detachViewer()
    {
        if (viewer)
            viewer->SetBrowser({});
    }
    void TearDown() override
    {
        detachViewer();
        services.reset();
        made.reset();
        PackageFixture::TearDown();
    }

    zyl::Ref<IZYLObjectViewer> made;
    Viewer* viewer = nullptr;
    zyl::Ref<IZylDBServices> services;
};

} // namespace viewertest
