/*
 * Keeps object ids as one text line per table and carries the lines over the clipboard in a block
 * that starts with its own length. Adding and looking up work directly on the text in lines_;
 * ToBlock and FromBlock translate between that text and the bytes, and the save and load methods
 * pass those to Qt. Apart from the sets, ZylClipboardTableIds keeps one process-wide list of table
 * ids, refreshed by the clipboard's change signal.
 */
#include "schema/Zyl_ClipBrd.h"

#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "platform/Exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

namespace {

constexpr char kSeparator = '#';
constexpr int kCountSize = 4;
const QString kLineEnd = QStringLiteral("\r\n");

// A trailing "#" gives no empty last piece, so "12#7#" is the table 12 and the id 7.
void splitLine(const QString& line, TStringList& pieces) {
    SplitIntoStrings(pieces, line, TCharSet(kSeparator));
}

} // namespace

QString ZylTableObjectsClipboardFormat() {
    return QStringLiteral("ZylTableObjectsClipboardObject");
}

void TZylTableObjectsClipboardObject::AddObject(int tableId, const QString& objectId) {
    const bool clean = !objectId.contains(QLatin1Char(kSeparator)) && !objectId.contains(QLatin1Char('\r'))
                       && !objectId.contains(QLatin1Char('\n'));
    ZYL_ASSERT_MSG(clean, QStringLiteral("Objekt-id med '#' eller linjeskift: %1").arg(objectId));
    // Adding 100 and then 101 to table 12 gives "12#", "12#100#" and "12#100#101#". Each id brings
    // its own closing separator, so the next can simply be appended. An id added twice is stored
    // twice.
    int index = IndexOfTable(tableId);
    if (index < 0) {
        lines_.append(QString::number(tableId) + QLatin1Char(kSeparator));
        index = int(lines_.size()) - 1;
    }
    lines_[index] += objectId + QLatin1Char(kSeparator);
}

void TZylTableObjectsClipboardObject::AddObjects(int tableId, const TStringList& objectIds) {
    for (int i = 0; i < objectIds.count(); ++i)
        AddObject(tableId, objectIds[i]);
}

void TZylTableObjectsClipboardObject::GetObjectIds(int tableId, TStringList& objectIds) const {
    objectIds.clear();
    const int index = IndexOfTable(tableId);
    if (index < 0) return;
    TStringList pieces;
    splitLine(lines_[index], pieces);
    // Piece 0 is the table id, so the object ids start at 1.
    for (int i = 1; i < pieces.count(); ++i)
        objectIds.add(pieces[i]);
}

int TZylTableObjectsClipboardObject::GetTableId(int index) const {
    ZYL_ASSERT(index >= 0 && index < TableCount());
    TStringList pieces;
    splitLine(lines_[index], pieces);
    return pieces.isEmpty() ? -1 : ZylStrToInt(pieces[0]);
}

int TZylTableObjectsClipboardObject::IndexOfTable(int tableId) const {
    const QString wanted = QString::number(tableId);
    // Compares text, not numbers, so a damaged line is passed over without a conversion error. A
    // line starting "012#" is not found as table 12.
    for (int i = 0; i < TableCount(); ++i)
        if (lines_[i].section(QLatin1Char(kSeparator), 0, 0) == wanted)
            return i;
    return -1;
}

QByteArray TZylTableObjectsClipboardObject::ToBlock() const {
    // Reserves the four count bytes, which can be filled in only when the full size is known. The
    // line "12#7#" takes 5 bytes and its CR LF 2, so the count is 4 + 5 + 2 = 11.
    QByteArray block(kCountSize, '\0');
    for (const QString& line : lines_)
        block += (line + kLineEnd).toUtf8();
    qToLittleEndian<qint32>(qint32(block.size()), block.data());
    return block;
}

void TZylTableObjectsClipboardObject::FromBlock(const QByteArray& block) {
    lines_.clear();
    if (block.size() <= kCountSize) return;
    const qint32 count = qFromLittleEndian<qint32>(block.constData());
    // A count beyond the block would read bytes that were never written.
    if (count <= kCountSize || count > block.size()) return;
    // For a count of 11 this decodes 7 bytes, "12#7#" with its CR LF, and the split gives "12#7#"
    // and an empty piece. That last piece comes from the closing line end and is dropped, or it
    // would count as a table.
    QStringList lines = QString::fromUtf8(block.mid(kCountSize, count - kCountSize)).split(kLineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines_ = lines;
}

void TZylTableObjectsClipboardObject::SaveToMimeData(QMimeData& data) const {
    data.setData(ZylTableObjectsClipboardFormat(), ToBlock());
}

void TZylTableObjectsClipboardObject::SaveToClipboard() const {
    auto* data = new QMimeData;
    SaveToMimeData(*data);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TZylTableObjectsClipboardObject::LoadFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    FromBlock(data ? data->data(ZylTableObjectsClipboardFormat()) : QByteArray());
}

bool TZylTableObjectsClipboardObject::HasFormat() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(ZylTableObjectsClipboardFormat());
}

namespace {

QList<int> readClipboardTableIds() {
    TZylTableObjectsClipboardObject set;
    set.LoadFromClipboard();
    QList<int> ids;
    for (int line = 0; line < set.TableCount(); ++line) {
        // Caught line by line, so the tables after a damaged line are still read.
        try {
            const int id = set.GetTableId(line);
            if (id >= 0)
                ids.append(id);
        } catch (const platform::EConvertError&) {
            // A damaged line names no table.
        }
    }
    return ids;
}

} // namespace

QList<int> ZylClipboardTableIds() {
    static QList<int> ids;
    static bool following = false;
    // The first call connects and reads once; later calls return the kept list. The clipboard is
    // also the connection's context object, so the connection ends with it.
    if (!following) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { ids = readClipboardTableIds(); });
        ids = readClipboardTableIds();
        following = true;
    }
    return ids;
}
