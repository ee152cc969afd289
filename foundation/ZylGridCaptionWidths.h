#pragma once
// The widths a grid's header sections ask for their captions. Measuring lays a caption
// out, and a grid asks again for every column each time its rows are read, so a width is
// kept per caption (and the bounds and sort indicator it was measured with) as a child of
// its header: it dies with the header and forgets everything when the header's font or
// style changes.

#include <QHash>
#include <QObject>

class QHeaderView;

class TZylGridCaptionWidths : public QObject {
    Q_OBJECT
public:
    // The header's own, made on first use.
    static TZylGridCaptionWidths* of(QHeaderView* header);

    int width(int section, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TZylGridCaptionWidths(QHeaderView* header);

    // What a caption was measured with, and its width.
    struct Measured {
        int minimum = 0, maximum = 0, indicator = 0;
        int width = 0;
    };
    QHeaderView* header_;
    QHash<QString, Measured> widths_;
};
