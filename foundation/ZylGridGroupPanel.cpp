/*
 * Shows a grid's grouping columns as a row of caption labels and handles drags of columns in both
 * directions. A drag carries just the column's index as text: columnMimeData writes it and
 * columnOfDrag reads it. A drop calls the grid's groupBy, and the labels change when showGroups is
 * called. labels_ follows the order of the grouping columns, and the event filter relies on that
 * to get from a label to its column.
 */
#include "foundation/ZylGridGroupPanel.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

const char* const TZylGridGroupPanel::mimeType = "application/x-zylvard-grid-column";

QMimeData* TZylGridGroupPanel::columnMimeData(int column) {
    auto* data = new QMimeData;
    // Column 3 travels as the single character 3.
    data->setData(QString::fromLatin1(mimeType), QByteArray::number(column));
    return data;
}

int TZylGridGroupPanel::columnOfDrag(const QMimeData* data) {
    // No data, another format and text that is not a number all give -1. A negative number comes
    // back as it is, so callers test for below zero and not just for -1.
    if (!data || !data->hasFormat(QString::fromLatin1(mimeType)))
        return -1;
    bool ok = false;
    const int column = data->data(QString::fromLatin1(mimeType)).toInt(&ok);
    return ok ? column : -1;
}

// showGroups runs last, as it needs the layout and takes over the palette set here.
TZylGridGroupPanel::TZylGridGroupPanel(TZylGrid* grid) : grid_(grid), layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("groupPanel"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    setPalette(colours);
    setBackgroundColour(QColor(0x80, 0x80, 0x80));
    layout_->setContentsMargins(6, 4, 6, 4);
    showGroups();
}

void TZylGridGroupPanel::setBackgroundColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

void TZylGridGroupPanel::showGroups() {
    // A caption may be the one being dragged away: it goes once its events are done.
    for (QLabel* label : std::as_const(labels_)) {
        // Hidden at once, so that the old captions are not seen beside the new ones until they are
        // deleted.
        label->hide();
        label->deleteLater();
    }
    // From here on an old label is no longer found in the list, and the event filter ignores what
    // still reaches it.
    labels_.clear();
    // takeAt hands the item over, so it is deleted here. That frees the layout's item and the
    // stretch at the end, not the label.
    while (QLayoutItem* item = layout_->takeAt(0))
        delete item;
    const auto addLabel = [this](const QString& text, bool caption) {
        auto* label = new QLabel(text, this);
        if (caption) {
            label->setAutoFillBackground(true);
            QPalette colours = label->palette();
            colours.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
            colours.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(colours);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Raised);
            // Captions are watched for a drag; the hint is not, so it cannot be dragged.
            label->installEventFilter(this);
        }
        layout_->addWidget(label);
        labels_.append(label);
    };
    if (!grid_ || grid_->groupColumnCount() == 0) {
        addLabel(emptyText_, false);
        if (emptyColour_.isValid()) {
            QPalette colours = labels_.constLast()->palette();
            colours.setColor(QPalette::WindowText, emptyColour_);
            labels_.constLast()->setPalette(colours);
        }
    } else
        for (int i = 0; i < grid_->groupColumnCount(); ++i)
            addLabel(grid_->groupColumn(i)->caption(), true);
    // The stretch takes the spare width and keeps the captions together at the left.
    layout_->addStretch(1);
}

void TZylGridGroupPanel::setEmptyText(const QString& text, const QColor& colour) {
    emptyText_ = text;
    emptyColour_ = colour;
    showGroups();
}

QStringList TZylGridGroupPanel::texts() const {
    QStringList out;
    for (const QLabel* label : labels_)
        out << label->text();
    return out;
}

void TZylGridGroupPanel::dragEnterEvent(QDragEnterEvent* event) {
    // A caption dragged over its own panel is not accepted, so letting it go there changes
    // nothing.
    if (columnOfDrag(event->mimeData()) >= 0 && event->source() != this)
        event->acceptProposedAction();
}

void TZylGridGroupPanel::dropEvent(QDropEvent* event) {
    const int column = columnOfDrag(event->mimeData());
    // The drag names no grid, so the index is checked against this grid's columns before it is
    // used.
    if (!grid_ || column < 0 || column >= grid_->columnCount() || event->source() == this)
        return;
    grid_->groupBy(grid_->column(column));
    event->acceptProposedAction();
}

// A caption dragged away carries its grouping column, for the header to take back.
bool TZylGridGroupPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!grid_ || !label || event->type() != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    const auto* move = static_cast<QMouseEvent*>(event);
    // Label i belongs to grouping column i. A label already replaced, or the hint, starts no drag.
    const int index = int(labels_.indexOf(label));
    if (!(move->buttons() & Qt::LeftButton) || index < 0 || index >= grid_->groupColumnCount())
        return false;
    TZylGridColumn* column = grid_->groupColumn(index);
    // The drag carries the column's place among all columns, not among the grouping ones, so that
    // place is looked up here.
    for (int c = 0; c < grid_->columnCount(); ++c) {
        if (grid_->column(c) != column)
            continue;
        auto* drag = new QDrag(this);
        drag->setMimeData(columnMimeData(c));
        // exec() returns when the drag is over. By then the drop may have ungrouped the column and
        // replaced the labels, so label is not used after it.
        drag->exec(Qt::MoveAction);
        return true;
    }
    return false;
}
