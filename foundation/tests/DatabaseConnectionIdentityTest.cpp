// Every interface a database connection answers is a view of one set of services:
// whichever identity a caller asked for, it reaches the same services and session.
#include "foundation/L1DBBasis.h"
#include "platform/Session.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

struct Answer {
    IZylDBServices* services = nullptr;   // the identity seen as services
    int backendPid = -1;                  // asked of the server through the identity
};

template <class Identity>
Answer askThrough(zyl::IUnknown* connection)
{
    const zyl::Ref<Identity> identity = zyl::queryInterface<Identity>(connection);
    if (!identity)
        return {};
    return {identity.get(), identity->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1)};
}

struct IdentityCase {
    const char* name;
    Answer (*ask)(zyl::IUnknown*);
};

TEST(DatabaseConnectionIdentity, EveryIdentityServesThroughTheOneSetOfServices)
{
    const IdentityCase cases[] = {
        {"IZylDBServices", &askThrough<IZylDBServices>},
        {"IZylOracleDBServices", &askThrough<IZylOracleDBServices>},
        {"IZylOracleDOADBServices", &askThrough<IZylOracleDOADBServices>},
        {"IZYLDatabaseConnection", &askThrough<IZYLDatabaseConnection>},
        {"IZYLDatabaseConnection2", &askThrough<IZYLDatabaseConnection2>},
    };
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession();
    TZYLDatabaseConnection* object = new TZYLDatabaseConnection(session.get(), false);
    const zyl::Ref<IZylDBServices> services(object);
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = c.ask(services.get());
        EXPECT_EQ(answer.services, services.get());
        EXPECT_EQ(answer.backendPid, session->backendPid());
        // The identity's reference was the object's own count, and it has gone again.
        EXPECT_EQ(object->refCount(), 1);
    }
}

} // namespace
