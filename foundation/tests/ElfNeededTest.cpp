// The needed libraries of an ELF file, read without loading it.
#include "foundation/ZylElfNeeded.h"
#include "foundation/ZylFileVersion.h"
#include "tests/support/ElfFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Path of the loaded module that contains the given address, as the dynamic loader reports it. If
// the lookup fails the expectation fails and the zeroed info gives an empty path.
QString fileOf(const void* symbol) {
    Dl_info info{};
    EXPECT_NE(dladdr(symbol, &info), 0);
    return QString::fromLocal8Bit(info.dli_fname);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ElfNeeded, NamesTheNeededLibrariesInFileOrderAndNothingForAnythingElse) {
    // A real layer library of the program: it needs the layer below it.
    const QString foundation = fileOf(reinterpret_cast<const void*>(&GetFileVersionNumber));
    const QStringList layerNeeds = ZylNeededLibraries(foundation);
    // Only membership is checked, since a real library also needs others that vary with the
    // toolchain.
    EXPECT_TRUE(layerNeeds.contains(QStringLiteral("libzyl_platform.so"))) << layerNeeds.join(' ').toStdString();

    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList needed;
    };
    // Names keep their file order and their duplicates, and bytes appended after the ELF data
    // change nothing. Damaged input gives an empty list, neither an exception nor a partial
    // result: chopped(4) removes just the last four bytes, and the one name is no longer reported.
    const Case cases[] = {
        {"two names, in order", testsupport::elfNeeding({"libb.so", "liba.so.1"}), {"libb.so", "liba.so.1"}},
        {"a name twice", testsupport::elfNeeding({"libb.so", "libb.so"}), {"libb.so", "libb.so"}},
        {"no needs", testsupport::elfNeeding({}), {}},
        {"version record appended", testsupport::elfNeeding({"libb.so"}) + "zYlVeRsIoNrEcOrD...", {"libb.so"}},
        {"cut short in the dynamic section", testsupport::elfNeeding({"libb.so"}).left(200), {}},
        {"cut short in the string table", testsupport::elfNeeding({"libverylongname.so"}).chopped(4), {}},
        {"a real library cut short", bytesOf(foundation).left(4096), {}},
        {"no ELF file", QByteArray("#!/bin/sh\nexit 0\n"), {}},
        {"empty", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("module.so"));
        QFile file(path);
        // Every case reuses one path, so Truncate matters: without it the 17-byte script would be
        // followed by the rest of the 4096 bytes written before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the bytes to disk before they are read back by name.
        file.close();
        EXPECT_EQ(ZylNeededLibraries(path), c.needed);
    }
    // A file that does not exist also gives an empty list.
    EXPECT_EQ(ZylNeededLibraries(dir.filePath(QStringLiteral("missing.so"))), QStringList());
}

} // namespace
