/*
 * Sets up a running dictionary editor on article 1 over the bench's idle session, takes it down
 * again, and builds the query for the paste targets. The constructor works from the bottom up:
 * data module, package, session, services, then the editor, each needed by what follows. The
 * destructor then rolls back what the session has not committed.
 */
#include "bench/BrimlexEditorFixture.h"

#include "bench/BenchDatabase.h"
#include "foundation/ZYL_DOABasis.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestBrowser.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include <utility>

namespace bench {

BrimlexEditorFixture::BrimlexEditorFixture(const std::function<void(platform::Session&)>& prepare) {
    testsupport::startDataModule(QStringLiteral("demo"));
    zylleksbrimlex::InitializePackage();
    session = &idleSession();
    if (prepare)
        prepare(*session);
    services = new TZYLDOADBServices(session, false);
    zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_BRIMLEX"));
    editor = new TZYLLeksBrimlexViewer(nullptr, ZYLFdmMain->TheMetaController, 1000);
    editor->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
    editor->ShowObject(QStringLiteral("1"), {});
}

BrimlexEditorFixture::~BrimlexEditorFixture() {
    // The editor goes first, since it holds the data module's meta controller and a browser over
    // the services. The exchange clears the global before the module's own destructor runs.
    delete editor;
    services.reset();
    session->rollback();
    zylleksbrimlex::FinalizePackage();
    delete std::exchange(ZYLFdmMain, nullptr);
}

// Articles sort before sense blocks, so blocks only fill up what articles leave: with 10 articles
// left, 40 blocks follow.
QByteArray pasteTargetsSql(int exceptArticle) {
    return QByteArrayLiteral("select t, k from (select 1000 t, artikkel_id k from zyl_leks_brimlex.v_artikkel where artikkel_id <> ")
           + QByteArray::number(exceptArticle)
           + " union all select 1001, definisjon_id from zyl_leks_brimlex.v_definisjonsdel) s order by t, k limit "
           + QByteArray::number(kPastedReferences);
}

} // namespace bench
