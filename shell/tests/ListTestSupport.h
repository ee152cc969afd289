#pragma once
// What the tests of lists and database directories share: a meta controller on a test
// session with the demo metadata of an application, wired as the main data module wires
// it, and reading what a second session sees.

#include "platform/Package.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "tests/support/MetaControllerOnSession.h"
#include "tests/support/TestSession.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace listtest {

using testsupport::MetaControllerOnSession;

// The first column of each row a session of its own reads, as text; that session's
// transaction ends with each call, so it sees what others committed.
class Observer {
public:
    explicit Observer(const QString& user = QStringLiteral("demo")) : session_(testsupport::connectedSession(user)) {}

    QStringList seen(const QString& sql) {
        platform::Query query;
        query.setSession(session_.get());
        query.setSql(sql);
        query.execute();
        QStringList values;
        for (; !query.eof(); query.next())
            values << query.fieldAsString(0);
        session_->rollback();
        return values;
    }

private:
    std::unique_ptr<platform::Session> session_;
};

} // namespace listtest
