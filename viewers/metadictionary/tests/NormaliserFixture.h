/*
 * Opens the normaliser window through the viewer's own action before each test and hands it known
 * articles to work on. SetUp triggers the action and looks the window up among the top-level
 * widgets; the helpers then drive its search, expansion and rows. Test data goes in through the
 * separate session demo and is committed, so that other sessions can see it. madeArticles carries
 * the ids from makeArticle to TearDown, which closes the window first and deletes the articles
 * after.
 */
#pragma once
// The normaliser opened from the meta-article viewer as "demo" for the window's tests,
// with articles of this process's own under a prefix, committed and deleted again.
#include "foundation/ZylInspector.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/StatusBar.h"
#include "platform/TreeList.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestBrowser.h"
#include "tests/support/TestSession.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"
#include "viewers/metadictionary/tests/MetaArticleViewerFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace normalisertest {

using platform::TreeListNode;

class NormaliserFixture : public metaarticletest::MetaArticleViewerFixture {
protected:
    void SetUp() override
    {
        MetaArticleViewerFixture::SetUp();
        // A failed assertion in the base SetUp only leaves that function, so it has to be asked
        // for here before viewer is used.
        if (HasFatalFailure())
            return;
        viewer->UpdateActions();
        // trigger() does nothing on a disabled action, and the missing window would then hide the
        // real cause.
        ASSERT_TRUE(viewer->ActionNormalize()->isEnabled());
        viewer->ActionNormalize()->trigger();
        window = findWindow();
        ASSERT_TRUE(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
        window->SetSliceSize(2);
        demo = testsupport::connectedSession(QStringLiteral("demo"));
        // The process id keeps parallel runs apart: process 4711 gets "znorm4711x". The closing x
        // stops the prefix of process 471 from matching the forms of 4711.
        prefix = QStringLiteral("znorm%1x").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override
    {
        // The pointer is null if the window has already gone. Deleting at once, and not later,
        // keeps findWindow in the next test from meeting this window.
        if (window)
            delete window.data();
        // demo is still null when SetUp stopped early.
        if (demo && !madeArticles.isEmpty()) {
            // Ends whatever transaction the test left open; PostgreSQL refuses further statements
            // in a failed one until it is rolled back.
            demo->rollback();
            // Ids 12 and 15 become the array literal '{12,15}'.
            demo->execute(QStringLiteral("delete from zyl_leks_metaordbok.v_artikkel where artikkel = any('{%1}'::bigint[])")
                              .arg(madeArticles.join(u',')));
            demo->commit();
        }
        MetaArticleViewerFixture::TearDown();
    }

    static TFormLeksMetaordbokNormaliser* findWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TFormLeksMetaordbokNormaliser*>(w))
                return found;
        return nullptr;
    }

    // An article of the forms (each "form/grammar id", 0 for none), its slips with their statuses;
    // committed, deleted in TearDown. Answers its id.
    QString makeArticle(const QStringList& forms, const QList<QPair<int, QString>>& slips)
    {
        const QString id = demo->execute(QStringLiteral("insert into zyl_leks_metaordbok.v_artikkel (type) values "
                                                        "('Normal') returning artikkel::text"))
                               .text(0, 0);
        // Noted before the forms and slips are added, so the id is known to TearDown whatever
        // happens to them.
        madeArticles << id;
        for (const QString& f : forms) {
            const QStringList parts = f.split(u'/');
            // With the prefix "znorm4711x", "hus/12" is stored as "znorm4711xhus" and gets a
            // grammar row with id 12, while "hus/0" gets none. The slash is required, since both
            // parts are read.
            const QString oppslag =
                demo->execute(QStringLiteral("insert into zyl_leks_metaordbok.v_oppslagsform (artikkel, oppslagsform, "
                                             "sprakform) values (%1, '%2', 'Nynorsk') returning oppslag::text")
                                  .arg(id, prefix + parts.at(0)))
                    .text(0, 0);
            if (parts.at(1) != QLatin1String("0"))
                demo->execute(QStringLiteral("insert into zyl_leks_metaordbok.v_oppslagsform_grammatikk (oppslag, gram_id) "
                                             "values (%1, %2)")
                                  .arg(oppslag, parts.at(1)));
        }
        for (const auto& s : slips)
            demo->execute(QStringLiteral("insert into zyl_leks_metaordbok.kopling_setel (artikkel, setel_id, status) "
                                         "values (%1, %2, '%3')")
                              .arg(id)
                              .arg(s.first)
                              .arg(s.second));
        demo->commit();
        return id;
    }

    void setSearch(const QString& caption, const QString& value) { window->SearchRow(caption)->setValue(value); }
    void search()
    {
        window->Search();
        // A timeout fails the test but only leaves this helper; the test body runs on unless it
        // checks HasFatalFailure().
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    }
    // Expands the article and waits until its rows are in.
    void expand(TreeListNode* node)
    {
        window->Tree()->setExpanded(node, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    }
    // "Oppslag|Grammatikk|K-status|Antal" per top row, or per child of a row.
    QStringList rows(TreeListNode* parent = nullptr) const
    {
        QStringList out;
        platform::TreeList* tree = window->Tree();
        const int n = parent ? parent->childCount() : tree->topLevelCount();
        for (int i = 0; i < n; ++i) {
            TreeListNode* node = parent ? parent->child(i) : tree->topLevelNode(i);
            // Column 3 is left out, so the fourth part is column 4.
            out << QStringList{node->text(0), node->text(1), node->text(2), node->text(4)}.join(u'|');
        }
        return out;
    }
    QString panel(int i) const { return window->Status()->panel(i)->text(); }
    QString committedStatuses(const QString& articleId) const
    {
        // A new session sees committed rows only, so changes the window has not committed do not
        // show. Slips 7 and 9 with statuses A and B read "7=A 9=B".
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        return other
            ->execute(QStringLiteral("select string_agg(setel_id || '=' || status, ' ' order by setel_id) from "
                                     "zyl_leks_metaordbok.kopling_setel where artikkel = %1")
                          .arg(articleId))
            .text(0, 0);
    }

    QPointer<TFormLeksMetaordbokNormaliser> window;
    std::unique_ptr<platform::Session> demo;
    QString prefix;
    QStringList madeArticles;
};

} // namespace normalisertest
