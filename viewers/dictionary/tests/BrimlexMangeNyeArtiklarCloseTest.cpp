// Closing "Generer nye artiklar" asks its embedded viewer first: a viewer with edits it
// will not give up keeps the dialog open, by either button.
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"

#include "foundation/ZYL_DOABasis.h"
#include "schema/ZYL_InterfacedMetaControllerImp.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// A viewer that answers CloseQuery as told, as one with pending edits does.
class HoldingViewer final : public QWidget, public zyl::OwnedInterfacedObject, public IZYLObjectViewer {
public:
    // The viewer interface is tried first, and whatever it does not answer goes on to the base
    // class.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewer>(this, iid, out) || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&) override { shown = objectId; }
    void ClearObject(bool) override { shown.clear(); }
    void CloseQuery(TCloseAction& action) override {
        // The count lets the test prove that each closing attempt really reached the viewer, and
        // did so once.
        ++asked;
        action = answer;
    }
    QWidget* GetControl() override { return this; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override { return browser; }
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& b) override { browser = b; }
    bool BrowseNext() override { return browser->Next(false); }
    bool BrowsePrevious() override { return browser->Previous(false); }

    QString shown;
    // caNone refuses the close; the test switches to caFree to let go.
    TCloseAction answer = caNone;
    int asked = 0;
    zyl::Ref<IZYLObjectViewerBrowser> browser;
};

// Puts a HoldingViewer inside the dialog by way of the GUI controller's creation hook, so the
// dialog's closing can be tested against a viewer whose answer the test decides.
class BrimlexMangeNyeArtiklarClose : public metatest::ControllerTest {
protected:
    void SetUp() override {
        makeControllers(-1);
        metaController->SetActive(true);
        interfaced = TZYLInterfacedMetaController::Create();
        interfaced->SetMetaController(metaController);
        guiController->OnCreateViewer = [this](TZylMetaData_Table* table, TObjectViewerState,
                                               zyl::Ref<IZYLObjectViewer>& made) {
            if (table->TableID() != 1100)
                return;
            // The QPointer only watches the widget and turns null when it is destroyed; the
            // reference handed back through the parameter is what the caller holds.
            viewer = new HoldingViewer;
            made = zyl::Ref<IZYLObjectViewer>(viewer.data());
        };
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_BRIMLEX"));
        dialog = std::make_unique<TZylLeksBrimlexMangeNyeArtiklarDialog>();
        dialog->SetDBServices(services);
        dialog->Viewer()->SetMetaController(interfaced);
        dialog->Viewer()->SetMetaData(metaController->MetaData());
    }
    // The dialog goes first because it uses the services and the controller, and the base class
    // clears up its own part last.
    void TearDown() override {
        dialog.reset();
        services.reset();
        interfaced.reset();
        ControllerTest::TearDown();
    }

    zyl::Ref<IZYLMetaControllerEx> interfaced;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TZylLeksBrimlexMangeNyeArtiklarDialog> dialog;
    QPointer<HoldingViewer> viewer;
};

TEST_F(BrimlexMangeNyeArtiklarClose, AViewerThatHoldsItsEditsKeepsTheDialogOpen) {
    dialog->show();
    dialog->Synchronise()->setChecked(true);
    dialog->Headword()->setText(QStringLiteral("sol"));
    // Triggering a disabled action does nothing, so the enabled state is refreshed by hand after
    // the headword is set.
    dialog->UpdateActions();
    dialog->SearchAction()->trigger();
    // Waiting this way keeps the event loop running, which lets the search report its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Searching(); }, testsupport::kPatienceMs));
    dialog->ShowArticle();
    // The pointer stays null until the hook has run for table 1100, and the lines below
    // dereference it.
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->shown.isEmpty()) << "the row's meta article";

    dialog->OkButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->CancelButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();   // Escape and the window's X
    EXPECT_TRUE(dialog->isVisible());
    // One question for each of OK, Cancel and reject: a path that skipped the viewer would give 2,
    // and one that asked twice would give 4.
    EXPECT_EQ(viewer->asked, 3);

    // With nothing but the answer changed, the same button now closes the dialog, so it was the
    // viewer that held it.
    viewer->answer = caFree;
    dialog->CancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

} // namespace
