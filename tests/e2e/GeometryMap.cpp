/*
 * Turns the tab-separated geometry map into MapItems and polls it until a lookup succeeds. Nothing
 * is cached: each look by waitFor or waitUntil calls read() again, so it sees what the file holds
 * at that moment. The predicate builders serve waitFor, while cellOfRow searches a list the caller
 * has already read.
 */
#include "tests/e2e/GeometryMap.h"

#include "tests/e2e/Polling.h"

#include <QFile>

namespace e2e {

MapItems GeometryMap::read() const {
    MapItems items;
    QFile file(path_);
    // A file that cannot be opened reads as an empty map, so waitFor keeps polling until it
    // appears; a waitUntil condition that accepts an empty list holds at once.
    if (!file.open(QIODevice::ReadOnly))
        return items;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Five strings, four rectangle numbers and the flag make ten fields. The empty piece after
        // a final newline splits into one field and is skipped, as is a line cut off before its
        // ninth tab.
        if (f.size() != 10)
            continue;
        items << MapItem{f[0], f[1], f[2], f[3], f[4], QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt()),
                         f[9] == QLatin1String("1")};
    }
    return items;
}

std::optional<MapItem> GeometryMap::waitFor(const std::function<bool(const MapItem&)>& take, int timeoutMs) const {
    std::optional<MapItem> found;
    pollUntil(timeoutMs, [&] {
        for (const MapItem& item : read())
            if (take(item)) {
                found = item;
                return true;
            }
        return false;
    });
    return found;
}

bool GeometryMap::waitUntil(const std::function<bool(const MapItems&)>& holds, int timeoutMs) const {
    return pollUntil(timeoutMs, [&] { return holds(read()); });
}

std::function<bool(const MapItem&)> isWidget(const QString& name) {
    // The name is captured by value because the predicate outlives this call.
    return [name](const MapItem& item) { return item.kind == QLatin1String("widget") && item.owner == name; };
}

std::function<bool(const MapItem&)> isMenuItem(const QString& text) {
    return [text](const MapItem& item) { return item.kind == QLatin1String("menu") && item.text == text && item.flag; };
}

std::function<bool(const MapItem&)> isTab(const QString& text) {
    return [text](const MapItem& item) { return item.kind == QLatin1String("tab") && item.text == text; };
}

std::function<bool(const MapItem&)> isButton(const QString& text) {
    return [text](const MapItem& item) {
        return item.kind == QLatin1String("widget") && item.key.endsWith(QLatin1String("Button")) && item.text == text &&
               item.flag;
    };
}

std::function<bool(const MapItem&)> isCell(const QString& kind, const QString& view, const QString& column,
                                           const QString& text) {
    return [=](const MapItem& item) {
        // A null column matches every column; an empty but non-null one matches only cells with an
        // empty caption.
        return item.kind == kind && item.owner == view && (column.isNull() || item.column == column) && item.text == text;
    };
}

std::optional<MapItem> cellOfRow(const MapItems& items, const MapItem& inRow, const QString& column) {
    for (const MapItem& item : items)
        if (item.kind == inRow.kind && item.owner == inRow.owner && item.key == inRow.key && item.column == column)
            return item;
    return std::nullopt;
}

} // namespace e2e
