#pragma once
// What the metadata tests share: sessions on the demo database, metadata built for an
// application, meta controllers wired as the main data module wires them, and the
// texts of raised errors.

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Package.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaData.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QObject>

#include <functional>
#include <memory>

namespace metatest {

inline QString messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

// The full text of the internal error with that message and place.
inline QString internalError(const QString& message, const QString& place = {})
{
    return messageOf([&] { ZylInternalError(message, place); });
}

inline zyl::Ref<IZYLMetaData> buildMetaData(platform::Session* session, int applicationId)
{
    zyl::Ref<IZYLMetaData> metaData(new TZYLMetaData);
    metaData->BuildFromDatabaseConnection(
        zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(session, false)), applicationId);
    return metaData;
}

inline QStringList tableNames(IZYLMetaData* metaData)
{
    QStringList names;
    for (int i = 0; i < metaData->GetTableCount(); ++i)
        names << metaData->GetTable(i)->Name();
    return names;
}

// A session of its own for each test; its work is rolled back when the session goes.
// Metadata and process-wide references are let go before the session.
class SessionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        metaData.reset();
        ZylSetCurrentMetaData({});
        ZylSetGraphicSymbolProvider({});
        session.reset();
    }

    platform::Session* logOn(const QString& user = QStringLiteral("demo"))
    {
        session = testsupport::connectedSession(user);
        return session.get();
    }

    // Plants fixture rows; dangling references are allowed until the rollback.
    void plant(const QString& sql)
    {
        session->execute(QStringLiteral("set constraints all deferred"));
        session->executeScript(sql);
    }

    IZYLMetaData* build(int applicationId)
    {
        metaData = buildMetaData(session.get(), applicationId);
        return metaData.get();
    }

    TZylMetaData_Table* table(int id)
    {
        TZylMetaData_Table* found = metaData->FindTableByID(id);
        EXPECT_TRUE(found) << "table " << id;
        return found;
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZYLMetaData> metaData;
};

// A meta controller with its GUI controller and operations package over the test's
// session, as the main data module sets them up.
class ControllerTest : public SessionTest {
protected:
    void TearDown() override
    {
        if (metaController)
            metaController->ReleaseMetaData();
        owner.reset();
        ZylSetBrowseImplementation({});
        SessionTest::TearDown();
    }

    void makeControllers(int applicationId, const QString& user = QStringLiteral("demo"))
    {
        if (!session)
            logOn(user);
        owner = std::make_unique<QObject>();
        package = new platform::Package(owner.get());
        package->setSession(session.get());
        metaController = new TZYL_DOAMetaController(owner.get());
        guiController = new TZYLStandardGUIController(owner.get());
        metaController->SetApplicationID(applicationId);
        metaController->SetSession(session.get());
        metaController->SetGenericOperationsPackage(package);
        metaController->SetGUIController(guiController);
        guiController->SetMetaController(metaController);
    }

    std::unique_ptr<QObject> owner;
    platform::Package* package = nullptr;
    TZYL_DOAMetaController* metaController = nullptr;
    TZYLStandardGUIController* guiController = nullptr;
};

} // namespace metatest
