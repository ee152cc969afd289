#pragma once
// Reads the map the program writes under ZYL_TEST_GEOMETRY (shell/Units/ZylGeometryMap.h)
// and waits, bounded, for what it should show.

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace e2e {

struct MapItem {
    QString kind;   // widget, menu, tab, cell, node
    QString owner;  // object name, menu title or view
    QString key;    // class, index or visible row
    QString column; // a cell's column caption
    QString text;
    QRect rect;
    bool flag = false; // enabled, current tab or current row
};

using MapItems = QList<MapItem>;

class GeometryMap {
public:
    explicit GeometryMap(QString path) : path_(std::move(path)) {}
    QString path() const { return path_; }

    MapItems read() const;
    // The first item the predicate takes, once the map shows one within the time.
    std::optional<MapItem> waitFor(const std::function<bool(const MapItem&)>& take, int timeoutMs) const;
    // Whether the whole map came to satisfy the condition within the time.
    bool waitUntil(const std::function<bool(const MapItems&)>& holds, int timeoutMs) const;

private:
    QString path_;
};

// Predicates for the usual lookups.
std::function<bool(const MapItem&)> isWidget(const QString& name);
std::function<bool(const MapItem&)> isMenuItem(const QString& text);
std::function<bool(const MapItem&)> isTab(const QString& text);
std::function<bool(const MapItem&)> isButton(const QString& text);
std::function<bool(const MapItem&)> isCell(const QString& kind, const QString& view, const QString& column,
                                           const QString& text);

// The cell of the same row and view as `inRow` in the column captioned `column`.
std::optional<MapItem> cellOfRow(const MapItems& items, const MapItem& inRow, const QString& column);

} // namespace e2e
