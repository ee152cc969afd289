#pragma once
#include <QColor>
// The group panel of a TZylGrid: a column header dragged onto it groups the grid by that
// column, a caption dragged from it back onto the header ungroups it. The owner places
// it (above the grid); the grid shows and hides it with its group mode.

#include <QPointer>
#include <QWidget>

class QMimeData;
class QHBoxLayout;
class QLabel;
class TZylGrid;

class TZylGridGroupPanel : public QWidget {
    Q_OBJECT
public:
    // What a drag of a column carries: the column's index in its grid.
    static const char* const mimeType;
    static QMimeData* columnMimeData(int column);
    // The column index a drag from that grid carries; -1: none.
    static int columnOfDrag(const QMimeData* data);

    explicit TZylGridGroupPanel(TZylGrid* grid);

    // Shows the grid's grouping columns, or the hint when there are none.
    void showGroups();
    // The text shown while no column is grouped, in its colour (invalid: the panel's).
    void setEmptyText(const QString& text, const QColor& colour = QColor());
    // The panel's background behind hint and captions (grey unless set).
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return palette().color(QPalette::Window); }
    // The texts shown: the hint, or one caption per grouping column.
    QStringList texts() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TZylGrid> grid_;
    QHBoxLayout* layout_;
    QList<QLabel*> labels_;
    QString emptyText_ = QStringLiteral("Dra en eller flere kolonneoverskrifter hit for å gruppere");
    QColor emptyColour_;
};
