#pragma once
// A table of cases over views and triggers as the demo user sees them, each in a
// transaction rolled back: the suite's script makes what every case reads, a case's
// change runs after it, and the case's query gives one text.

#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace testsupport {

struct ViewCase {
    const char* name;
    const char* change;   // run after the suite's script; may be empty
    const char* query;    // one text
    const char* expected;
};

inline void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class DemoViewCases : public ::testing::TestWithParam<ViewCase> {
protected:
    void SetUp() override { demo = connectedSession(QStringLiteral("demo")); }
    void TearDown() override {
        if (demo)
            demo->rollback();
    }
    // Runs the script and the case's change, then compares the query's text.
    void check(const char* script) {
        const ViewCase& c = GetParam();
        demo->executeScript(QString::fromUtf8(script));
        if (*c.change)
            demo->executeScript(QString::fromUtf8(c.change));
        EXPECT_EQ(demo->execute(QString::fromUtf8(c.query)).text(0, 0), QString::fromUtf8(c.expected));
    }

    std::unique_ptr<platform::Session> demo;
};

} // namespace testsupport
