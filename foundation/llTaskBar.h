#pragma once
// The MDI task bar: one button per child window of an MDI area, like the desktop's task
// bar. A click brings its window to the front, or minimizes and restores the window
// already in front; minimized windows may be hidden, the button their only trace. The
// bar keeps itself in step with its area by watching the area, so nobody has to tell it.

#include "foundation/UnicodeSpeedButton.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QFontMetrics;
class QScrollBar;

enum TllTaskBarKind { lltbHorizontal, lltbVertical };
enum TPictureAlign { paLeftTop, paRightBottom };
enum TllTaskBarAlign { llalNone, llalTop, llalBottom, llalLeft, llalRight };

// The bar's arithmetic, apart from widgets so it can be checked case by case.
namespace llTaskBarLayout {

constexpr int ButtonHeight = 22;
constexpr int ScrollBarThickness = 16;

struct Input {
    TllTaskBarKind kind = lltbHorizontal;
    QSize bar;
    int buttons = 0;
    int minButtonWidth = 22;
    int maxButtonWidth = 150;
    int pictureSpace = 0; // PictureWidth when a picture is set, else 0
    TPictureAlign pictureAlign = paRightBottom;
    int active = -1;
};

struct Result {
    int buttonWidth = 0;
    int rows = 1;
    int perRow = 1; // buttons per row, or per column in the vertical kind
    int pages = 1;
    bool scrollBar = false;
    int firstVisible = 0;
    int perPage() const { return perRow * rows; }
};

Result compute(const Input& input);
// The rectangles of the buttons shown, from the first visible one on.
QList<QRect> place(const Input& input, const Result& result);
// A size snapped to whole rows (columns) and at least one minimal button.
QSize snapSize(TllTaskBarKind kind, const QSize& size, int minButtonWidth, int pictureSpace);
// The scroll bar's maximum (at least 1) and position for a first visible button.
int scrollMaximum(int first, int perPage, int buttons);
int scrollPosition(int first, int perPage, int buttons);
// The first visible button after a line down or up.
int scrolledFirst(int first, int perPage, int buttons, bool down);

struct PictureOptions {
    TPictureAlign align = paRightBottom;
    int width = 22;
    bool bevel = false;
    bool centered = true;
    bool ratio = true;
    bool maximize = true;
};
// Where the picture is drawn; empty without a usable picture.
QRect pictureRect(TllTaskBarKind kind, const QSize& bar, const PictureOptions& options, const QSize& picture);

struct FittedCaption {
    QString text;
    bool hint = false; // the full caption is worth a tool tip
};
FittedCaption fitCaption(const QFontMetrics& metrics, const QString& caption, int buttonWidth, int glyphWidth);

} // namespace llTaskBarLayout

class TllTaskBar;

class TllTaskButton : public TUnicodeSpeedButton {
    Q_OBJECT
public:
    explicit TllTaskButton(TllTaskBar* bar);
    ~TllTaskButton() override;

    QMdiSubWindow* Window() const { return window_; }
    void AttachWindow(QMdiSubWindow* window);
    // The full caption, shown whole as the tool tip when the button cuts it.
    const QString& FullCaption() const { return caption_; }
    void FitCaption();
    // Take the window's caption or icon again.
    void RefreshCaption();
    void RefreshIcon();

protected:
    void checkStateSet() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detachWindow();

    TllTaskBar* bar_;
    QPointer<QMdiSubWindow> window_;
    QString caption_;
};

class TllTaskBar : public QWidget {
    Q_OBJECT
public:
    explicit TllTaskBar(QWidget* parent = nullptr);
    ~TllTaskBar() override;

    // The area the bar follows; each bar keeps its own.
    void SetMdiArea(QMdiArea* area);
    QMdiArea* MdiArea() const { return area_; }

    TllTaskBarKind Kind() const { return kind_; }
    void SetKind(TllTaskBarKind kind);
    TllTaskBarAlign Align() const { return align_; }
    void SetAlign(TllTaskBarAlign align);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool ButtonTransparent() const { return buttonTransparent_; }
    void SetButtonTransparent(bool transparent);
    bool HideMinimizedMDI() const { return hideMinimized_; }
    void SetHideMinimizedMDI(bool hide);
    int MinButtonWidth() const { return minButtonWidth_; }
    void SetMinButtonWidth(int width);
    int MaxButtonWidth() const { return maxButtonWidth_; }
    void SetMaxButtonWidth(int width);
    bool SynchronizeCaption() const { return synchronizeCaption_; }
    void SetSynchronizeCaption(bool on);
    bool SynchronizeIcon() const { return synchronizeIcon_; }
    void SetSynchronizeIcon(bool on);
    void SetBitmap(const QPixmap& bitmap);
    void SetPicture(const QPixmap& picture);
    llTaskBarLayout::PictureOptions PictureOptions() const { return picture_; }
    void SetPictureOptions(const llTaskBarLayout::PictureOptions& options);

    // The buttons in creation order.
    const QList<TllTaskButton*>& Buttons() const { return buttons_; }
    int ButtonWidth() const { return layout_.buttonWidth; }
    int FirstVisible() const { return firstVisible_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TllTaskButton;

    void scheduleSynchronize();
    void synchronize();
    bool wantsButton(QMdiSubWindow* window) const;
    void addButton(QMdiSubWindow* window);
    void updateActiveButton();
    void buttonClicked(TllTaskButton* button);
    void layoutButtons();
    void placeButtons();
    void scrollBy(int action);
    void applySnappedSize(const QSize& size);
    llTaskBarLayout::Input layoutInput() const;
    Qt::Edges edgesAt(const QPoint& pos) const;
    void windowStateChanged(QMdiSubWindow* window);

    QPointer<QMdiArea> area_;
    QList<TllTaskButton*> buttons_;
    QScrollBar* scrollBar_;
    TllTaskBarKind kind_ = lltbHorizontal;
    TllTaskBarAlign align_ = llalBottom;
    bool flat_ = false;
    bool buttonTransparent_ = false;
    bool hideMinimized_ = true;
    bool synchronizeCaption_ = true;
    bool synchronizeIcon_ = true;
    int minButtonWidth_ = 22;
    int maxButtonWidth_ = 150;
    llTaskBarLayout::Result layout_{150};
    int firstVisible_ = 0;
    int active_ = -1;
    int counter_ = 0;
    QPixmap bitmap_;
    QPixmap pictureImage_;
    llTaskBarLayout::PictureOptions picture_;
    bool synchronizePending_ = false;
    Qt::Edges resizing_;
    QPoint resizeStart_;
    QSize resizeStartSize_;
};
