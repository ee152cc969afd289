// Object and collection variables of PL/pgSQL blocks: a composite value travels as a map
// of its attributes, an array as a list of texts, both ways and unchanged; an unknown
// type or attribute is refused by name.
#include "AccessTestSession.h"

#include "platform/Exception.h"
#include "platform/Query.h"

#include <gtest/gtest.h>

using namespace platform;
using accesstest::connectedSession;

namespace {

// Gives each test its own session with two types in pg_temp, a schema private to that session, so
// tests running side by side do not meet in it.
class BlockObjectVariables : public ::testing::Test {
protected:
    void SetUp() override {
        session = connectedSession();
        session->execute(QStringLiteral("create type pg_temp.blk_writer as (resultatbuffer text, merknad text)"));
        // A domain over text[] lets the tests declare collections by a type name of their own.
        session->execute(QStringLiteral("create domain pg_temp.blk_ids as text[]"));
        query.setSession(session.get());
    }
    void TearDown() override {
        // The session is still null if connecting threw in SetUp.
        if (session) session->rollback();
    }

    // Declared before query, so it is destroyed after the query that was given a plain pointer to
    // it.
    std::unique_ptr<Session> session;
    Query query;
};

TEST_F(BlockObjectVariables, ObjectsAndCollectionsTravelBothWaysUnchanged) {
    // The note reports what arrived: Inn never carries merknad, so it reads `<null>`, followed by
    // the number of ids. An empty list gives `<null>/0`, while a list that arrived as null would
    // give `<null>/-1`.
    query.setSql(QStringLiteral(
        "begin\n"
        "  :Ut.resultatbuffer := :Inn.resultatbuffer;\n"
        "  :Ut.merknad := coalesce(:Inn.merknad, '<null>') || '/' || coalesce(cardinality(:Liste::text[]), -1);\n"
        "  :Kopi := :Liste;\n"
        "end;"));
    query.declareVariable(QStringLiteral("Inn"), otObject, QStringLiteral("pg_temp.blk_writer"));
    query.declareVariable(QStringLiteral("Ut"), otObject, QStringLiteral("pg_temp.blk_writer"));
    query.declareVariable(QStringLiteral("Liste"), otCollection, QStringLiteral("pg_temp.blk_ids"));
    query.declareVariable(QStringLiteral("Kopi"), otCollection, QStringLiteral("pg_temp.blk_ids"));

    QStringList manyIds;
    for (int i = 0; i < 100000; ++i) manyIds.append(QString::number(i));
    const struct { const char* name; QString text; QStringList ids; } cases[] = {
        {"empty text stays empty", QString(), {}},
        {"quote and backslash", QStringLiteral("Åse's \\\\ \"sitat\""), {QStringLiteral("1")}},
        {"line break and æøå", QStringLiteral("linje 1\nlinje 2 æøå ÆØÅ"), {QStringLiteral("a'b"), QString()}},
        {"5 MB", QString(5 * 1024 * 1024, u'x'), {QStringLiteral("7")}},
        {"100k ids", QStringLiteral("mange"), manyIds},
    };
    for (const auto& c : cases) {
        // A null QString is turned into an empty one here, so the first case sends an empty text
        // and not a null.
        query.setVariable(QStringLiteral("Inn"),
                          QVariantMap{{QStringLiteral("ResultatBuffer"), c.text.isNull() ? QStringLiteral("") : c.text}});
        // The old value must be overwritten by the block. QVariantMap keys are case-sensitive, so
        // the lookup below also checks that the result keeps the spelling ResultatBuffer, though
        // the type says resultatbuffer.
        query.setVariable(QStringLiteral("Ut"), QVariantMap{{QStringLiteral("ResultatBuffer"), QStringLiteral("gammal")}});
        query.setVariable(QStringLiteral("Liste"), c.ids);
        query.execute();
        const QVariantMap out = query.getVariable(QStringLiteral("Ut")).toMap();
        ASSERT_TRUE(out.contains(QStringLiteral("ResultatBuffer"))) << c.name;
        const QVariant buffer = out.value(QStringLiteral("ResultatBuffer"));
        // Checked apart from the text, since toString() of a null would also compare equal to an
        // empty string.
        EXPECT_FALSE(buffer.isNull()) << c.name;
        EXPECT_EQ(buffer.toString(), c.text.isNull() ? QStringLiteral("") : c.text) << c.name;
        EXPECT_EQ(out.value(QStringLiteral("merknad")).toString(), QStringLiteral("<null>/%1").arg(c.ids.size())) << c.name;
        // QString treats null and empty as equal, so this does not tell which of them the empty
        // element came back as.
        EXPECT_EQ(query.getVariable(QStringLiteral("Kopi")).toStringList(), c.ids) << c.name;
    }
}

TEST_F(BlockObjectVariables, UnknownTypeAndAttributeNameThemselves) {
    query.setSql(QStringLiteral("begin :o.merknad := 'x'; end;"));
    const struct { const char* name; QString type; QVariantMap value; QString error; } cases[] = {
        {"unknown type", QStringLiteral("pg_temp.finst_ikkje"), {}, QStringLiteral("pg_temp.finst_ikkje")},
        {"unknown attribute", QStringLiteral("pg_temp.blk_writer"), {{QStringLiteral("Ukjent"), 1}},
         QStringLiteral("Ukjent")},
    };
    for (const auto& c : cases) {
        // The same variable is declared anew with each case's type.
        query.declareVariable(QStringLiteral("o"), otObject, c.type);
        query.setVariable(QStringLiteral("o"), c.value);
        try {
            // Only execute() stands inside the try: the refusal is expected here, and an exception
            // from declaring or setting the variable would fail the test.
            query.execute();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception& e) {
            // The message must hold the name as the caller spelled it, such as Ukjent with its
            // capital.
            EXPECT_TRUE(e.message().contains(c.error)) << c.name << ": " << e.message().toStdString();
        }
    }
}

} // namespace
