#pragma once
// References to database objects copied between windows: object ids grouped by the
// metadata table they belong to. Only the ids travel; the receiver looks the objects
// up itself. One line per table: "12#100#101#" is table 12 with the ids 100 and 101.

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;
class TStringList;

// The clipboard format the sets travel under.
QString ZylTableObjectsClipboardFormat();

// The tables of the set on the clipboard, kept from the clipboard's change notices, so
// rules run on every idle pass never read the clipboard itself.
QList<int> ZylClipboardTableIds();

class TZylTableObjectsClipboardObject {
public:
    // Appends the id to the table's line, adding the line first when the table has
    // none. An id holding "#" or a line break would split into other ids or tables,
    // so it is refused as a broken assertion.
    void AddObject(int tableId, const QString& objectId);
    void AddObjects(int tableId, const TStringList& objectIds);
    // The ids of the table in stored order; the list is emptied first.
    void GetObjectIds(int tableId, TStringList& objectIds) const;
    // The table of a line; -1 when the line is blank, EConvertError when its first
    // piece is not a number.
    int GetTableId(int index) const;
    int IndexOfTable(int tableId) const;
    int TableCount() const { return int(lines_.size()); }
    // The lines as they are stored, for whoever shows or compares them.
    const QStringList& Lines() const { return lines_; }

    // Replaces the clipboard's content.
    void SaveToClipboard() const;
    // Writes the block into the given data under the set's format, beside whatever
    // else it holds, so one clipboard change can carry the set and a text of it.
    void SaveToMimeData(QMimeData& data) const;
    // Replaces the lines by the set on the clipboard; empty when it holds none or
    // its block is damaged.
    void LoadFromClipboard();
    static bool HasFormat();

private:
    // The clipboard block: a little-endian 32-bit count of the whole block, then the
    // lines in UTF-8, each followed by CR LF. Reading ignores what lies after the
    // count and gives no lines for a block whose count does not fit it.
    QByteArray ToBlock() const;
    void FromBlock(const QByteArray& block);

    QStringList lines_;
};
