// Every program the project builds carries a version record: this test program too.
#include "platform/VersionRecordReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(VersionRecordReader, TestProgramCarriesItsOwnRecord) {
    const QString self = QCoreApplication::applicationFilePath();
    const auto record = platform::readVersionRecord(self);
    ASSERT_TRUE(record.has_value()) << self.toStdString();
    // In key order: ProductName first, then ..., InternalName, OriginalFileName last.
    EXPECT_EQ(record->values.first(), "Zylvard");
    EXPECT_EQ(record->values.at(7), "platform_tests");
    EXPECT_EQ(record->values.at(8), QFileInfo(self).fileName());
}

} // namespace
