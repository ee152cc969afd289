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
    Measured& kept = widths_[caption];
    const Measured asked{header_->minimumSectionSize(), header_->maximumSectionSize(), indicator, kept.width};
    if (kept.width > 0 && kept.minimum == asked.minimum && kept.maximum == asked.maximum && kept.indicator == indicator)
        return kept.width;
    kept = asked;
    kept.width = header_->sectionSizeHint(section);
    return kept.width;
}

// A style sheet set on the header or above it reaches the header as a style change.
bool TZylGridCaptionWidths::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        widths_.clear();
    return QObject::eventFilter(watched, event);
}
