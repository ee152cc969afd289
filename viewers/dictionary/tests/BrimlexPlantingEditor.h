#pragma once
// A session that plants in the dictionary's base tables what the views refuse (gaps,
// orders and parts the routines never make) and edits as an editor: zyltest, who writes
// the base tables, made a dictionary person ("ZYT") and the responsible editor of the
// given articles within its open transaction, so its rollback takes all of it.

#include "platform/Session.h"
#include "tests/support/TestSession.h"

#include <QString>

#include <memory>

inline std::unique_ptr<platform::Session> plantingEditor(const QString& articles = QString()) {
    std::unique_ptr<platform::Session> s = testsupport::connectedSession(QStringLiteral("zyltest"));
    s->execute(QStringLiteral("insert into zyl_leks_brimlex.person (person_id, brukarnamn, fullt_namn, aktiv)"
                              " values ('ZYT', 'ZYLTEST', 'Testredaktør', 1)"));
    if (!articles.isEmpty())
        s->execute(QStringLiteral(
            "with gammal as (update zyl_leks_brimlex.artikkel_redaktor r set til_dato = localtimestamp(0)"
            "                  from zyl_leks_brimlex.artikkel a"
            "                 where a.artikkel_id = any($1::bigint[]) and r.redaktor_id = a.redaktor_id),"
            "     ny as (insert into zyl_leks_brimlex.artikkel_redaktor (redaktor_id, artikkel_id, person_id, fra_dato)"
            "            select nextval('zyl_leks_brimlex.seq_redaktor_id'), a, 'ZYT', localtimestamp(0)"
            "              from unnest($1::bigint[]) a returning redaktor_id, artikkel_id)"
            " update zyl_leks_brimlex.artikkel t set redaktor_id = ny.redaktor_id from ny where t.artikkel_id = ny.artikkel_id"),
            {{QStringLiteral("{%1}").arg(articles), platform::otString}});
    return s;
}
