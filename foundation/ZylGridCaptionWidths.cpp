#include "foundation/ZylGridCaptionWidths.h"

#include <QEvent>
#include <QHeaderView>

TZylGridCaptionWidths::TZylGridCaptionWidths(QHeaderView* header) : QObject(header), header_(header) {
    header->installEventFilter(this);
}

TZylGridCaptionWidths* TZylGridCaptionWidths::of(QHeaderView* header) {
    auto* widths = header->findChild<TZylGridCaptionWidths*>(QString(), Qt::FindDirectChildrenOnly);
    return widths ? widths : new TZylGridCaptionWidths(header);
}

int TZylGridCaptionWidths::width(int section, const QString& caption) {
    const int indicator =
        header_->isSortIndicatorShown() ? 1 + (header_->sortIndicatorSection() == section) : 0;
    const int minimum = header_->minimumSectionSize(), maximum = header_->maximumSectionSize();
    const auto kept = widths_.constFind(caption);
    if (kept != widths_.cend() && kept->minimum == minimum && kept->maximum == maximum && kept->indicator == indicator)
        return kept->width;
    // Measured before it is kept: measuring may polish the header, which can empty the store.
    const int width = header_->sectionSizeHint(section);
    widths_.insert(caption, {minimum, maximum, indicator, width});
    return width;
}

// A style sheet set on the header or above it reaches the header as a style change.
bool TZylGridCaptionWidths::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        widths_.clear();
    return QObject::eventFilter(watched, event);
}
