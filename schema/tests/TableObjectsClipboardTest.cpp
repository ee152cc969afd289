// Object references copied between windows: lines grouped by table, kept in adding
// order through the clipboard, and clipboard blocks read only as far as they declare.
#include "foundation/L1StringList.h"
#include "platform/Exception.h"
#include "schema/Zyl_ClipBrd.h"
#include "tests/support/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

TStringList stringList(const QStringList& texts) {
    TStringList list;
    for (const QString& text : texts) list.add(text);
    return list;
}

// The list starts with a stale entry to prove that GetObjectIds replaces the contents, also for a
// table that is not in the set, where the result must be empty.
QStringList idsOf(const TZylTableObjectsClipboardObject& set, int tableId) {
    TStringList ids = stringList({QStringLiteral("stale")});
    set.GetObjectIds(tableId, ids);
    return ids.toStringList();
}

// The clipboard takes ownership of the QMimeData, so it must not be deleted here.
void putBlockOnClipboard(const QByteArray& block) {
    auto* data = new QMimeData;
    data->setData(ZylTableObjectsClipboardFormat(), block);
    QGuiApplication::clipboard()->setMimeData(data);
}

// A block starts with a little-endian 32-bit count that includes its own four bytes. The count is
// passed separately from the body so that tests can make the two disagree.
QByteArray blockWithCount(qint32 count, const QByteArray& body) {
    QByteArray block(4, '\0');
    qToLittleEndian<qint32>(count, block.data());
    return block + body;
}

TEST(TableObjectsClipboard, GroupsIdsByTableInOrderOfAdding) {
    TZylTableObjectsClipboardObject set;
    set.AddObject(12, QStringLiteral("7"));
    set.AddObjects(3, stringList({QStringLiteral("5")}));
    set.AddObject(12, QStringLiteral("8"));
    set.AddObject(12, QStringLiteral("7"));
    set.AddObject(120, QStringLiteral("ÆØÅ-1"));

    // A line is the table id followed by its object ids, each closed by "#". The later additions
    // to table 12 join its first line and the repeated 7 is kept.
    EXPECT_EQ(set.Lines(), QStringList({"12#7#8#7#", "3#5#", "120#ÆØÅ-1#"}));
    EXPECT_EQ(set.TableCount(), 3);
    const struct { int table; int index; QStringList ids; } cases[] = {
        {12, 0, {"7", "8", "7"}},
        {3, 1, {"5"}},
        {120, 2, {"ÆØÅ-1"}},
        {1, -1, {}},   // a prefix of 12 and 120 is not their table
        {99, -1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set.IndexOfTable(c.table), c.index) << c.table;
        EXPECT_EQ(idsOf(set, c.table), c.ids) << c.table;
        // Index -1 stands for an unknown table and is no valid argument to GetTableId.
        if (c.index >= 0) {
            EXPECT_EQ(set.GetTableId(c.index), c.table) << c.table;
        }
    }
}

// "#" ends an id and a line break ends a table's line, so "1#2" would come back as the two ids 1
// and 2. The exception must also leave no line for table 12 behind.
TEST(TableObjectsClipboard, RefusesIdsThatWouldSplitIntoOthers) {
    for (const char* id : {"1#2", "1\r\n2#", "3\n"}) {
        TZylTableObjectsClipboardObject set;
        EXPECT_THROW(set.AddObject(12, QString::fromUtf8(id)), platform::Exception) << id;
        EXPECT_EQ(set.TableCount(), 0) << id;
    }
}

TEST(TableObjectsClipboard, SaveAndLoadKeepLinesOrderAndDuplicates) {
    TZylTableObjectsClipboardObject saved;
    saved.AddObjects(12, stringList({"100", "101", "100"}));
    saved.AddObject(3, QStringLiteral("rad æøå"));
    saved.SaveToClipboard();
    EXPECT_TRUE(TZylTableObjectsClipboardObject::HasFormat());

    TZylTableObjectsClipboardObject loaded;
    // This entry must be gone after loading, which replaces the contents and does not add to them.
    loaded.AddObject(44, QStringLiteral("replaced"));
    loaded.LoadFromClipboard();
    EXPECT_EQ(loaded.Lines(), saved.Lines());
    EXPECT_EQ(idsOf(loaded, 12), QStringList({"100", "101", "100"}));

    // Setting text replaces everything on the clipboard, even if the text looks like a line of the
    // format. Loading without the format present empties the set.
    QGuiApplication::clipboard()->setText(QStringLiteral("12#1#"));
    EXPECT_FALSE(TZylTableObjectsClipboardObject::HasFormat());
    loaded.LoadFromClipboard();
    EXPECT_EQ(loaded.TableCount(), 0);
}

TEST(TableObjectsClipboard, SavesTheExactBlockBesideOtherFormatsOfTheData) {
    TZylTableObjectsClipboardObject set;
    set.AddObjects(12, stringList({"7", "8"}));
    set.AddObject(3, QStringLiteral("5"));
    // The count is 19, hex 13: 4 bytes for itself, 9 for the first line and 6 for the second, line
    // breaks included. The length is given because the literal contains zero bytes, and the
    // literal is split so that the digits 12 are not read as part of the hex escape.
    const QByteArray expected("\x13\x00\x00\x00" "12#7#8#\r\n3#5#\r\n", 19);

    QMimeData data;
    data.setText(QStringLiteral("7\n8"));
    // Saving adds the format to the data it is given, so text set earlier by the caller must
    // survive.
    set.SaveToMimeData(data);
    EXPECT_EQ(data.data(QStringLiteral("ZylTableObjectsClipboardObject")), expected);
    EXPECT_EQ(data.text(), QStringLiteral("7\n8"));

    set.SaveToClipboard();
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(onClipboard, nullptr);
    EXPECT_EQ(onClipboard->data(ZylTableObjectsClipboardFormat()), expected);
}

TEST(TableObjectsClipboard, ReadsABlockOnlyAsFarAsItsCountDeclares) {
    const QByteArray body = "12#7#\r\n3#5#\r\n";
    // The body is 13 bytes, so its exact count is 17. In "rounded up" the line for table 99 lies
    // beyond byte 17 and must be ignored. A count that is negative, larger than the block or cut
    // short gives no lines at all, not a partial read.
    const struct { const char* name; QByteArray block; QStringList lines; } cases[] = {
        {"exact", blockWithCount(4 + body.size(), body), {"12#7#", "3#5#"}},
        {"rounded up", blockWithCount(4 + body.size(), body + "99#1#\r\n\0\0\0"), {"12#7#", "3#5#"}},
        {"last line without break", blockWithCount(4 + 5, "12#7#"), {"12#7#"}},
        {"count only", blockWithCount(4, {}), {}},
        {"too short", QByteArray("\x09\0\0", 3), {}},
        {"count beyond block", blockWithCount(4 + body.size() + 50, body), {}},
        {"negative count", blockWithCount(-1, body), {}},
    };
    for (const auto& c : cases) {
        putBlockOnClipboard(c.block);
        TZylTableObjectsClipboardObject set;
        // An old entry is put in first, so that a malformed block is seen to empty the set and not
        // merely to be skipped.
        set.AddObject(1, QStringLiteral("old"));
        set.LoadFromClipboard();
        EXPECT_EQ(set.Lines(), c.lines) << c.name;
    }
}

TEST(TableObjectsClipboard, TableIdOfLineIsItsFirstPiece) {
    // The lines are an empty one, one whose first piece is no number, and one with a table but no
    // ids. Loading accepts all three; the table id is only converted when it is asked for.
    putBlockOnClipboard(blockWithCount(4 + 14, "\r\nabc#1#\r\n12#\r\n"));
    TZylTableObjectsClipboardObject set;
    set.LoadFromClipboard();
    ASSERT_EQ(set.TableCount(), 3);
    // An empty line gives -1, while text that is not a number raises a conversion error.
    EXPECT_EQ(set.GetTableId(0), -1);
    EXPECT_THROW(set.GetTableId(1), platform::EConvertError);
    EXPECT_EQ(set.GetTableId(2), 12);
    EXPECT_EQ(idsOf(set, 12), QStringList());
}

} // namespace
