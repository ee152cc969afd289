/*
 * Holds the rows a grid shows and keeps them in step with its dataset. reload() finds the grouping
 * columns, picks the row layout, reads, sorts and builds lines_, the list of group and data rows
 * on screen; without groups a line is simply a row number. A flat grid reads on block by block
 * through fetchMore. Edits go through setData to the dataset, whose changes come back through
 * followChange; false from it means the rows must be loaded again. Bookmarks tie rows to records,
 * with 0 for a record not yet posted.
 */
#include "foundation/ZylGridModel.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QLocale>

#include <algorithm>

namespace {

// The column's hook may name the picture's format. Without a name QImage works it out from the
// data; bytes it cannot read give a null image.
QImage pictureOf(const TZylGridColumn& column, const QByteArray& bytes) {
    QByteArray format;
    if (column.drawsPicturesItself() && column.onGetGraphicClass())
        format = column.onGetGraphicClass()(column, bytes);
    return QImage::fromData(bytes, format.isEmpty() ? nullptr : format.constData());
}

// A date in the workstation's short format, whatever the column's class.
QString dateText(const QVariant& value) {
    return value.typeId() == QMetaType::QDate ? QLocale().toString(value.toDate(), QLocale::ShortFormat)
                                              : QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
}

QString textOf(TZylGridColumnClass columnClass, const QVariant& value) {
    if (value.isNull())
        return {};
    // Dates are recognised by the value's type before the column's class is looked at, so a date
    // in a Mask column also follows the locale instead of toString()'s ISO form. Check and picture
    // columns show no text.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return columnClass == TZylGridColumnClass::Check || columnClass == TZylGridColumnClass::Graphic
                   ? QString()
                   : dateText(value);
    switch (columnClass) {
    case TZylGridColumnClass::Date:
        return dateText(value);
    case TZylGridColumnClass::Memo:
        // A memo of "one", a line break and "two" shows as "one".
        return value.toString().section(u'\n', 0, 0);
    case TZylGridColumnClass::Blob:
        return QStringLiteral("(BLOB)");
    case TZylGridColumnClass::Check:
    case TZylGridColumnClass::Graphic:
        return {};
    default:
        return value.toString();
    }
}

bool lessThan(const QVariant& a, const QVariant& b) {
    // Two nulls are equal, so neither is less. Values that cannot be compared are not less either
    // way and so count as equal, which the grouping below relies on.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();   // empty cells group first
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

TZylGridModel::TZylGridModel(TZylGrid* grid) : grid_(grid) {}

void TZylGridModel::reload(bool readAll, const QList<TZylGridColumn*>& groupColumns, int sortColumn, bool ascending) {
    beginResetModel();
    // Rows go before rowStorage_, because shared rows take their values from the storage kept
    // there.
    rows_.clear();
    rowStorage_.clear();
    placedBy_.clear();
    collapsed_.clear();
    groupPositions_.clear();
    // Groups are kept as column positions, in the order given, the outermost first. A column that
    // is not in the grid is dropped.
    for (TZylGridColumn* column : groupColumns)
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (grid_->column(c) == column)
                groupPositions_.append(c);
    // Only a grid without groups, sorting and a demand for all rows may be read block by block;
    // sorting or grouping part of the rows would put later ones in the wrong place.
    flat_ = !readAll && groupPositions_.isEmpty() && sortColumn < 0;
    sorted_ = sortColumn >= 0;
    inserting_ = -1;
    // The layout comes before reading, since it decides what each row holds and where the key
    // stands; sorting comes before the lines, which expect equal values side by side.
    chooseRowLayout();
    readRows(!flat_);
    order(sortColumn, ascending);
    if (grouped()) {
        // Remembers the group values each row was placed by, so that showCurrentRow can tell later
        // whether an edit took the row out of its group.
        placedBy_.reserve(rows_.size());
        for (const Row& row : rows_)
            placedBy_.push_back(groupValues(row));
    }
    buildLines(false);
    endResetModel();
}

platform::DataSet* TZylGridModel::activeDataSet() const {
    TZylDataSource* source = grid_->dataSource();
    platform::DataSet* dataSet = source ? source->dataSet() : nullptr;
    // A closed dataset counts as none, so callers have a single null to test for.
    return dataSet && dataSet->isActive() ? dataSet : nullptr;
}

QList<platform::Field*> TZylGridModel::columnFields() const {
    QList<platform::Field*> fields;
    for (int c = 0; c < grid_->columnCount(); ++c)
        fields.append(columnField(c));
    return fields;
}

const platform::Field* TZylGridModel::keyField(const platform::DataSet& dataSet) const {
    return grid_->keyField().isEmpty() ? nullptr : dataSet.findField(grid_->keyField());
}

// A shared row holds every data field's value, so its key is the key field's own; a
// computed key is in no record and makes the rows copies, with the key after the columns.
void TZylGridModel::chooseRowLayout() {
    const platform::DataSet* dataSet = activeDataSet();
    const platform::Field* key = dataSet ? keyField(*dataSet) : nullptr;
    sharedRows_ = dataSet && showsFieldsInOrder(columnFields()) && (!key || key->fieldKind() == platform::fkData);
    // With five columns, a row of copies has the key at position 5, right after them. A shared row
    // with key field 7 has it at 7. Without a key it is -1.
    keyPosition_ = !key ? -1 : sharedRows_ ? key->index() : grid_->columnCount();
}

void TZylGridModel::readRows(bool readAll) {
    platform::DataSet* dataSet = activeDataSet();
    if (!dataSet || dataSet->isEmpty())
        return;
    if (readAll)
        dataSet->readAllRows();
    appendReadRows(dataSet);
}

// The rows are read where they lie, never by moving the dataset: a move would read its
// details again and tell every view, as if the user had gone through the rows.
void TZylGridModel::appendReadRows(platform::DataSet* dataSet) {
    const QList<platform::Field*> fields = sharedRows_ ? QList<platform::Field*>() : columnFields();
    const platform::Field* key = sharedRows_ || keyPosition_ < 0 ? nullptr : keyField(*dataSet);
    // One slot per column for the text of a null key, good for this read only. Shared rows never
    // call cellValue and need none.
    NullKeyTexts nullKeyTexts(fields.size());
    if (sharedRows_) {
        std::shared_ptr<const void> storage = dataSet->rowStorage();
        // The same storage is kept once, however many blocks come from it. When the dataset has a
        // new one, the older stays for the rows read before.
        if (storage && (rowStorage_.empty() || rowStorage_.back() != storage))
            rowStorage_.push_back(std::move(storage));
    }
    // Grown as a vector grows, so reading block by block moves the rows only a few times.
    const size_t needed = size_t(dataSet->recordCount());
    // With room for 100 rows and 150 needed, 200 are reserved; with 500 needed, 500. Reserving
    // just what each block needs would move all rows at every block.
    if (needed > rows_.capacity())
        rows_.reserve(std::max(needed, 2 * rows_.capacity()));
    // Reading goes on from the last row held, or from bookmark 0 when there is none.
    dataSet->visitReadRows(rows_.empty() ? 0 : rows_.back().bookmark, [&](platform::DataSet::Bookmark bookmark) {
        Row& row = rows_.emplace_back(Row{bookmark, {}});
        if (sharedRows_) {
            row.values = dataSet->shownValues();
        } else {
            row.values.reserve(fields.size() + (key ? 1 : 0));
            for (int c = 0; c < fields.size(); ++c)
                row.values.append(cellValue(c, fields.at(c), *dataSet, nullKeyTexts));
            if (key)
                row.values.append(key->value());
        }
    });
}

// Whether column c shows the dataset's field c as it is, for every column: then a row's
// cells are the record's own values, shared rather than copied.
bool TZylGridModel::showsFieldsInOrder(const QList<platform::Field*>& fields) const {
    // Columns on fields 0, 1, 2 of a dataset with five fields pass; the same columns in another
    // order do not. Computed and look-up columns do not pass either, as what they show may differ
    // from the field's value.
    for (int c = 0; c < fields.size(); ++c) {
        const TZylGridColumn& column = *grid_->column(c);
        const platform::Field* field = fields.at(c);
        if (!field || field->index() != c || field->fieldKind() != platform::fkData || column.computedValue()
            || column.lookupItems())
            return false;
    }
    return true;
}

QVariant TZylGridModel::cellValue(int column, const platform::Field* field, const platform::DataSet& dataSet,
                                  NullKeyTexts& nullKeyTexts) const {
    const TZylGridColumn& c = *grid_->column(column);
    // A computed column goes first and never looks at a field.
    if (c.computedValue())
        return c.computedValue()(dataSet);
    const QVariant value = field ? field->value() : QVariant();
    // An empty string counts as no value, like null; anything else is shown as it is.
    if (!value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return value;
    // A list may name "no value" by an entry whose key is null, which no lookup by key
    // equality finds: a null key shows that entry.
    const platform::Field* key = c.lookupItems() ? dataSet.findField(c.lookupKeyField()) : nullptr;
    if (!key || !key->value().isNull())
        return value;
    // Two levels of empty: no optional means the list has not been searched yet, an invalid
    // QVariant means it was searched and has no null key. The list is thus fetched at most once
    // per column in a read, not for every empty cell.
    std::optional<QVariant>& nullKeyText = nullKeyTexts[size_t(column)];
    if (!nullKeyText) {
        nullKeyText = QVariant();
        for (const auto& [itemKey, text] : c.lookupItems()())
            if (itemKey.isNull()) {
                nullKeyText = QVariant(text);
                break;
            }
    }
    return nullKeyText->isValid() ? *nullKeyText : value;
}

bool TZylGridModel::outdated() const {
    // Without an open dataset, rows still held are out of date; with one, so is a mismatch where
    // just one side is empty.
    platform::DataSet* dataSet = activeDataSet();
    if (!dataSet)
        return !rows_.empty();
    if (rows_.empty() || dataSet->isEmpty())
        return rows_.empty() != dataSet->isEmpty();
    // Rows read again get new bookmarks.
    const auto kept = std::find_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.bookmark != 0; });
    return kept != rows_.end() && !dataSet->bookmarkValid(kept->bookmark);
}

bool TZylGridModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !flat_)
        return false;
    platform::DataSet* dataSet = activeDataSet();
    // More can come from rows not yet read, or from rows the dataset has read that are not shown
    // here yet. Stale rows are not added to: they have to be loaded again.
    return dataSet && (dataSet->hasUnreadRows() || int(rows_.size()) < dataSet->recordCount()) && !outdated();
}

void TZylGridModel::fetchMore(const QModelIndex& parent) {
    platform::DataSet* dataSet = activeDataSet();
    if (parent.isValid() || !flat_ || !dataSet || outdated())
        return;
    // Another block is read only when every row the dataset holds is already here. With 50 rows
    // here and 200 in the dataset, rows 50 to 199 are added without reading.
    if (int(rows_.size()) >= dataSet->recordCount())
        dataSet->readNextBlock();
    const int first = int(rows_.size());
    const int last = dataSet->recordCount() - 1;
    // The block brought nothing; announcing an empty range would break the view's count.
    if (last < first)
        return;
    beginInsertRows({}, first, last);
    appendReadRows(dataSet);
    endInsertRows();
}

void TZylGridModel::order(int sortColumn, bool ascending) {
    if (groupPositions_.isEmpty() && sortColumn < 0)
        return;
    const TZylGridCompare& hook = grid_->compareHook();
    auto compare = [&hook](const Row& a, const Row& b, int c) {
        // The hook gets both rows whole, so it can compare by values other than column c's. Like
        // the default comparison, it answers below, equal to or above zero.
        if (hook)
            return hook(a.values, b.values, c);
        return lessThan(a.values.at(c), b.values.at(c)) ? -1 : (lessThan(b.values.at(c), a.values.at(c)) ? 1 : 0);
    };
    // A stable sort leaves equal rows in the dataset's order.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        // Grouping columns come first, outermost first, so each group's rows lie together. They
        // sort ascending, unless the sort column is one of them: grouped by column 2 and sorted
        // descending by it, the groups themselves run downwards.
        for (int c : groupPositions_) {
            const int order = compare(a, b, c);
            if (order < 0)
                return c != sortColumn || ascending;
            if (order > 0)
                return c == sortColumn && !ascending;
        }
        if (sortColumn < 0)
            return false;
        const int order = compare(a, b, sortColumn);
        return ascending ? order < 0 : order > 0;
    });
}

void TZylGridModel::buildLines(bool withCollapsed) {
    lines_.clear();
    if (grouped())
        addLines(0, 0, int(rows_.size()), withCollapsed);
}

void TZylGridModel::addLines(int level, int begin, int end, bool withCollapsed) {
    // Past the last grouping column the range is plain data: one line per row, with level -1.
    if (level == groupPositions_.size()) {
        for (int r = begin; r < end; ++r)
            lines_.push_back({-1, r, r + 1});
        return;
    }
    const int c = groupPositions_.at(level);
    for (int first = begin; first < end;) {
        int last = first + 1;
        // A group runs on while neither value is less than the other. With one grouping column and
        // the sorted values A, A, B, the lines are group 0 to 2, row 0, row 1, group 2 to 3, row
        // 2; a group's end is one past its last row.
        while (last < end && !lessThan(rows_[size_t(first)].values.at(c), rows_[size_t(last)].values.at(c))
               && !lessThan(rows_[size_t(last)].values.at(c), rows_[size_t(first)].values.at(c)))
            ++last;
        lines_.push_back({level, first, last});
        // A collapsed group is known by its level and first row. The level is needed, as the first
        // group inside another starts at the same row.
        if (withCollapsed || !collapsed_.count({level, first}))
            addLines(level + 1, first, last, withCollapsed);
        first = last;
    }
}

int TZylGridModel::dataRowOf(int line) const {
    if (!grouped())
        return line;
    const Line& l = lines_.at(size_t(line));
    // A group row has no data row and gives -1, which editableCell uses to keep it from being
    // edited.
    return l.level < 0 ? l.first : -1;
}

bool TZylGridModel::groupExpanded(int line) const {
    const Line& l = lines_.at(size_t(line));
    return l.level >= 0 && !collapsed_.count({l.level, l.first});
}

void TZylGridModel::setGroupExpanded(int line, bool expanded) {
    // Taken as a copy, because buildLines empties lines_.
    const Line l = lines_.at(size_t(line));
    // A data row has nothing to expand, and a group already in the wanted state needs no reset.
    if (l.level < 0 || groupExpanded(line) == expanded)
        return;
    beginResetModel();
    if (expanded)
        collapsed_.erase({l.level, l.first});
    else
        collapsed_.insert({l.level, l.first});
    buildLines(false);
    endResetModel();
}

void TZylGridModel::setAllGroupsExpanded(bool expanded) {
    if (!grouped())
        return;
    beginResetModel();
    collapsed_.clear();
    if (!expanded) {
        // Lists every group at every level first, collapsed or not, so that inner groups are
        // marked too. The second build then leaves the outermost groups on screen, and opening one
        // shows its inner groups still closed.
        buildLines(true);
        for (const Line& l : lines_)
            if (l.level >= 0)
                collapsed_.insert({l.level, l.first});
    }
    buildLines(false);
    endResetModel();
}

int TZylGridModel::rowOfBookmark(unsigned long long bookmark) const {
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].bookmark != bookmark)
            continue;
        if (!grouped())
            return int(r);
        for (size_t line = 0; line < lines_.size(); ++line)
            if (lines_[line].level < 0 && lines_[line].first == int(r))
                return int(line);
        // The row exists but lies in a collapsed group, so it has no line; the caller gets -1 as
        // for an unknown bookmark.
        return -1;
    }
    return -1;
}

int TZylGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grouped() ? lines_.size() : rows_.size());
}

int TZylGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->columnCount();
}

QVariant TZylGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= grid_->columnCount())
        return {};
    // Group rows are dealt with before the row lookup, which would get -1 for them.
    if (grouped() && lines_[size_t(index.row())].level >= 0)
        return groupData(index, role);
    const TZylGridColumn& column = *grid_->column(index.column());
    const QVariant& value = rows_[size_t(dataRowOf(index.row()))].values.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return textOf(column.columnClass(), value);
    case Qt::EditRole:
        // Null is given to an editor as an empty string; setData turns an empty string back into
        // null.
        return value.isNull() ? QVariant(QString()) : value;
    case Qt::TextAlignmentRole:
        if (column.columnClass() == TZylGridColumnClass::Check)
            return int(Qt::AlignCenter);
        return QVariant::fromValue(column.alignment());
    case Qt::CheckStateRole:
        // A null in a check column gives no state, so the view draws no box at all.
        if (column.columnClass() == TZylGridColumnClass::Check && !value.isNull())
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (column.columnClass() == TZylGridColumnClass::Graphic && !value.isNull())
            return pictureOf(column, value.toByteArray());
        return {};
    default:
        return {};
    }
}

QVariant TZylGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < grid_->columnCount())
        return grid_->column(section)->caption();
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A group row shows, indented by its level, its column's caption and value and the
// number of rows in it.
QVariant TZylGridModel::groupData(const QModelIndex& index, int role) const {
    const Line& l = lines_[size_t(index.row())];
    const int c = groupPositions_.at(l.level);
    switch (role) {
    case Qt::DisplayRole: {
        // The text stands in the first visible column, and the other cells of the group row stay
        // empty.
        if (index.column() != grid_->firstVisibleColumn())
            return {};
        const TZylGridColumn& column = *grid_->column(c);
        // All rows of the group have equal values in this column, so the first one speaks for
        // them.
        const QString value = textOf(column.columnClass(), rows_[size_t(l.first)].values.at(c));
        // At level 1, caption City, value Oslo and three rows give four spaces, the arrow and
        // "City : Oslo (3)". The count is of data rows, also those in inner or collapsed groups.
        const QString text = grid_->groupTextHook()
                                 ? grid_->groupTextHook()(column.caption(), value, l.end - l.first)
                                 : column.caption() + QStringLiteral(" : ") + value
                                       + QStringLiteral(" (%1)").arg(l.end - l.first);
        return QString(l.level * 4, u' ') + QString::fromUtf16(groupExpanded(index.row()) ? u"\u25BE " : u"\u25B8 ")
               + text;
    }
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return QColor(0xE8, 0xE8, 0xE8);
    default:
        return {};
    }
}

platform::Field* TZylGridModel::columnField(int column) const {
    platform::DataSet* dataSet = activeDataSet();
    const QString name = grid_->column(column)->fieldName();
    // A column without a field name, such as a purely computed one, has no field and so cannot be
    // edited.
    return dataSet && !name.isEmpty() ? dataSet->findField(name) : nullptr;
}

bool TZylGridModel::editableCell(const QModelIndex& index) const {
    return grid_->editing() && index.isValid() && index.row() < rowCount() && index.column() < grid_->columnCount()
           && dataRowOf(index.row()) >= 0;
}

bool TZylGridModel::editable(const QModelIndex& index) const {
    if (!editableCell(index))
        return false;
    const TZylGridColumn* column = grid_->column(index.column());
    if (column->readOnly())
        return false;
    // Spin and look-up columns have editors of their own; of the rest, text, dates and
    // button columns.
    if (!column->hasSpinRange() && column->lookupKeyField().isEmpty() && column->pickList().isEmpty()) {
        switch (column->columnClass()) {
        case TZylGridColumnClass::Mask:
        case TZylGridColumnClass::Memo:
        case TZylGridColumnClass::Date:
        case TZylGridColumnClass::Button:
            break;
        default:
            return false;
        }
    }
    // For a look-up column this is the key field, so that field's read-only flag counts and not
    // the shown one's. A field that was found also means the dataset is open, which makes the next
    // call possible.
    const platform::Field* field = editedField(index.column());
    return field && !field->readOnly() && !activeDataSet()->readOnly();
}

bool TZylGridModel::checkable(const QModelIndex& index) const {
    if (!editableCell(index))
        return false;
    const TZylGridColumn* column = grid_->column(index.column());
    if (column->columnClass() != TZylGridColumnClass::Check || column->readOnly())
        return false;
    const platform::Field* field = columnField(index.column());
    return field && !field->readOnly() && !activeDataSet()->readOnly();
}

platform::Field* TZylGridModel::editedField(int column) const {
    const QString lookupKey = grid_->column(column)->lookupKeyField();
    platform::DataSet* dataSet = activeDataSet();
    // A look-up column shows a text but stores a key: the delegate hands over the chosen item's
    // key, and it goes into the key field.
    return lookupKey.isEmpty() ? columnField(column) : dataSet ? dataSet->findField(lookupKey) : nullptr;
}

Qt::ItemFlags TZylGridModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags plain = QAbstractTableModel::flags(index);
    // A check cell gets the check flag and not the edit flag, so a click toggles it and no editor
    // opens.
    if (checkable(index))
        return plain | Qt::ItemIsUserCheckable;
    return editable(index) ? plain | Qt::ItemIsEditable : plain;
}

// The line's record is made current by its bookmark (which posts an edit of another
// one, and may rebuild a grouped grid), the column's validation may replace the text,
// and the record is edited; a refusal, such as a row another session holds or a
// validation that raised, is shown and the copy keeps its value. A validation raising
// the silent abort cancels the row's edit and shows nothing.
bool TZylGridModel::setData(const QModelIndex& index, const QVariant& given, int role) {
    QVariant value = given;
    // A tick is stored as the text 1 or 0, which also lets it pass through the column's validation
    // below.
    if (role == Qt::CheckStateRole && checkable(index))
        value = QString(given.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    else if (role != Qt::EditRole || !editable(index))
        return false;
    platform::DataSet* dataSet = activeDataSet();
    // The bookmark is taken first, because moving the dataset may rebuild the rows, after which
    // the line number could mean another record.
    const unsigned long long bookmark = rows_[size_t(dataRowOf(index.row()))].bookmark;
    validationRefused_ = false;
    try {
        // Bookmark 0 is the record being inserted, which is current already.
        if (bookmark != 0 && dataSet->bookmark() != bookmark)
            dataSet->gotoBookmark(bookmark);
        // A record already being edited or inserted goes on in that state.
        if (dataSet->state() == platform::dsBrowse)
            dataSet->edit();
        QVariant typed = value;
        TZylGridColumn* column = grid_->column(index.column());
        // Validation works on text: null reaches it as an empty string, while a number from a spin
        // box skips it.
        if (column->onValidate() && (value.isNull() || value.typeId() == QMetaType::QString)) {
            QString text = value.toString();
            try {
                column->onValidate()(*column, text);
            } catch (const platform::EAbort&) {
                // The user gave the edit up: the row's edit goes, without a word.
                if (dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert)
                    dataSet->cancel();
                return false;
            } catch (...) {
                // Marks the refusal as the validation's own, unlike one from the dataset; the
                // outer handler still shows the message.
                validationRefused_ = true;
                throw;
            }
            typed = text;
        }
        // An emptied cell is stored as null, not as an empty string.
        const bool empty = typed.isNull() || (typed.typeId() == QMetaType::QString && typed.toString().isEmpty());
        editedField(index.column())->setValue(empty ? QVariant() : typed);
        if (grid_->postEachEdit())
            dataSet->post();
    } catch (const std::exception& e) {
        // When each edit is posted at once, a failed one is cancelled so the record is not left
        // half edited. Otherwise the record stays in edit and keeps the changes made to its other
        // cells.
        if (grid_->postEachEdit() && (dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert))
            dataSet->cancel();
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

TZylGridModel::Row TZylGridModel::currentRow(platform::DataSet* dataSet) const {
    // A record being inserted has no bookmark of its own yet; the dataset still gives that of the
    // row it was inserted at.
    Row row{dataSet->state() == platform::dsInsert ? 0 : dataSet->bookmark(), {}};
    NullKeyTexts nullKeyTexts(size_t(grid_->columnCount()));
    for (int c = 0; c < grid_->columnCount(); ++c)
        row.values.append(cellValue(c, columnField(c), *dataSet, nullKeyTexts));
    // Where the rows share records the key may stand past the columns.
    if (const platform::Field* key = keyPosition_ < 0 ? nullptr : keyField(*dataSet)) {
        // With five columns and the key at 7 the list grows to eight values, with 5 and 6 left
        // empty.
        if (row.values.size() <= keyPosition_)
            row.values.resize(keyPosition_ + 1);
        row.values[keyPosition_] = key->value();
    }
    return row;
}

QList<QVariant> TZylGridModel::groupValues(const Row& row) const {
    QList<QVariant> values;
    for (int c : groupPositions_)
        values.append(row.values.at(c));
    return values;
}

bool TZylGridModel::showCurrentRow(int line, platform::DataSet* dataSet) {
    const size_t r = size_t(dataRowOf(line));
    rows_[r] = currentRow(dataSet);
    emit dataChanged(index(line, 0), index(line, grid_->columnCount() - 1));
    if (!grouped())
        return true;
    // Compared with the values the row was placed by, not with those it had a moment ago: while
    // typing, each field change already replaces the row, and at the post nothing would seem to
    // have moved.
    const QList<QVariant> now = groupValues(rows_[r]);
    const QList<QVariant>& placedBy = placedBy_.at(r);
    for (qsizetype i = 0; i < now.size(); ++i)
        if (lessThan(now.at(i), placedBy.at(i)) || lessThan(placedBy.at(i), now.at(i)))
            return false;
    return true;
}

bool TZylGridModel::followChange(platform::DataSetChange change) {
    using platform::DataSetChange;
    if (change == DataSetChange::Opened || change == DataSetChange::Closed)
        return false;
    platform::DataSet* dataSet = activeDataSet();
    if (!dataSet)
        return true;
    // Grouped lines point into the rows: a delete, and a post that moved a row to another
    // group, are shown by a rebuild, which reads the dataset, so never while a record is
    // being edited.
    if (grouped() && change == DataSetChange::Deleted)
        return false;
    switch (change) {
    case DataSetChange::StateChanged:
        // inserting_ keeps a repeated state change from adding a second line for the same record.
        if (dataSet->state() == platform::dsInsert && inserting_ < 0 && inDataSetOrder()) {
            // Record number 3 gives row 2, and 0 gives row 0. The upper bound matters because the
            // grid may hold fewer rows than the dataset.
            inserting_ = std::clamp(dataSet->recNo() - 1, 0, int(rows_.size()));
            beginInsertRows({}, inserting_, inserting_);
            rows_.insert(rows_.begin() + inserting_, currentRow(dataSet));
            endInsertRows();
        }
        return true;
    case DataSetChange::Cancelled:
        // Cancelling an insert takes its line away. Cancelling an edit falls through, and the row
        // is read again with its old values.
        if (inserting_ >= 0) {
            beginRemoveRows({}, inserting_, inserting_);
            rows_.erase(rows_.begin() + inserting_);
            inserting_ = -1;
            endRemoveRows();
            return true;
        }
        [[fallthrough]];
    case DataSetChange::FieldChanged:
    case DataSetChange::Posted: {
        // A record inserted into a sorted or grouped grid has no line until it is posted;
        // the dataset's bookmark is still the one of the row it was inserted at.
        const bool unplaced = inserting_ < 0 && dataSet->state() == platform::dsInsert;
        const int line = inserting_ >= 0 ? inserting_ : unplaced ? -1 : rowOfBookmark(dataSet->bookmark());
        // line keeps the position, so the posted record is still redrawn in place, now with its
        // real bookmark.
        if (change == DataSetChange::Posted)
            inserting_ = -1;
        const bool inPlace = line < 0 || showCurrentRow(line, dataSet);
        // A row inserted into a sorted or grouped grid has no place yet.
        return change != DataSetChange::Posted || (line >= 0 && inPlace);
    }
    case DataSetChange::Deleted:
        // The loop runs from the end, so erasing a row does not shift those still to be checked.
        for (int r = int(rows_.size()) - 1; r >= 0; --r) {
            if (rows_[size_t(r)].bookmark == 0 || dataSet->bookmarkValid(rows_[size_t(r)].bookmark))
                continue;
            beginRemoveRows({}, r, r);
            rows_.erase(rows_.begin() + r);
            endRemoveRows();
        }
        return true;
    default:
        return true;
    }
}
