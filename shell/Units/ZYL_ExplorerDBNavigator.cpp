// The change time of a list row and the synchronisation of a navigator directory with the
// shared standard navigators.
#include "shell/Units/ZYL_ExplorerDBObjects.h"

#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/Zyl_DBregister.h"

#include <optional>

namespace {

const QString kPrevGroupsKey = QStringLiteral("zylexplorerdbnavigatorprevgroups");

// The register's group list as integers joined by ","; anything else in it is dropped, so
// the text never reaches the statement as it stands.
QString groupIdsOf(const QString& stored) {
    QStringList ids;
    for (const QString& piece : stored.split(u',')) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok)
            ids << QString::number(id);
    }
    return ids.join(u',');
}

} // namespace

void TZylDBSelectionObject::TouchChanged() {
    struct Release {
        std::unique_ptr<TZylListerPakke>& package;
        ~Release() { package.reset(); }
    } release{Package_};
    Package()->liste_modifisert(ListId);
    platform::Query q;
    q.setSession(GetSession());
    q.setSql(QStringLiteral("begin select endra into :endra from lister__liste where liste_id = :id; end;"));
    q.declareVariable(QStringLiteral("endra"), platform::otDate);
    q.declareVariable(QStringLiteral("id"), platform::otInteger);
    q.setVariable(QStringLiteral("id"), ListId);
    q.execute();
    Changed = q.getVariable(QStringLiteral("endra")).toDateTime();
}

void TZylDBSelectionDirectoryObject::SynchronizeNavigator(bool firstTime) {
    platform::Session* session = GetSession();
    const zyl::Ref<IZyl_DBregister> reg(new TZyl_DBregister);
    reg->SetSession(session);

    QString sql = QStringLiteral(
        "select t1.namn namn, t1.tabell_id tabell_id, t1.snarvegtype snarvegtype, t1.snarveg_til_liste_id liste_id, "
        "t1.snarveg_til_katalog_id katalog_id from lister__liste t1, lister__katalog t2 "
        "where t1.katalog_id = t2.katalog_id and t2.katalogtype = 'STANDARDNAVIGATOR' and t1.snarvegtype is not null ");
    // What the register holds of the groups, when it holds the key at all.
    std::optional<QString> storedGroups;
    if (!firstTime) {
        if (reg->egenskapExist(kPrevGroupsKey))
            storedGroups = reg->ReadAsString(kPrevGroupsKey);
        const QString prevGroups = groupIdsOf(storedGroups.value_or(QString()));
        sql += QStringLiteral(" and (t1.endra > :navigator_changed ");
        if (!prevGroups.isEmpty())
            sql += QStringLiteral(" or t1.gruppe_id not in (") + prevGroups + QStringLiteral(")");
        sql += QStringLiteral(")");
    }
    // Shortcuts without a table (directory shortcuts) count as equal too, or they would
    // be copied again at every synchronisation.
    sql += QStringLiteral(
               " and not exists (select liste_id from lister__liste t3 where t3.katalog_id = %1 and "
               "(t3.tabell_id = t1.tabell_id or (t3.tabell_id is null and t1.tabell_id is null)) and "
               "t3.snarvegtype = t1.snarvegtype and "
               "(t3.snarveg_til_liste_id = t1.snarveg_til_liste_id or "
               "(t3.snarveg_til_liste_id is null and t1.snarveg_til_liste_id is null)) and "
               "(t3.snarveg_til_katalog_id = t1.snarveg_til_katalog_id or "
               "(t3.snarveg_til_katalog_id is null and t1.snarveg_til_katalog_id is null))) "
               "order by t1.tabell_id, t1.snarvegtype, t1.snarveg_til_liste_id, t1.snarveg_til_katalog_id")
               .arg(DirectoryId);

    platform::Query q;
    q.setSession(session);
    q.setSql(sql);
    if (!firstTime) {
        q.declareVariable(QStringLiteral("navigator_changed"), platform::otDate);
        // A navigator whose change time was never read takes every change.
        q.setVariable(QStringLiteral("navigator_changed"),
                      Changed.isValid() ? Changed : QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    }
    q.execute();
    struct Key {
        int table = 0;
        QString type;
        int list = 0;
        int directory = 0;
        bool operator==(const Key&) const = default;
    };
    Key previous;
    bool first = true;
    bool made = false;
    for (; !q.eof(); q.next()) {
        const Key key{q.field(QStringLiteral("tabell_id")).toInt(), q.field(QStringLiteral("snarvegtype")).toString(),
                      q.field(QStringLiteral("liste_id")).toInt(), q.field(QStringLiteral("katalog_id")).toInt()};
        if (!first && key == previous)
            continue;
        first = false;
        previous = key;
        const QString name = q.field(QStringLiteral("namn")).toString();
        made = true;
        if (key.type == u"SOKJESKJEMA")
            CreateSearchFormShortcut(key.table, name);
        else if (key.type == u"LISTE")
            CreateListShortcut(key.list, name);
        else if (key.type == u"KATALOG")
            CreateDirectoryShortcut(key.directory, name);
    }

    platform::Query groups;
    groups.setSession(session);
    groups.setSql(QStringLiteral("select gruppe_id from lister__brukar_gruppe where usr = user"));
    groups.execute();
    QStringList ids;
    for (; !groups.eof(); groups.next())
        ids << groups.field(QStringLiteral("gruppe_id")).toString();
    const QString groupList = ids.join(u',');
    // A start that found nothing new and the same groups writes nothing, and so has
    // nothing to commit.
    if (!made && storedGroups == groupList)
        return;
    reg->writeAsString(kPrevGroupsKey, groupList);
    // The register writes in the caller's transaction; the value must outlive the session.
    session->commit();
}
