// The server's Info texts as a user reads them: one per object type, application and
// platform, and a flag saying whether there is one.
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

QVariant scalar(platform::Session& session, const QString& sql) {
    platform::Query query;
    query.setSession(&session);
    query.setSql(sql);
    query.execute();
    return query.field(0);
}

TEST(ApplicationInfoServer, TextAndFlagPerObjectTypeApplicationAndPlatform) {
    const auto session = testsupport::connectedSession();
    const struct { int type; int application; int platform; bool has; } cases[] = {
        {101, 1, 1, true},
        {102, 1, 1, false},   // the word senses have none
        {101, 2, 1, false},
        {101, 1, 2, false},
    };
    for (const auto& c : cases) {
        const QString args = QStringLiteral("(%1, %2, %3)").arg(c.type).arg(c.application).arg(c.platform);
        EXPECT_EQ(scalar(*session, QStringLiteral("select zyl_application_info.has_info") + args).toInt(), c.has ? 1 : 0)
            << args.toStdString();
        const QVariant text = scalar(*session, QStringLiteral("select zyl_application_info.get_info") + args);
        EXPECT_EQ(!text.isNull(), c.has) << args.toStdString();
        if (c.has) {
            EXPECT_TRUE(text.toString().contains(QStringLiteral("<a href="))) << args.toStdString();
        }
    }
}

} // namespace
