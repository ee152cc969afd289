/*
 * Builds the query fixture's metadata on first demand and gives the tests raw pointers into it,
 * along with helpers that run SQL, walk node trees and check exceptions. metaData() and services()
 * go through loaded(), and table(), column() and ids() go through those two, so whichever is
 * called first opens the session, builds the metadata and then starts the query system. Later
 * calls reuse the same Fixture until the GoogleTest environment deletes it and finalises the query
 * system.
 */
#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_TableNodes.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace querytest {

namespace {

constexpr int kFixtureApplication = 3;

struct Fixture {
    // Members are destroyed in reverse order, so the metadata reference goes before that of the
    // connection it was built from.
    zyl::Ref<IZYLDatabaseConnection> connection;
    zyl::Ref<IZYLMetaData> metaData;
};

Fixture*& fixture()
{
    static Fixture* instance = nullptr;
    return instance;
}

// Loads lazily, so that listing the tests needs no database; frees the metadata and
// its session before the program ends.
class QuerySystemEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete fixture();
        fixture() = nullptr;
        ZylFinalizeQuerySystem();
    }
};

// Registered while statics are initialised, before the tests run; GoogleTest takes ownership of
// the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QuerySystemEnvironment);

Fixture& loaded()
{
    if (!fixture()) {
        auto* f = new Fixture;
        f->connection = zyl::Ref<IZYLDatabaseConnection>(
            new TZYLDatabaseConnection(testsupport::connectedSession().release(), true));
        f->metaData = zyl::Ref<IZYLMetaData>(new TZYLMetaData);
        f->metaData->BuildFromDatabaseConnection(f->connection, kFixtureApplication);
        // Stored only once the metadata is built: if a line above throws, fixture() stays null and
        // the next caller tries again.
        fixture() = f;
        ZylInitializeQuerySystem();
        ZylRegisterAdvancedStringSearch();
    }
    return *fixture();
}

} // namespace

IZYLMetaData* metaData()
{
    return loaded().metaData.get();
}

IZylDBServices* services()
{
    return loaded().connection.get();
}

TZylMetaData_Table* table(const QString& name)
{
    TZylMetaData_Table* found = metaData()->FindTableByName(name, QString());
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QStringList column(const QString& sql)
{
    const std::unique_ptr<platform::DataSet> rows = services()->OpenDataSet(sql);
    QStringList values;
    for (; !rows->eof(); rows->next())
        values << (rows->field(0)->isNull() ? QStringLiteral("<null>") : rows->field(0)->asString());
    return values;
}

// Goes through column(), so a NULL arrives as "<null>" and toInt() turns it into 0.
QList<int> ids(const QString& sql)
{
    QList<int> result;
    for (const QString& value : column(sql))
        result << value.toInt();
    return result;
}

ExpandedTree::ExpandedTree(const QString& tableName, int depth) : root_(new TZylTableNode(table(tableName)))
{
    const zyl::Ref<IZylTableNodes> all(new TZylTableNodes);
    root_->ExpandInto(all.get(), depth);
}

ExpandedTree::~ExpandedTree()
{
    root_->Clear();
}

// Lists the tree anew on each call and searches it by number; an unknown number fails the test and
// returns an empty reference.
zyl::Ref<IZylTableNode> ExpandedTree::node(int nodeId) const
{
    const zyl::Ref<IZylTableNodes> all(new TZylTableNodes);
    all->AddTree(root_);
    for (int i = 0; i < all->GetCount(); ++i)
        if (all->GetItem(i)->GetNodeID() == nodeId)
            return all->GetItem(i);
    ADD_FAILURE() << "no node " << nodeId;
    return {};
}

// Handlers are tried in order, so an EConvertError counts as "convert" before the general handler
// sees it. If nothing is raised the text stays empty, and then only an empty message and an empty
// place can pass.
void expectRaised(const std::function<void()>& action, const char* kind, const char* message,
                  const char* place)
{
    QString raisedKind = QStringLiteral("none");
    QString text;
    try {
        action();
    } catch (const EConvertError& e) {
        raisedKind = QStringLiteral("convert");
        text = e.message();
    } catch (const Exception& e) {
        raisedKind = e.message().startsWith(QStringLiteral("Intern feil: ")) ? QStringLiteral("internal")
                                                                            : QStringLiteral("plain");
        text = e.message();
    }
    EXPECT_EQ(raisedKind, QString::fromUtf8(kind)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(message))) << text.toStdString();
    const QString placeLine = QStringLiteral("Problemet oppstod i: ");
    if (*place)
        EXPECT_TRUE(text.contains(placeLine + QString::fromUtf8(place))) << text.toStdString();
    else
        EXPECT_FALSE(text.contains(placeLine)) << text.toStdString();
}

} // namespace querytest
