/*
 * Keeps a set of buttons in step with the sub-windows of a QMdiArea, so that a click activates,
 * restores or minimizes a window. Child and visibility events end in scheduleSynchronize, whose
 * queued synchronize adds and deletes buttons, presses the active one and, if the set changed,
 * asks for a new layout. layoutButtons computes the arrangement and its page, and placeButtons
 * shows that page; scrolling changes firstVisible_ and calls placeButtons alone. active_ and
 * firstVisible_ are indexes into buttons_. The bar also paints its background and picture and can
 * be resized by dragging its free edges.
 */
#include "foundation/llTaskBar.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

constexpr int kEdgeGrip = 2;

bool windowIsMinimized(const QMdiSubWindow* window) {
    return window->windowState() & Qt::WindowMinimized;
}

} // namespace

// ---- TllTaskButton ----

TllTaskButton::TllTaskButton(TllTaskBar* bar) : TUnicodeSpeedButton(bar), bar_(bar) {
    // All buttons join one group, which lets updateActiveButton press the active button without
    // raising the others itself.
    SetGroupIndex(1);
}

TllTaskButton::~TllTaskButton() {
    detachWindow();
}

void TllTaskButton::AttachWindow(QMdiSubWindow* window) {
    // The filter on the former window goes first; otherwise its events would go on reaching this
    // button.
    detachWindow();
    window_ = window;
    window->installEventFilter(this);
    RefreshCaption();
    RefreshIcon();
}

void TllTaskButton::detachWindow() {
    if (window_)
        window_->removeEventFilter(this);
    window_ = nullptr;
    caption_.clear();
    setToolTip(QString());
}

void TllTaskButton::RefreshCaption() {
    caption_ = window_->windowTitle();
    FitCaption();
}

void TllTaskButton::RefreshIcon() {
    const QIcon icon = window_->windowIcon().isNull() ? QApplication::windowIcon() : window_->windowIcon();
    SetGlyph(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    FitCaption();
}

void TllTaskButton::FitCaption() {
    // The result depends on font, width and icon, so this has to run again after a change to one
    // of them.
    const auto fitted = llTaskBarLayout::fitCaption(fontMetrics(), caption_, width(), Glyph().isNull() ? 0 : 16);
    setText(fitted.text);
    setToolTip(fitted.hint ? caption_ : QString());
}

void TllTaskButton::checkStateSet() {
    TUnicodeSpeedButton::checkStateSet();
    // Bold text is usually wider, so the caption is fitted again after the font change.
    QFont bold = font();
    bold.setBold(isChecked());
    setFont(bold);
    FitCaption();
}

bool TllTaskButton::eventFilter(QObject* watched, QEvent* event) {
    // The window's teardown still sends it events; by then it is no longer a sub-window,
    // so neither it nor the pointer to it is read (the bar sees it go from the area).
    if (qobject_cast<QMdiSubWindow*>(watched) && watched == window_) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            bar_->windowStateChanged(window_);
            break;
        case QEvent::WindowTitleChange:
            // caption_ holds the full title, not the fitted text, so the comparison works however
            // much the button shortens it.
            if (bar_->SynchronizeCaption() && window_->windowTitle() != caption_)
                RefreshCaption();
            break;
        case QEvent::WindowIconChange:
            if (bar_->SynchronizeIcon())
                RefreshIcon();
            break;
        // wantsButton depends on visibility, so a hidden or shown window may lose or gain its
        // button.
        case QEvent::Hide:
        case QEvent::Show:
            bar_->scheduleSynchronize();
            break;
        default:
            break;
        }
    }
    return TUnicodeSpeedButton::eventFilter(watched, event);
}

// ---- TllTaskBar ----

TllTaskBar::TllTaskBar(QWidget* parent) : QWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    setAutoFillBackground(false);
    setMouseTracking(true);
    scrollBar_->setGeometry(minButtonWidth_ + 4, 2, llTaskBarLayout::ScrollBarThickness, llTaskBarLayout::ButtonHeight);
    scrollBar_->setRange(1, 1);
    scrollBar_->setValue(1);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();
    // actionTriggered reports slider actions and not setValue, so placeButtons can move the slider
    // without starting another scroll.
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, &TllTaskBar::scrollBy);
    resize(minButtonWidth_ + llTaskBarLayout::ScrollBarThickness + 6, llTaskBarLayout::ButtonHeight + 4);
}

TllTaskBar::~TllTaskBar() {
    if (area_) {
        area_->disconnect(this);
        area_->viewport()->removeEventFilter(this);
    }
    // The buttons go here and not in the QWidget destructor, because their event filters call bar_
    // and need it whole.
    qDeleteAll(buttons_);
    buttons_.clear();
}

void TllTaskBar::SetMdiArea(QMdiArea* area) {
    if (area_) {
        area_->disconnect(this);
        area_->viewport()->removeEventFilter(this);
    }
    area_ = area;
    if (area) {
        // Sub-windows are children of the viewport: their coming and going is seen there.
        area->viewport()->installEventFilter(this);
        connect(area, &QMdiArea::subWindowActivated, this, &TllTaskBar::scheduleSynchronize);
        connect(area, &QObject::destroyed, this, &TllTaskBar::scheduleSynchronize);
    }
    scheduleSynchronize();
}

void TllTaskBar::SetKind(TllTaskBarKind kind) {
    kind_ = kind;
    delete scrollBar_;
    // The scroll bar stands across the bar's own direction, so a change of kind replaces it. The
    // new object needs its signal connected again.
    scrollBar_ = new QScrollBar(kind == lltbHorizontal ? Qt::Vertical : Qt::Horizontal, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, &TllTaskBar::scrollBy);
    applySnappedSize(size());
}

void TllTaskBar::SetAlign(TllTaskBarAlign align) {
    align_ = align;
    applySnappedSize(size());
}

void TllTaskBar::SetFlat(bool flat) {
    flat_ = flat;
    for (TllTaskButton* button : buttons_)
        button->SetFlat(flat);
}

void TllTaskBar::SetButtonTransparent(bool transparent) {
    buttonTransparent_ = transparent;
    for (TllTaskButton* button : buttons_)
        button->SetTransparent(transparent);
}

void TllTaskBar::SetHideMinimizedMDI(bool hide) {
    hideMinimized_ = hide;
    for (TllTaskButton* button : buttons_) {
        QMdiSubWindow* window = button->Window();
        if (window && windowIsMinimized(window)) {
            if (hide) {
                window->hide();
            } else {
                // The window comes back without taking activation from the one in use; the
                // attribute is cleared so that later shows behave normally.
                window->setAttribute(Qt::WA_ShowWithoutActivating);
                window->show();
                window->setAttribute(Qt::WA_ShowWithoutActivating, false);
            }
        }
    }
}

void TllTaskBar::SetMinButtonWidth(int width) {
    // Keeps the minimum at or below the maximum: with a maximum of 150, a request for 160 is
    // ignored, so raise the maximum first.
    if (width == minButtonWidth_ || width > maxButtonWidth_)
        return;
    minButtonWidth_ = width;
    applySnappedSize(size());
    layoutButtons();
}

void TllTaskBar::SetMaxButtonWidth(int width) {
    if (width == maxButtonWidth_ || width < minButtonWidth_)
        return;
    maxButtonWidth_ = width;
    layoutButtons();
}

void TllTaskBar::SetSynchronizeCaption(bool on) {
    synchronizeCaption_ = on;
    if (on)
        for (TllTaskButton* button : buttons_)
            if (button->Window())
                button->RefreshCaption();
}

void TllTaskBar::SetSynchronizeIcon(bool on) {
    synchronizeIcon_ = on;
    if (on)
        for (TllTaskButton* button : buttons_)
            if (button->Window())
                button->RefreshIcon();
}

void TllTaskBar::SetBitmap(const QPixmap& bitmap) {
    bitmap_ = bitmap;
    update();
}

void TllTaskBar::SetPicture(const QPixmap& picture) {
    pictureImage_ = picture;
    layoutButtons();
}

void TllTaskBar::SetPictureOptions(const llTaskBarLayout::PictureOptions& options) {
    picture_ = options;
    layoutButtons();
}

QSize TllTaskBar::sizeHint() const {
    return size();
}

void TllTaskBar::scheduleSynchronize() {
    // A burst of events leads to one pass. Queuing also matters because ChildAdded can arrive
    // while the child is still under construction.
    if (synchronizePending_)
        return;
    synchronizePending_ = true;
    QMetaObject::invokeMethod(this, &TllTaskBar::synchronize, Qt::QueuedConnection);
}

bool TllTaskBar::wantsButton(QMdiSubWindow* window) const {
    // A window hidden while not minimized was closed and kept, not minimized away.
    return !window->isHidden() || windowIsMinimized(window);
}

void TllTaskBar::synchronize() {
    // Cleared first, so that a change made during the pass can schedule another.
    synchronizePending_ = false;
    const QList<QMdiSubWindow*> windows = area_ ? area_->subWindowList(QMdiArea::CreationOrder)
                                                : QList<QMdiSubWindow*>();
    bool changed = false;
    for (QMdiSubWindow* window : windows) {
        if (!wantsButton(window))
            continue;
        const bool known = std::any_of(buttons_.cbegin(), buttons_.cend(),
                                       [window](TllTaskButton* b) { return b->Window() == window; });
        if (!known) {
            addButton(window);
            changed = true;
        }
    }
    // Going backwards keeps the indexes still to be visited valid after takeAt.
    for (int i = int(buttons_.size()) - 1; i >= 0; --i) {
        QMdiSubWindow* window = buttons_[i]->Window();
        if (!window || !windows.contains(window) || !wantsButton(window)) {
            delete buttons_.takeAt(i);
            changed = true;
        }
    }
    // Runs after the list has its final order, since active_ is an index into it, and before
    // layoutButtons, which passes active_ on.
    updateActiveButton();
    if (changed)
        layoutButtons();
}

void TllTaskBar::addButton(QMdiSubWindow* window) {
    auto* button = new TllTaskButton(this);
    buttons_ << button;
    // Counts buttons created and is not lowered when one is deleted, so a new button does not
    // repeat an earlier number.
    ++counter_;
    button->hide();
    button->setObjectName(objectName() + QStringLiteral("llTaskButton") + QString::number(counter_));
    // A provisional place, with the width that AttachWindow needs for fitting the caption. The
    // button is already in the list, hence the - 1: the third one at width 100 gets x = 2 * 102 +
    // 1 = 205.
    button->setGeometry(int(buttons_.size() - 1) * (layout_.buttonWidth + 2) + 1, 1, layout_.buttonWidth,
                        llTaskBarLayout::ButtonHeight);
    button->SetTransparent(buttonTransparent_);
    button->SetFlat(flat_);
    button->AttachWindow(window);
    connect(button, &QAbstractButton::clicked, this, [this, button] { buttonClicked(button); });
    // A window minimized before its filter was installed sends no state change to react to. Hiding
    // it schedules one more pass, in which wantsButton keeps the button because the window is
    // minimized.
    if (hideMinimized_ && windowIsMinimized(window))
        window->hide();
}

void TllTaskBar::updateActiveButton() {
    QMdiSubWindow* current = area_ ? area_->activeSubWindow() : nullptr;
    int index = -1;
    for (int i = 0; i < buttons_.size(); ++i)
        if (current && buttons_[i]->Window() == current)
            index = i;
    // Stays -1 when no window is active or the active one has no button.
    active_ = index;
    if (index >= 0)
        buttons_[index]->SetDown(true);
    else
        for (TllTaskButton* button : buttons_)
            button->SetDown(false);
}

void TllTaskBar::buttonClicked(TllTaskButton* button) {
    QMdiSubWindow* window = button->Window();
    if (!window || !area_)
        return;
    // A click on the active, visible window toggles it between minimized and normal. An active
    // window that is hidden takes the other branch, which restores it if minimized and activates
    // it again.
    if (window == area_->activeSubWindow() && window->isVisible()) {
        if (windowIsMinimized(window))
            window->showNormal();
        else
            window->showMinimized();
    } else {
        if (windowIsMinimized(window))
            window->showNormal();
        area_->setActiveSubWindow(window);
        // Set at once so that a layout before the queued pass already uses the clicked button.
        active_ = int(buttons_.indexOf(button));
    }
    scheduleSynchronize();
}

void TllTaskBar::windowStateChanged(QMdiSubWindow* window) {
    if (!hideMinimized_)
        return;
    if (windowIsMinimized(window)) {
        // After the sub-window has handled its new state, which shows it as an icon.
        QPointer<QMdiSubWindow> minimized(window);
        QMetaObject::invokeMethod(this, [this, minimized] {
            // By the time this runs the window may be gone or restored, or the option switched
            // off, so all three are tested again.
            if (minimized && hideMinimized_ && windowIsMinimized(minimized))
                minimized->hide();
        }, Qt::QueuedConnection);
    } else if (window->isHidden()) {
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

llTaskBarLayout::Input TllTaskBar::layoutInput() const {
    llTaskBarLayout::Input input;
    input.kind = kind_;
    input.bar = size();
    input.buttons = int(buttons_.size());
    input.minButtonWidth = minButtonWidth_;
    input.maxButtonWidth = maxButtonWidth_;
    input.pictureSpace = pictureImage_.isNull() ? 0 : picture_.width;
    input.pictureAlign = picture_.align;
    input.active = active_;
    return input;
}

void TllTaskBar::layoutButtons() {
    // The input carries active_ but not the scrolled page, so a new layout drops the user's
    // scrolling.
    layout_ = llTaskBarLayout::compute(layoutInput());
    firstVisible_ = layout_.firstVisible;
    scrollBar_->setVisible(layout_.scrollBar);
    placeButtons();
}

void TllTaskBar::placeButtons() {
    llTaskBarLayout::Result shown = layout_;
    // The page comes from firstVisible_, which scrollBy may have moved since the layout was
    // computed.
    shown.firstVisible = firstVisible_;
    const QList<QRect> rects = llTaskBarLayout::place(layoutInput(), shown);
    setUpdatesEnabled(false);
    for (int i = 0; i < buttons_.size(); ++i) {
        TllTaskButton* button = buttons_[i];
        // With firstVisible_ at 4 and three rectangles, buttons 4, 5 and 6 take places 0 to 2 and
        // the rest are hidden.
        const int shownAt = i - firstVisible_;
        if (shownAt < 0 || shownAt >= rects.size()) {
            button->hide();
            continue;
        }
        button->setGeometry(rects[shownAt]);
        // Needs the new width, so it follows setGeometry.
        button->FitCaption();
        button->show();
    }
    const int count = int(buttons_.size());
    scrollBar_->blockSignals(true);
    scrollBar_->setRange(1, llTaskBarLayout::scrollMaximum(firstVisible_, layout_.perPage(), count));
    scrollBar_->setValue(llTaskBarLayout::scrollPosition(firstVisible_, layout_.perPage(), count));
    scrollBar_->blockSignals(false);
    setUpdatesEnabled(true);
    update();
}

void TllTaskBar::scrollBy(int action) {
    const int count = int(buttons_.size());
    const bool down = action == QAbstractSlider::SliderSingleStepAdd;
    if (down || action == QAbstractSlider::SliderSingleStepSub) {
        firstVisible_ = llTaskBarLayout::scrolledFirst(firstVisible_, layout_.perPage(), count, down);
        placeButtons();
    }
    // Other scroll actions do nothing: the slider goes back to the page shown, which the
    // slider applies once this handler returns.
    scrollBar_->setSliderPosition(llTaskBarLayout::scrollPosition(firstVisible_, layout_.perPage(), count));
}

void TllTaskBar::applySnappedSize(const QSize& wanted) {
    const int pictureSpace = pictureImage_.isNull() ? 0 : picture_.width;
    const QSize snapped = llTaskBarLayout::snapSize(kind_, wanted, minButtonWidth_, pictureSpace);
    // A bar docked on a side that suits its kind fixes its size across its direction and leaves
    // the length to its parent; other combinations resize both ways.
    if (kind_ == lltbHorizontal && (align_ == llalTop || align_ == llalBottom))
        setFixedHeight(snapped.height());
    else if (kind_ == lltbVertical && (align_ == llalLeft || align_ == llalRight))
        setFixedWidth(snapped.width());
    else
        resize(snapped);
}

void TllTaskBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int t = llTaskBarLayout::ScrollBarThickness;
    // A picture at the right or bottom pushes the scroll bar inwards: one 50 wide moves it by 52.
    // picture_.width is measured along the bar, so it serves both kinds.
    const int pictureShift = !pictureImage_.isNull() && picture_.align == paRightBottom ? picture_.width + 2 : 0;
    if (kind_ == lltbHorizontal)
        scrollBar_->setGeometry(width() - t - 2 - pictureShift, 2, t, height() - 4);
    else
        scrollBar_->setGeometry(2, height() - t - 2 - pictureShift, width() - 4, t);
    layoutButtons();
}

void TllTaskBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (!bitmap_.isNull())
        painter.drawTiledPixmap(rect(), bitmap_);
    if (pictureImage_.isNull())
        return;
    const QRect target = llTaskBarLayout::pictureRect(kind_, size(), picture_, pictureImage_.size());
    if (target.isEmpty())
        return;
    painter.drawPixmap(target, pictureImage_);
    if (picture_.bevel) {
        // For a picture at 10,10 of 32 by 32 the frame runs from 9 to 41: the dark lines fall just
        // outside the picture, the light ones on its last row and column.
        const QRect frame = target.adjusted(-1, -1, 0, 0);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
    }
}

bool TllTaskBar::eventFilter(QObject* watched, QEvent* event) {
    if (area_ && watched == area_->viewport()
        && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        scheduleSynchronize();
    return QWidget::eventFilter(watched, event);
}

Qt::Edges TllTaskBar::edgesAt(const QPoint& pos) const {
    // A docked bar can be dragged by the edge facing away from its dock, a free one by all four.
    Qt::Edges free;
    switch (align_) {
    case llalTop: free = Qt::BottomEdge; break;
    case llalBottom: free = Qt::TopEdge; break;
    case llalLeft: free = Qt::RightEdge; break;
    case llalRight: free = Qt::LeftEdge; break;
    case llalNone: free = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge; break;
    }
    Qt::Edges near;
    // With a grip of 2 and a width of 200, x 0 and 1 count as left, 198 and 199 as right.
    if (pos.y() < kEdgeGrip)
        near |= Qt::TopEdge;
    if (pos.y() >= height() - kEdgeGrip)
        near |= Qt::BottomEdge;
    if (pos.x() < kEdgeGrip)
        near |= Qt::LeftEdge;
    if (pos.x() >= width() - kEdgeGrip)
        near |= Qt::RightEdge;
    return near & free;
}

void TllTaskBar::mousePressEvent(QMouseEvent* event) {
    // A bar as large as its parent cannot be resized by dragging.
    const bool fillsParent = parentWidget() && size() == parentWidget()->size();
    resizing_ = event->button() == Qt::LeftButton && !fillsParent ? edgesAt(event->position().toPoint())
                                                                   : Qt::Edges();
    // Global coordinates, because the bar's own origin may move while a top or left edge is
    // dragged.
    resizeStart_ = event->globalPosition().toPoint();
    resizeStartSize_ = size();
    QWidget::mousePressEvent(event);
}

void TllTaskBar::mouseMoveEvent(QMouseEvent* event) {
    if (resizing_) {
        const QPoint delta = event->globalPosition().toPoint() - resizeStart_;
        // Measured from the size at the press rather than the last step, so snapping does not
        // swallow small movements. Dragging the top edge up by 40 gives a delta.y() of -40 and
        // asks for a height 40 larger.
        QSize wanted = resizeStartSize_;
        if (resizing_ & Qt::BottomEdge)
            wanted.rheight() += delta.y();
        if (resizing_ & Qt::TopEdge)
            wanted.rheight() -= delta.y();
        if (resizing_ & Qt::RightEdge)
            wanted.rwidth() += delta.x();
        if (resizing_ & Qt::LeftEdge)
            wanted.rwidth() -= delta.x();
        applySnappedSize(wanted);
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    if (vertical && horizontal)
        setCursor(edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)
                      ? Qt::SizeFDiagCursor
                      : Qt::SizeBDiagCursor);
    else if (vertical)
        setCursor(Qt::SizeVerCursor);
    else if (horizontal)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void TllTaskBar::mouseReleaseEvent(QMouseEvent* event) {
    resizing_ = Qt::Edges();
    unsetCursor();
    QWidget::mouseReleaseEvent(event);
}

void TllTaskBar::leaveEvent(QEvent* event) {
    // During a drag the pointer can leave the bar, and the resize cursor has to stay.
    if (!resizing_)
        unsetCursor();
    QWidget::leaveEvent(event);
}
