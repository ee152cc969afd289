// The chunked writer and its indenting form: content across chunk boundaries,
// trimming backwards over them, reuse after Reset, and files of exactly Size bytes.
#include "foundation/ZylWriter.h"

#include "foundation/L1CharSet.h"
#include "foundation/L1MemoryMappedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Bytes that tell their own position, so a chunk copied to the wrong place shows.
QByteArray pattern(qsizetype n, int seed = 0) {
    QByteArray b(n, Qt::Uninitialized);
    // Byte 0 is 'a' and byte 8192 is 'p' (8192 * 7 + 1 leaves 15 after division by 26), so the
    // same place in the next chunk holds another letter.
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char('a' + (i * 7 + seed + i / 8192) % 26);
    return b;
}

zyl::Ref<TzylWriter> newWriter() { return zyl::Ref<TzylWriter>(new TzylWriter); }

// Each sequence is checked against a plain concatenation of its writes. The sizes lie on and
// around the chunk size of 8192 bytes, where a write has to be split or a new chunk begun.
TEST(TzylWriter, WriteSequencesGiveSizeAndContent) {
    struct Case { const char* name; QList<QByteArray> writes; };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {"x"}},
        {"8192 then one more", {pattern(8192), "x"}},
        {"one write of 20000", {pattern(20000)}},
        {"exactly 8192, then x", {pattern(8192, 3), "", "x"}},
        {"small pieces over three chunks", {pattern(8000), pattern(300, 1), pattern(8100, 2), pattern(4000, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = newWriter();
        QByteArray expected;
        for (const QByteArray& w : c.writes) {
            writer->Write(w);
            expected += w;
        }
        EXPECT_EQ(writer->Size(), expected.size());
        EXPECT_EQ(writer->AsString(), expected);
        // Rounded up, but at least one: 0 and 8192 bytes take one chunk, 8193 take two and 20400
        // take three. A chunk that is exactly full brings no further one until another byte comes.
        EXPECT_EQ(writer->ChunkCount(), qMax<qsizetype>(1, (expected.size() + 8191) / 8192));
    }
}

// The contents put the end of the run on either side of a chunk boundary. With 100 letters and
// 9000 blanks, 908 of the blanks lie in the second chunk and the rest in the first, so trimming
// has to go on backwards into the earlier chunk.
TEST(TzylWriter, TrimRightLooksBackAcrossChunks) {
    struct Case { const char* name; QByteArray content; TCharSet set; qsizetype removed; };
    const QByteArray body = pattern(8191);
    const Case cases[] = {
        {"CR ends a chunk, LF starts the next", body + "\r\n", TCharSet("\r\n"), 2},
        {"run spans a whole chunk", pattern(100) + QByteArray(9000, ' '), TCharSet(' '), 9000},
        {"only blanks", QByteArray(8193, ' '), TCharSet(' '), 8193},
        {"nothing in the set", body + "x", TCharSet(' '), 0},
        {"stops at the first byte outside", body + " \t \t", TCharSet('\t'), 1},
        {"empty writer", "", TCharSet(' '), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = newWriter();
        writer->Write(c.content);
        EXPECT_EQ(writer->TrimRight(c.set), c.removed);
        EXPECT_EQ(writer->Size(), c.content.size() - c.removed);
        // Writing after the trim shows that the write position moved back along with the size,
        // also where the trim crossed into an earlier chunk.
        writer->Write("x");
        EXPECT_EQ(writer->AsString(), c.content.left(c.content.size() - c.removed) + "x");
    }
}

TEST(TzylWriter, ResetReusesChunksAndClearFreesThem) {
    auto writer = newWriter();
    writer->Write(pattern(30000));
    writer->Reset();
    EXPECT_EQ(writer->Size(), 0);
    // 30000 bytes need four chunks, as three hold only 24576. Reset empties them but keeps them.
    EXPECT_EQ(writer->ChunkCount(), 4);
    writer->Write(pattern(17000, 9));
    EXPECT_EQ(writer->AsString(), pattern(17000, 9));
    // 17000 bytes would need three chunks; the count stays at four because it includes kept chunks
    // not in use.
    EXPECT_EQ(writer->ChunkCount(), 4);

    writer->Clear();
    EXPECT_EQ(writer->Size(), 0);
    // One chunk is left after Clear, and the writer can be used again at once.
    EXPECT_EQ(writer->ChunkCount(), 1);
    writer->Write("y");
    EXPECT_EQ(writer->AsString(), "y");
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

TEST(TzylWriter, SaveToFileWritesExactlySizeBytes) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.xml");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the 20000 bytes saved over it, so a file not cut to size would show a tail
        // of 'z'.
        f.write(QByteArray(50000, 'z'));
    }
    struct Case { const char* name; QString path; QByteArray content; };
    const Case cases[] = {
        {"longer existing file replaced", existing, pattern(20000)},
        {"missing directories made", dir.filePath("a/b/c/new.xml"), "<Query/>"},
        {"exactly one chunk", dir.filePath("one.xml"), pattern(8192)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = newWriter();
        writer->Write(c.content);
        writer->SaveToFile(c.path);
        EXPECT_EQ(fileContent(c.path), c.content);
    }

    // With nothing written, saving touches no file: the directory is not made, and the existing
    // file keeps the 20000 bytes the first case put there.
    auto empty = newWriter();
    empty->SaveToFile(dir.filePath("empty/none.xml"));
    empty->SaveToFile(existing);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("empty")));
    EXPECT_EQ(fileContent(existing), pattern(20000));
}

TEST(TzylWriter, SaveToFileFailuresRaiseTheFileError) {
    QTemporaryDir dir;
    // A directory cannot be opened as a file, for root neither.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const QString path = dir.filePath("taken");
    auto writer = newWriter();
    writer->Write("x");
    try {
        writer->SaveToFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EMMFError& e) {
        EXPECT_EQ(e.message(), "Failed to open or create file " + path);
    }

    QFile shortFile(dir.filePath("short.bin"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("abc");
    // Closing flushes the three bytes, so the file has its final length before it is mapped.
    shortFile.close();
    try {
        // The file opens, but 10 bytes are asked of one that holds 3 and is opened for reading
        // only, so it is the mapping that fails, with its own message.
        TL1MemoryMappedFile mapped(shortFile.fileName(), true, 10, TL1MemoryMappedFile::TOpenMode::ReadOnly);
        ADD_FAILURE() << "no error";
    } catch (const EMMFError& e) {
        EXPECT_EQ(e.message(), "Failed to create file mapping");
    }
}

TEST(TzylWriterWithIndentHandling, IndentLevelsAndUnits) {
    zyl::Ref<TzylWriterWithIndentHandlingImp> writer(new TzylWriterWithIndentHandlingImp);
    // Outdent at level 0 stays there, so surplus calls do not have to be paid back by later Indent
    // calls.
    writer->Outdent();
    EXPECT_EQ(writer->IndentLevel(), 0);
    writer->WriteLine("a");
    writer->Indent();
    writer->Indent();
    // Two levels of the default unit give the six blanks before b, three for each level.
    writer->WriteLine("b");
    writer->SetIndentString("\t");
    writer->WriteIndented("c");
    writer->Outdent();
    // WriteIndented left the line open after c, yet d still gets its tab: the indent is written
    // for each call, not for each line.
    writer->WriteLine("d");
    writer->Outdent();
    writer->Outdent();
    writer->WriteLine("e");
    EXPECT_EQ(writer->AsString(), "a\r\n      b\r\n\t\tc\td\r\ne\r\n");

    writer->Indent();
    // Reset takes the level back to 0 along with the content but leaves the indent string, still a
    // tab, in place.
    writer->Reset();
    EXPECT_EQ(writer->Size(), 0);
    EXPECT_EQ(writer->IndentLevel(), 0);
    writer->WriteIndented("f");
    EXPECT_EQ(writer->AsString(), "f");
    EXPECT_EQ(writer->GetIndentString(), "\t");
}

TEST(TzylWriterWithIndentHandling, AnswersItsInterfaces) {
    zyl::Ref<TzylWriterWithIndentHandlingImp> imp(new TzylWriterWithIndentHandlingImp);
    auto indenting = zyl::queryInterface<IzylWriterWithIndentHandling>(imp);
    ASSERT_TRUE(indenting);
    indenting->WriteLine("x");
    EXPECT_EQ(zyl::queryInterface<IzylWriter>(indenting)->AsString(), "x\r\n");
    // The plain writer does not offer the indenting interface, so the query gives an empty
    // reference.
    EXPECT_FALSE(zyl::queryInterface<IzylWriterWithIndentHandling>(newWriter()));
}

} // namespace
