// The sorters' server side as the editor's user demo: column order, copying and deleting
// rows, cascades, names, the cross-sorter check, filling from the meta-dictionary, and
// every write refused on an article demo may not change. Nothing is committed.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"

#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr const char* kRefused = "Du kan ikkje endre denne artikkelen";

class BrimlexSorterarDb : public BrimlexDemoDbTest {
protected:
    // A new sorter of "bok" with the named columns, in that order; its id.
    QString newSorter(const QStringList& columns) {
        const QString id = value(QStringLiteral("select rediger.sorterar_ny(1, 'Prøve')"));
        for (const QString& name : columns) {
            const QString column = value(QStringLiteral("select rediger.sorterar_ny_kolonne(%1)").arg(id));
            value(QStringLiteral("select rediger.sorterar_kolonne_namn(%1, '%2')").arg(column, name));
        }
        return id;
    }
    QString columnId(const QString& sorter, const QString& name) {
        return value(QStringLiteral("select kolonne_id from v_sorterar_kolonner where sorterar_id = %1 and kolonne_namn = '%2'")
                         .arg(sorter, name));
    }
    // The columns as "name@posisjon,...".
    QString columns(const QString& sorter) {
        return value(QStringLiteral("select string_agg(kolonne_namn || '@' || posisjon, ',' order by posisjon) "
                                    "from v_sorterar_kolonner where sorterar_id = %1")
                         .arg(sorter));
    }
    // A row of the object of table 1000 with the texts given per column name; its ref_id.
    QString addRow(const QString& sorter, int object, const QList<std::pair<QString, QString>>& texts) {
        const QString ref = value(QStringLiteral("select nextval('seq_sorterar_data_ref_id')"));
        session->execute(QStringLiteral("insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                                        "values ($1::bigint, $2::bigint, 1000, $3::bigint)"),
                         {platform::BoundValue(ref), platform::BoundValue(sorter), platform::BoundValue(object)});
        for (const auto& [name, text] : texts)
            session->execute(QStringLiteral("insert into v_sorterar_tekst (kolonne_id, ref_id, tekst) "
                                            "values ($1::bigint, $2::bigint, $3)"),
                             {platform::BoundValue(columnId(sorter, name)), platform::BoundValue(ref),
                              platform::BoundValue(text)});
        return ref;
    }
    // The rows as "title:column=text|column=text;..." in ref_id order.
    QString rows(const QString& sorter) {
        return value(QStringLiteral(
                         "select string_agg(d.ref_tittel || ':' || coalesce(("
                         "  select string_agg(k.kolonne_namn || '=' || t.tekst, '|' order by k.posisjon)"
                         "    from v_sorterar_tekst t join v_sorterar_kolonner k on k.kolonne_id = t.kolonne_id"
                         "   where t.ref_id = d.ref_id), ''), ';' order by d.ref_id) "
                         "from v_sorterar_data d where d.sorterar_id = %1")
                         .arg(sorter));
    }
};

// A column goes in front of the column that stood at the given place before the move;
// beyond the end it goes last; in front of itself or beside itself nothing moves.
TEST_F(BrimlexSorterarDb, AColumnMovesInFrontOfTheColumnThatStoodAtItsNewPlace) {
    const QString sorter = newSorter({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_EQ(columns(sorter), QStringLiteral("A@1,B@2,C@3"));
    // A header drag in the client, as places before the move (a fixed column, then A, B
    // and C), gives the same position; -1: no drag gives it.
    const QList<bool> places{false, true, true, true};
    const struct {
        const char* name;
        const char* column;
        int posisjon;
        const char* order;
        int dragFrom, dragTo;
    } cases[] = {
        {"right", "A", 3, "B@1,A@2,C@3", 1, 2},
        {"left", "C", 1, "C@1,A@2,B@3", 3, 1},
        {"to the end", "A", 4, "B@1,C@2,A@3", 1, 3},
        {"far beyond the end", "B", 9, "A@1,C@2,B@3", -1, -1},
        {"onto itself", "B", 2, "A@1,B@2,C@3", 2, 2},
        {"beside itself", "B", 3, "A@1,B@2,C@3", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dragFrom >= 0) {
            EXPECT_EQ(ZylSorterarDropPosition(places, c.dragFrom, c.dragTo), c.posisjon);
        }
        session->execute(QStringLiteral("savepoint flytt"));
        value(QStringLiteral("select rediger.sorterar_kolonne_posisjon(%1, %2)")
                  .arg(columnId(sorter, QString::fromLatin1(c.column)))
                  .arg(c.posisjon));
        EXPECT_EQ(columns(sorter), QString::fromLatin1(c.order));
        session->execute(QStringLiteral("rollback to savepoint flytt"));
    }
}

// Copying makes a new sorter of the same article with all columns and the listed rows
// with their texts (new ids), the source unchanged; deleting rows takes their texts.
TEST_F(BrimlexSorterarDb, RowsCopyToANewSorterWithAllColumnsAndTheirTexts) {
    const QString sorter = newSorter({QStringLiteral("Gruppe"), QStringLiteral("Merknad")});
    const QString bokhandel =
        addRow(sorter, 2, {{QStringLiteral("Gruppe"), QStringLiteral("yrke")}, {QStringLiteral("Merknad"), QStringLiteral("'kvass' ord")}});
    const QString bokstav = addRow(sorter, 3, {{QStringLiteral("Gruppe"), QStringLiteral("skrift")}});
    addRow(sorter, 4, {});
    const QString source = rows(sorter);
    EXPECT_EQ(source, QStringLiteral("bokhandel:Gruppe=yrke|Merknad='kvass' ord;bokstav:Gruppe=skrift;lese:"));

    const QString copy = value(QStringLiteral("select rediger.sorterar_kopier_til_ny('Ledd', %1, array[%2, %3]::bigint[])")
                                   .arg(sorter, bokstav, bokhandel));
    EXPECT_EQ(rows(copy), QStringLiteral("bokhandel:Gruppe=yrke|Merknad='kvass' ord;bokstav:Gruppe=skrift"));
    EXPECT_EQ(columns(copy), QStringLiteral("Gruppe@1,Merknad@2"));
    EXPECT_EQ(value(QStringLiteral("select artikkel_id || '/' || sorterar_namn from v_sorterar where sorterar_id = %1").arg(copy)),
              QStringLiteral("1/Ledd"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_sorterar_data where sorterar_id = %1 and ref_id in (%2, %3)")
                        .arg(copy, bokhandel, bokstav)),
              QStringLiteral("0"));
    EXPECT_EQ(rows(sorter), source);

    value(QStringLiteral("select rediger.sorterar_slett_rader(%1, array[%2, %3]::bigint[])").arg(sorter, bokhandel, bokstav));
    EXPECT_EQ(rows(sorter), QStringLiteral("lese:"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_sorterar_tekst where ref_id in (%1, %2)").arg(bokhandel, bokstav)),
              QStringLiteral("0"));
    EXPECT_EQ(rows(copy), QStringLiteral("bokhandel:Gruppe=yrke|Merknad='kvass' ord;bokstav:Gruppe=skrift"));
}

// A deleted column takes its texts and the others are numbered again; a deleted sorter
// takes its columns, rows and texts; a sorter without rows takes a column.
TEST_F(BrimlexSorterarDb, DeletesCascadeAndPositionsAreNumberedAgain) {
    const QString empty = newSorter({});
    const QString first = value(QStringLiteral("select rediger.sorterar_ny_kolonne(%1)").arg(empty));
    EXPECT_EQ(columns(empty), QStringLiteral("Ny kolonne@1"));
    EXPECT_EQ(columnId(empty, QStringLiteral("Ny kolonne")), first);

    const QString sorter = newSorter({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const QString row = addRow(sorter, 2, {{QStringLiteral("A"), QStringLiteral("a")}, {QStringLiteral("B"), QStringLiteral("b")}});
    value(QStringLiteral("select rediger.sorterar_slett_kolonne(%1)").arg(columnId(sorter, QStringLiteral("B"))));
    EXPECT_EQ(columns(sorter), QStringLiteral("A@1,C@2"));
    EXPECT_EQ(rows(sorter), QStringLiteral("bokhandel:A=a"));

    value(QStringLiteral("select rediger.sorterar_slett(%1)").arg(sorter));
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from v_sorterar where sorterar_id = %1) + "
                                   "(select count(*) from v_sorterar_kolonner where sorterar_id = %1) + "
                                   "(select count(*) from v_sorterar_data where sorterar_id = %1) + "
                                   "(select count(*) from v_sorterar_tekst where ref_id = %2)")
                        .arg(sorter, row)),
              QStringLiteral("0"));
}

// Texts are stored as typed and emptied texts are no rows; a duplicate object gives the
// unique-key error; a column and a row of two sorters never meet; names must not be
// empty; a missing sorter or column (id 0, as over a fixed column) raises.
TEST_F(BrimlexSorterarDb, WritesKeepTheirRulesAndRefuseWhatIsMissing) {
    const QString sorter = newSorter({QStringLiteral("Merknad")});
    const QString other = newSorter({QStringLiteral("Anna")});
    const QString row = addRow(sorter, 2, {{QStringLiteral("Merknad"), QStringLiteral("'bok' som etterledd")}});
    session->execute(QStringLiteral("update v_sorterar_tekst set tekst = $1 where kolonne_id = $2::bigint and ref_id = $3::bigint"),
                     {platform::BoundValue(QStringLiteral("o'k")), platform::BoundValue(columnId(sorter, QStringLiteral("Merknad"))),
                      platform::BoundValue(row)});
    EXPECT_EQ(rows(sorter), QStringLiteral("bokhandel:Merknad=o'k"));
    try {
        addRow(sorter, 2, {});
        ADD_FAILURE() << "no error";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
        EXPECT_EQ(e.errorCode(), 1);
    }
    const struct {
        const char* name;
        QString sql;
        const char* error;
    } cases[] = {
        {"a column of another sorter",
         QStringLiteral("insert into v_sorterar_tekst (kolonne_id, ref_id, tekst) values (%1, %2, 'x')")
             .arg(columnId(other, QStringLiteral("Anna")), row),
         "høyrer ikkje til same sorterar"},
        {"an empty sorter name", QStringLiteral("select rediger.sorterar_namn(%1, '  ')").arg(sorter), "Namnet kan ikkje vere tomt"},
        {"an empty new sorter", QStringLiteral("select rediger.sorterar_ny(1, null)"), "Namnet kan ikkje vere tomt"},
        {"an empty column name",
         QStringLiteral("select rediger.sorterar_kolonne_namn(%1, '')").arg(columnId(sorter, QStringLiteral("Merknad"))),
         "Namnet kan ikkje vere tomt"},
        {"an empty copy name", QStringLiteral("select rediger.sorterar_kopier_til_ny('', %1, '{}')").arg(sorter),
         "Namnet kan ikkje vere tomt"},
        {"a fixed column deleted", QStringLiteral("select rediger.sorterar_slett_kolonne(0)"), "Finn ikkje sorterarkolonnen 0"},
        {"a fixed column renamed", QStringLiteral("select rediger.sorterar_kolonne_namn(0, 'x')"), "Finn ikkje sorterarkolonnen 0"},
        {"a missing sorter", QStringLiteral("select rediger.sorterar_ny_kolonne(0)"), "Finn ikkje sorteraren 0"},
        {"a key that is no number",
         QStringLiteral("insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                        "values (nextval('seq_sorterar_data_ref_id'), %1, 1000, 'tre')")
             .arg(sorter),
         "sorterar_data_ref_objekt_heiltal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(errorOf(c.sql).indexOf(QString::fromUtf8(c.error)), -1) << errorOf(c.sql).toStdString();
    }
}

// The meta-dictionary articles linked to the sorter's article come in once; the article
// itself never.
TEST_F(BrimlexSorterarDb, FillingFromTheMetaDictionarySkipsPresentObjectsAndTheOwnArticle) {
    const QString sorter = newSorter({});
    value(QStringLiteral("select rediger.sorterar_fyll_data(%1)").arg(sorter));
    const QString filled = value(QStringLiteral("select string_agg(ref_tabell_id || '/' || ref_objekt || '/' || ref_tittel, ',' "
                                                "order by ref_id) from v_sorterar_data where sorterar_id = %1")
                                     .arg(sorter));
    EXPECT_EQ(filled, QStringLiteral("1100/1/bok"));
    value(QStringLiteral("select rediger.sorterar_fyll_data(%1)").arg(sorter));
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_sorterar_data where sorterar_id = %1").arg(sorter)),
              QStringLiteral("1"));
}

// "bokstav" belongs to another editor: every routine and every write through the views
// on its sorter "Døme" is refused, and so is a move of a sorter onto it.
TEST_F(BrimlexSorterarDb, EveryWriteOnAnArticleTheUserMayNotChangeIsRefused) {
    const QString own = newSorter({QStringLiteral("Merknad")});
    const QString ownRow = addRow(own, 2, {});
    const QStringList statements = {
        QStringLiteral("select rediger.sorterar_ny(3, 'x')"),
        QStringLiteral("select rediger.sorterar_fyll_data(3)"),
        QStringLiteral("select rediger.sorterar_namn(3, 'x')"),
        QStringLiteral("select rediger.sorterar_flytt_til_artikkel(3, 1)"),
        QStringLiteral("select rediger.sorterar_flytt_til_artikkel(%1, 3)").arg(own),
        QStringLiteral("select rediger.sorterar_slett(3)"),
        QStringLiteral("select rediger.sorterar_ny_kolonne(3)"),
        QStringLiteral("select rediger.sorterar_slett_kolonne(4)"),
        QStringLiteral("select rediger.sorterar_kolonne_namn(4, 'x')"),
        QStringLiteral("select rediger.sorterar_kolonne_posisjon(4, 1)"),
        QStringLiteral("select rediger.sorterar_kopier_til_ny('x', 3, '{}')"),
        QStringLiteral("select rediger.sorterar_slett_rader(3, '{}')"),
        QStringLiteral("insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                       "values (nextval('seq_sorterar_data_ref_id'), 3, 1000, 1)"),
        QStringLiteral("update v_sorterar_data set sorterar_id = 3 where ref_id = %1").arg(ownRow),
        QStringLiteral("insert into v_sorterar_tekst (kolonne_id, ref_id, tekst) values (4, %1, 'x')").arg(ownRow),
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NE(errorOf(sql).indexOf(QString::fromUtf8(kRefused)), -1) << errorOf(sql).toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_sorterar where artikkel_id = 3")), QStringLiteral("1"));
}

} // namespace
