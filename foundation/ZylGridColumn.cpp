/*
 * Setters that alter what the grid shows store the value first and then call changed(), so the
 * grid already reads the new setting when it reacts.
 */
#include "foundation/ZylGridColumn.h"

#include "foundation/ZylGrid.h"

TZylGridColumn::TZylGridColumn(TZylGrid* grid, TZylGridColumnClass columnClass)
    : grid_(grid), class_(columnClass) {}

void TZylGridColumn::setCaption(const QString& caption) {
    caption_ = caption;
    changed();
}

void TZylGridColumn::setFieldName(const QString& fieldName) {
    fieldName_ = fieldName;
    changed();
}

void TZylGridColumn::setWidth(int width) {
    width_ = width;
    // Drops the mark rememberWidth() left, so the caption's width is a lower bound again.
    widthKept_ = false;
    changed();
}

void TZylGridColumn::setVisible(bool visible) {
    visible_ = visible;
    changed();
}

void TZylGridColumn::setDrawsPicturesItself(bool on) {
    drawsItself_ = on;
    changed();
}

void TZylGridColumn::setOnGetGraphicClass(TZylGetGraphicClassEvent handler) {
    onGetGraphicClass_ = std::move(handler);
    changed();
}

// The grid is not told. A range counts only while minimum <= maximum: 5 to 5 is one, the initial 1
// to 0 is none.
void TZylGridColumn::setSpinRange(int minimum, int maximum) {
    spinMinimum_ = minimum;
    spinMaximum_ = maximum;
}

void TZylGridColumn::setLookup(const QString& keyFieldName, TZylLookupItems items) {
    lookupKeyField_ = keyFieldName;
    lookupItems_ = std::move(items);
    // A null key shows the list's null entry.
    changed();
}

void TZylGridColumn::setButtonAlwaysShownLeft(bool on) {
    buttonAlwaysShownLeft_ = on;
    changed();
}

void TZylGridColumn::setComputedValue(TZylGridComputedValue compute) {
    computedValue_ = std::move(compute);
    // Passing an empty function later leaves the column read-only.
    readOnly_ = true;
    changed();
}

void TZylGridColumn::changed() { grid_->columnsChanged(); }
