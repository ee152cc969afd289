#include "foundation/ZylGridModel.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <QDate>
#include <QImage>
#include <QLocale>

#include <algorithm>

namespace {

QImage pictureOf(const TZylGridColumn& column, const QByteArray& bytes) {
    QByteArray format;
    if (column.drawsPicturesItself() && column.onGetGraphicClass())
        format = column.onGetGraphicClass()(column, bytes);
    return QImage::fromData(bytes, format.isEmpty() ? nullptr : format.constData());
}

QString textOf(TZylGridColumnClass columnClass, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (columnClass) {
    case TZylGridColumnClass::Date:
        return value.typeId() == QMetaType::QDate
                   ? QLocale().toString(value.toDate(), QLocale::ShortFormat)
                   : QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case TZylGridColumnClass::Memo:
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
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();   // empty cells group first
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

TZylGridModel::TZylGridModel(TZylGrid* grid) : grid_(grid) {}

void TZylGridModel::reload(bool readAll, const QList<TZylGridColumn*>& groupColumns) {
    beginResetModel();
    rows_.clear();
    flat_ = !readAll && groupColumns.isEmpty();
    readRows(readAll);
    orderByGroups(groupColumns);
    endResetModel();
}

platform::DataSet* TZylGridModel::activeDataSet() const {
    TZylDataSource* source = grid_->dataSource();
    platform::DataSet* dataSet = source ? source->dataSet() : nullptr;
    return dataSet && dataSet->isActive() ? dataSet : nullptr;
}

void TZylGridModel::readRows(bool readAll) {
    platform::DataSet* dataSet = activeDataSet();
    if (!dataSet || dataSet->isEmpty())
        return;
    if (readAll) {
        while (dataSet->hasUnreadRows())
            dataSet->readNextBlock();
    }
    appendReadRows(dataSet);
}

void TZylGridModel::appendReadRows(platform::DataSet* dataSet) {
    TZylDataSource* source = grid_->dataSource();
    QList<platform::Field*> fields;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        const QString name = grid_->column(c)->fieldName();
        fields.append(name.isEmpty() ? nullptr : dataSet->findField(name));
    }
    source->disableControls();
    const platform::DataSet::Bookmark here = dataSet->bookmark();
    // Reading past the rows read so far would read the next block: stop at them.
    const int count = dataSet->recordCount();
    int r = int(rows_.size());
    if (rows_.empty())
        dataSet->first();
    else {
        dataSet->gotoBookmark(rows_.back().bookmark);
        dataSet->next();
    }
    for (; r < count && !dataSet->eof(); ++r) {
        Row row{dataSet->bookmark(), {}};
        for (platform::Field* field : fields)
            row.values.append(field ? field->value() : QVariant());
        rows_.push_back(std::move(row));
        if (r + 1 < count)
            dataSet->next();
    }
    if (here != 0 && dataSet->bookmarkValid(here))
        dataSet->gotoBookmark(here);
    source->enableControls();
}

bool TZylGridModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !flat_)
        return false;
    platform::DataSet* dataSet = activeDataSet();
    return dataSet && (dataSet->hasUnreadRows() || int(rows_.size()) < dataSet->recordCount());
}

void TZylGridModel::fetchMore(const QModelIndex& parent) {
    platform::DataSet* dataSet = activeDataSet();
    if (parent.isValid() || !flat_ || !dataSet)
        return;
    if (int(rows_.size()) >= dataSet->recordCount())
        dataSet->readNextBlock();
    const int first = int(rows_.size());
    const int last = dataSet->recordCount() - 1;
    if (last < first)
        return;
    beginInsertRows({}, first, last);
    appendReadRows(dataSet);
    endInsertRows();
}

void TZylGridModel::orderByGroups(const QList<TZylGridColumn*>& groupColumns) {
    QList<int> positions;
    for (TZylGridColumn* column : groupColumns)
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (grid_->column(c) == column)
                positions.append(c);
    if (positions.isEmpty())
        return;
    std::stable_sort(rows_.begin(), rows_.end(), [&positions](const Row& a, const Row& b) {
        for (int c : positions) {
            if (lessThan(a.values.at(c), b.values.at(c)))
                return true;
            if (lessThan(b.values.at(c), a.values.at(c)))
                return false;
        }
        return false;
    });
}

int TZylGridModel::rowOfBookmark(unsigned long long bookmark) const {
    for (size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].bookmark == bookmark)
            return int(r);
    return -1;
}

int TZylGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TZylGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->columnCount();
}

QVariant TZylGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= grid_->columnCount())
        return {};
    const TZylGridColumn& column = *grid_->column(index.column());
    const QVariant& value = rows_[size_t(index.row())].values.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return textOf(column.columnClass(), value);
    case Qt::CheckStateRole:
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
