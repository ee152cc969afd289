#include "foundation/ZylGridCaptionWidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QStringList>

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
    const QString key = QStringList{caption, QString::number(header_->minimumSectionSize()),
                                    QString::number(header_->maximumSectionSize()), QString::number(indicator)}
                            .join(QChar(0));
    const auto kept = widths_.constFind(key);
    if (kept != widths_.cend())
        return *kept;
    const int width = header_->sectionSizeHint(section);
    widths_.insert(key, width);
    return width;
}

// A style sheet set on the header or above it reaches the header as a style change.
bool TZylGridCaptionWidths::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        widths_.clear();
    return QObject::eventFilter(watched, event);
}
