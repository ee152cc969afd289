// The common HTML viewer on the demo database as "demo": made through the registry for the
// collectors (table 1400), its tool bar, the panel it feeds once a browser is attached, and
// what showing an empty id and clearing leave alone. The package file beside it.
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylSettings.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestBrowser.h"
#include "viewers/html/Fra_ViewHTML.h"
#include "viewers/html/U_ViewFellesInit.h"
#include "viewers/html/ZYLP_StaticLinkZYLFellesViewer.h"
#include "viewers/common/tests/PackageFileCheck.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "tests/support/AfterIdle.h"

#include <QAction>
#include <QEventLoop>
#include <QSettings>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::afterIdle;

// Runs the package's own initialize, link and finalize steps through the fixture, so the viewer
// class comes from the registry as it does in the program.
class ViewHtml : public viewertest::AttachedViewerFixture<TZylViewHTML> {
protected:
    ViewHtml()
        : AttachedViewerFixture({zylfellesviewer::InitializePackage, zylfellesviewer::LinkPackage,
                                 zylfellesviewer::FinalizePackage})
    {
    }

    // The collectors' viewer from the GUI controller, as the search window asks for it.
    TZylViewHTML* openViewer()
    {
        // Looked up by table and schema name; the test below confirms that this is table 1400.
        createViewer(
            ZYLFdmMain->GetMetaData()->FindTableByName(QStringLiteral("V_REGISTRANT"), QStringLiteral("ZYL_LEKS_SETLARK")));
        return viewer;
    }
    void attach() { attachBrowser(); }
    // A font a case chose stays in the user's settings; the next case starts without one.
    void TearDown() override
    {
        // The settings key is read from the viewer, so this comes before the base class takes the
        // viewer down. If openViewer failed there is no viewer, and nothing to remove.
        if (viewer)
            ZylOpenSettings(viewer->View()->RegistryKey())->remove(QString());
        AttachedViewerFixture::TearDown();
    }
    QString page() const { return viewer->View()->browser()->toPlainText(); }
};

// No browser is attached here, so the enabled states at the end are those the constructor leaves.
TEST_F(ViewHtml, TheToolBarHasTheTextsAndPicturesOfItsActions)
{
    ASSERT_TRUE(openViewer());
    EXPECT_EQ(viewer->TableId(), 1400);
    // Caption and tip are kept apart because they can differ: print has the caption "Skriv ut..."
    // but the tip "Skriv ut".
    struct Case {
        QAction* action;
        const char* caption;
        const char* tip;
        const char* status;
        int image;
    } const cases[] = {
        {viewer->ActionPrevious, "Forrige", "Forrige", "Vis forrige fra søkeresultat", 4},
        {viewer->ActionNext, "Neste", "Neste", "Vis neste fra søkeresultat", 5},
        {viewer->ActionFont, "Skrifttype", "Skrifttype", "Velg standard skrifttype og størrelse", 8},
        {viewer->ActionPrint, "Skriv ut...", "Skriv ut", "Send innholdet til skriver", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(c.action->statusTip(), QString::fromUtf8(c.status));
        EXPECT_FALSE(c.action->icon().isNull());
        // QIcon has no equality operator, so both icons are drawn at the strip's 16 by 16 size and
        // their pixels compared.
        EXPECT_EQ(c.action->icon().pixmap(16, 16).toImage(), viewer->Images().Icon(c.image).pixmap(16, 16).toImage());
    }
    // Ten pictures have the indexes 0 to 9, so the print action's 9 is the last.
    EXPECT_EQ(viewer->Images().Count(), 10);
    // Font and print need no browser; previous and next do.
    EXPECT_TRUE(viewer->ActionFont->isEnabled());
    EXPECT_TRUE(viewer->ActionPrint->isEnabled());
    EXPECT_FALSE(viewer->ActionPrevious->isEnabled());
    EXPECT_FALSE(viewer->ActionNext->isEnabled());
}

// Attaching the browser gives the panel its table id and enables previous and next at once, before
// any object is shown.
TEST_F(ViewHtml, AnAttachedBrowserFeedsThePanelAndTheFirstObjectShowsItsPage)
{
    ASSERT_TRUE(openViewer());
    attach();
    EXPECT_EQ(viewer->View()->TableID(), 1400);
    EXPECT_TRUE(viewer->ActionPrevious->isEnabled());
    EXPECT_TRUE(viewer->ActionNext->isEnabled());
    viewer->ShowObject(QStringLiteral("1"), {});
    EXPECT_EQ(viewer->ObjectId(), "1");
    EXPECT_TRUE(page().contains(QStringLiteral("Kari Nordbø")));
    EXPECT_TRUE(page().contains(QStringLiteral("Vangsgata 4, 5700 Voss")));
    // An id with no object behind it still gives a page, one that says so, and not an exception.
    viewer->ShowObject(QStringLiteral("99999"), {});
    EXPECT_TRUE(page().contains(QStringLiteral("Objektet finnes ikke")));

    // Previous and next follow the browser on the idle cycle.
    viewer->SetBrowser({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return !viewer->ActionNext->isEnabled(); }); }, testsupport::kPatienceMs));
    // Needs no wait of its own: UpdateActions sets both actions in the same call, so once next is
    // disabled previous is too.
    EXPECT_FALSE(viewer->ActionPrevious->isEnabled());
}

// The viewer's own id is emptied in both ways, while the panel's key and page are compared with
// what slip "2" left there.
TEST_F(ViewHtml, AnEmptyIdAndClearingKeepThePageAndAskNothing)
{
    ASSERT_TRUE(openViewer());
    attach();
    viewer->ShowObject(QStringLiteral("2"), {});
    const QString shown = page();
    ASSERT_TRUE(shown.contains(QStringLiteral("Per Rustad")));
    viewer->ShowObject(QString(), {});
    EXPECT_EQ(viewer->ObjectId(), QString());
    EXPECT_EQ(viewer->View()->PrimaryKey(), "2");
    EXPECT_EQ(page(), shown);
    // Sets the id to "2" again, since it is empty by now and clearing it would otherwise show
    // nothing.
    viewer->ShowObject(QStringLiteral("2"), {});
    viewer->ClearObject(false);
    EXPECT_EQ(viewer->ObjectId(), QString());
    EXPECT_EQ(page(), shown);
}

// The choice made in one viewer has to come back through the user's settings, which a second
// viewer reads while it is being built.
TEST_F(ViewHtml, TheDefaultFontGivesWayToTheUsersChoiceInTheNextViewer)
{
    ASSERT_TRUE(openViewer());
    TZylObjectViewHTML* view = viewer->View();
    EXPECT_EQ(view->DefFontName(), "Arial");
    EXPECT_EQ(view->DefFontSize(), 10);
    // The style sheet belongs to the browser's document, so the fixed-width font is looked for
    // there.
    const QTextDocument* document = view->browser()->document();
    EXPECT_TRUE(document->defaultStyleSheet().contains(QStringLiteral("Courier New")));
    EXPECT_FALSE(view->ViewSource());
    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    view->ApplyFont(chosen, Qt::darkRed);

    // Built directly, without registry or browser, as the font settings are applied in the
    // constructor.
    TZylViewHTML second(nullptr, ZYLFdmMain->TheMetaController, 1400);
    EXPECT_EQ(second.View()->DefFontName(), "DejaVu Serif");
    EXPECT_EQ(second.View()->DefFontSize(), 14);
    // Dark red is 0xFF800000 with its alpha, and the mask leaves 0x800000, the form in which the
    // panel gives its colour.
    EXPECT_EQ(second.View()->DefFontColor(), int(QColor(Qt::darkRed).rgb() & 0xFFFFFF));
}

// Neither action needs a browser, so none is attached.
TEST_F(ViewHtml, FontAndPrintOpenTheirDialogsAndCancellingChangesNothing)
{
    ASSERT_TRUE(openViewer());
    // Set up before the trigger, because the modal dialog keeps trigger() from returning until
    // something closes it.
    testsupport::clickInNextModal(QStringLiteral("Cancel"));
    viewer->ActionFont->trigger();
    EXPECT_EQ(viewer->View()->DefFontName(), "Arial");
    EXPECT_EQ(viewer->View()->DefFontSize(), 10);
    testsupport::clickInNextModal(QStringLiteral("Cancel"));
    // No expectation follows: the case passes when the print dialog opens, is cancelled and
    // trigger() returns.
    viewer->ActionPrint->trigger();
}

// Checks the separate package file, not the package linked into this program: its upper-case name,
// its viewer class and table 1400.
TEST_F(ViewHtml, ThePackageFileOffersTheViewerByNameInAnyLetterCase)
{
    viewertest::ExpectPackageFileOffersItsViewer(QStringLiteral("ZYLFellesViewer.so"), "ZYLFELLESVIEWER.SO",
                                                 QStringLiteral("TZylViewHTML"), 1400);
}

} // namespace
