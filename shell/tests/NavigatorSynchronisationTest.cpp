// A navigator directory filled from the standard navigators, as a user of groups 1 and 2
// whom nothing else synchronises: the first time every distinct shortcut once, later only those changed after the
// navigator or of a group missing from the stored group list, never one it holds, and
// nothing written when nothing is new; and a list's change time moved forward.
#include "CatalogueTestSupport.h"

#include "platform/Query.h"
#include "platform/SentStatement.h"
#include "platform/Session.h"
#include "shell/Units/Zyl_DBregister.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr int kSyncUserRoot = 53;
const QString kPrevGroups = QStringLiteral("zylexplorerdbnavigatorprevgroups");
// What makes two shortcuts the same, as one text.
const QString kKey = QStringLiteral(
    "coalesce(t1.tabell_id, 0) || '/' || t1.snarvegtype || '/' || coalesce(t1.snarveg_til_liste_id, 0) || '/' || "
    "coalesce(t1.snarveg_til_katalog_id, 0)");
const QString kStandard = QStringLiteral(
    " from lister__liste t1, lister__katalog t2 where t1.katalog_id = t2.katalog_id "
    "and t2.katalogtype = 'STANDARDNAVIGATOR' and t1.snarvegtype is not null");

QDateTime timeOf(const QString& text) {
    QString iso = text;
    return QDateTime::fromString(iso.replace(u' ', u'T'), Qt::ISODate);
}

class NavigatorSynchronisation : public ::testing::Test {
protected:
    // The shortcuts a directory holds, duplicates included.
    QStringList held(int directoryId) {
        return catalogue.read(QStringLiteral("select %1 from lister__liste t1 where t1.katalog_id = %2 order by 1")
                                  .arg(kKey)
                                  .arg(directoryId));
    }
    // The distinct standard shortcuts that satisfy a condition.
    QStringList standard(const QString& condition = QString()) {
        return catalogue.read(QStringLiteral("select distinct %1%2%3 order by 1").arg(kKey, kStandard, condition));
    }
    void storePrevGroups(const QString& value) {
        const zyl::Ref<IZyl_DBregister> reg(new TZyl_DBregister);
        reg->SetSession(catalogue.session.get());
        reg->writeAsString(kPrevGroups, value);
        catalogue.session->commit();
    }
    QString storedPrevGroups() {
        const zyl::Ref<IZyl_DBregister> reg(new TZyl_DBregister);
        reg->SetSession(catalogue.session.get());
        return reg->ReadAsString(kPrevGroups);
    }
    static void setChanged(TZylDBSelectionDirectoryObject* directory, const QDateTime& changed) {
        directory->Loading = true;
        directory->SetChanged(changed);
        directory->Loading = false;
    }

    listtest::CatalogueOfUser catalogue{QStringLiteral("zyltest_synk")};
};

TEST_F(NavigatorSynchronisation, TheFirstTimeCopiesEveryDistinctShortcutOnceAndLaterNoneAgain) {
    TZylDBSelectionDirectoryObject* navigator = catalogue.makeDirectory(kSyncUserRoot);
    ASSERT_NE(navigator, nullptr);
    const QStringList expected = standard();
    // Two identical search-form shortcuts, a list and a directory shortcut, one of group 2.
    ASSERT_GE(expected.size(), 4);
    ASSERT_LT(expected.size(), int(catalogue.read(QStringLiteral("select 1") + kStandard).size()));

    navigator->SynchronizeNavigator(true);
    EXPECT_EQ(held(navigator->GetDirectoryId()), expected);
    navigator->EnsureContentsLoaded();
    EXPECT_EQ(navigator->GetContentCount(), expected.size());
    QStringList groups = storedPrevGroups().split(u',');
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (QStringList{"1", "2"}));

    // A later start that finds nothing new and the same groups writes nothing.
    QList<QByteArray> sent;
    catalogue.session->setStatementLog([&](const platform::SentStatement& statement) { sent << statement.sql; });
    setChanged(navigator, QDateTime(QDate(3000, 1, 1), QTime(0, 0)));
    navigator->SynchronizeNavigator(false);
    catalogue.session->setStatementLog({});
    EXPECT_EQ(held(navigator->GetDirectoryId()), expected);
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const QByteArray& sql) { return sql.contains("writeasstring"); }))
        << QByteArrayList(sent).join('\n').toStdString();
    EXPECT_FALSE(catalogue.session->inTransaction());

    // Everything counts as changed and every group as new: the navigator holds them all,
    // directory shortcuts without a table too.
    storePrevGroups(QString());
    setChanged(navigator, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    navigator->SynchronizeNavigator(false);
    EXPECT_EQ(held(navigator->GetDirectoryId()), expected);
}

TEST_F(NavigatorSynchronisation, LaterOnlyChangedShortcutsAndThoseOfNewGroupsAreCopied) {
    // Only zyltest may move a standard shortcut's change time.
    const std::unique_ptr<platform::Session> zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
    platform::Query touch;
    touch.setSession(zyltest.get());
    touch.setSql(QStringLiteral("select zyl_test_navigator.snarveg_endra(34)"));
    touch.execute();
    const QString touched = touch.fieldAsString(0);
    zyltest->commit();
    const QDateTime touchedAt = timeOf(touched);
    ASSERT_TRUE(touchedAt.isValid()) << touched.toStdString();
    const QDateTime future(QDate(3000, 1, 1), QTime(0, 0));
    const QString justBefore = touchedAt.addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const struct {
        const char* what;
        QString prevGroups;
        QDateTime changed;
        QString condition;
    } cases[] = {
        {"changed after the navigator", "1,2", touchedAt.addSecs(-1),
         QStringLiteral(" and t1.endra > '%1'").arg(justBefore)},
        {"a group missing from the stored list", "1", future, " and t1.gruppe_id not in (1)"},
        {"pieces other than numbers are dropped", "1,x", future, " and t1.gruppe_id not in (1)"},
        {"no number left: no group condition", "1) or (1=1", future, " and false"},
        {"nothing stored yet: no group condition", "", future, " and false"},
        {"a navigator whose change time was never read", "1,2", QDateTime(), ""},
    };
    for (const auto& c : cases) {
        TZylDBSelectionDirectoryObject* navigator = catalogue.makeDirectory(kSyncUserRoot);
        ASSERT_NE(navigator, nullptr) << c.what;
        storePrevGroups(c.prevGroups);
        setChanged(navigator, c.changed);
        const QStringList expected = standard(c.condition);
        navigator->SynchronizeNavigator(false);
        EXPECT_EQ(held(navigator->GetDirectoryId()), expected) << c.what;
        // Once more: the navigator holds them now.
        navigator->SynchronizeNavigator(false);
        EXPECT_EQ(held(navigator->GetDirectoryId()), expected) << c.what;
    }
    EXPECT_TRUE(standard(QStringLiteral(" and t1.endra > '%1'").arg(justBefore))
                    .contains(QStringLiteral("101/LISTE/20/0")));
}

TEST_F(NavigatorSynchronisation, TouchChangedMovesTheListsChangeTimeForward) {
    listtest::CatalogueOfUser demo(QStringLiteral("demo"));
    TZylDBSelectionDirectoryObject* work = demo.lists->FindDirectory(12);
    ASSERT_NE(work, nullptr);
    work->EnsureContentsLoaded();
    TZylDBSelectionObject* row = nullptr;
    for (TZylDirectoryContentObject* obj : work->ContentList().Items())
        if (auto* list = dynamic_cast<TZylDBSelectionObject*>(obj); list && list->GetListId() == 20)
            row = list;
    ASSERT_NE(row, nullptr);
    const QDateTime before = row->GetChanged();
    ASSERT_TRUE(before.isValid());
    row->TouchChanged();
    EXPECT_GE(row->GetChanged(), before);
    EXPECT_EQ(row->GetChanged(),
              timeOf(demo.read(QStringLiteral("select endra from lister__liste where liste_id = 20")).value(0)));
    demo.session->rollback();
}

} // namespace
