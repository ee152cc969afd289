/*
 * Keeps each text and its object slot together in one line, so both move as one. New lines go
 * through addObject, which on a sorted list asks find for the place. The binary search is right
 * only while the lines stand in the order of compare, so insert and setString refuse a sorted
 * list, and a new case rule sorts it again.
 */
#include "foundation/L1StringList.h"

#include "foundation/ZYL_Errors.h"

#include <QRegularExpression>

#include <algorithm>

qint64 TStringListObject::toInteger() const {
    // get_if gives null for another kind of content, where std::get would throw.
    const auto* integer = std::get_if<qint64>(&value_);
    return integer ? *integer : 0;
}

// The pointer is borrowed: it stays valid only while some slot still shares the box.
TZylListObject* TStringListObject::box() const {
    const auto* box = std::get_if<std::shared_ptr<TZylListObject>>(&value_);
    return box ? box->get() : nullptr;
}

// Sorting, searching and duplicate checks all use this one rule, so "ABC" and "abc" are duplicates
// until case is made to count.
int TStringList::compare(const QString& a, const QString& b) const {
    return QString::compare(a, b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::checkIndex(int index) const {
    if (index < 0 || index >= count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::checkUnsorted() const {
    // Placing a line by hand would break the order that find relies on.
    if (sorted_)
        throw Exception(QStringLiteral("Operation not allowed on sorted list"));
}

int TStringList::addObject(const QString& text, TStringListObject object) {
    int index = count();
    // An unsorted list never looks at duplicates. On a sorted one find sets index even when it
    // fails, and the new line goes there.
    if (sorted_ && find(text, index)) {
        // The line already there keeps its own object; the one passed in is dropped.
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw Exception(QStringLiteral("String list does not allow duplicates"));
        // Equal lines keep the order they came in.
        while (index < count() && compare(lines_[index].text, text) == 0)
            ++index;
    }
    // In a sorted a, b, b, c with dupAccept a new b is found at 1, steps past its equals to 3 and
    // lands before c.
    lines_.insert(index, Line{text, std::move(object)});
    return index;
}

void TStringList::insert(int index, const QString& text, TStringListObject object) {
    checkUnsorted();
    // Unlike checkIndex this lets count itself through, which appends.
    if (index < 0 || index > count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    lines_.insert(index, Line{text, std::move(object)});
}

// Lines follow this list's own order and duplicates setting, so fewer may arrive than the other
// list holds. Boxes are shared, not copied.
void TStringList::addStrings(const TStringList& other) {
    for (const Line& line : other.lines_)
        addObject(line.text, line.object);
}

void TStringList::remove(int index) {
    checkIndex(index);
    lines_.removeAt(index);
}

const QString& TStringList::strings(int index) const {
    checkIndex(index);
    return lines_[index].text;
}

void TStringList::setString(int index, const QString& text) {
    checkUnsorted();
    checkIndex(index);
    lines_[index].text = text;
}

const TStringListObject& TStringList::objects(int index) const {
    checkIndex(index);
    return lines_[index].object;
}

// Allowed on a sorted list too, as objects play no part in the order.
void TStringList::setObject(int index, TStringListObject object) {
    checkIndex(index);
    lines_[index].object = std::move(object);
}

int TStringList::indexOf(const QString& text) const {
    if (sorted_) {
        int index = 0;
        // After a failed search index holds the insertion place, so it must not be returned as a
        // hit.
        return find(text, index) ? index : -1;
    }
    for (int i = 0; i < count(); ++i)
        if (compare(lines_[i].text, text) == 0)
            return i;
    return -1;
}

// Boxes match by identity, not by content, and an integer 0 differs from an empty slot.
int TStringList::indexOfObject(const TStringListObject& object) const {
    for (int i = 0; i < count(); ++i)
        if (lines_[i].object == object)
            return i;
    return -1;
}

bool TStringList::find(const QString& text, int& index) const {
    // Lower bound, so that the first of equal lines is found.
    int low = 0, high = count();
    // Looking for c in a, c, c, e: mid 2 and then mid 1 pull high down to 1, mid 0 lifts low to 1,
    // and the first c is the result.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (compare(lines_[mid].text, text) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    return low < count() && compare(lines_[low].text, text) == 0;
}

void TStringList::setSorted(bool sorted) {
    // Sorting comes before the flag is set, so the flag never stands over unordered lines.
    // Switching it off leaves the order as it is.
    if (sorted && !sorted_)
        sort();
    sorted_ = sorted;
}

void TStringList::setCaseSensitive(bool caseSensitive) {
    // The two case rules can order the same lines differently, and find would miss lines left in
    // the old order.
    caseSensitive_ = caseSensitive;
    if (sorted_)
        sort();
}

void TStringList::sort() {
    // Being stable, the sort leaves equal lines in their earlier order. It does not set the sorted
    // flag.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [this](const Line& a, const Line& b) { return compare(a.text, b.text) < 0; });
}

QStringList TStringList::toStringList() const {
    QStringList result;
    result.reserve(count());
    for (const Line& line : lines_)
        result << line.text;
    return result;
}

QString TStringList::text() const {
    QString result;
    for (const Line& line : lines_)
        result += line.text + QStringLiteral("\r\n");
    return result;
}

void TStringList::setText(const QString& text) {
    clear();
    // CR LF stands first in the pattern so that it counts as one break: "a\r\n\r\nb\r\n" becomes
    // a, an empty line and b.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines)
        add(line);
}

void FreeStringsObjects(TStringList* list) {
    if (list)
        list->clear();
}

void FreeStringListAndObjects(std::unique_ptr<TStringList>& list) {
    list.reset();
}
