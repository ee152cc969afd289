/*
 * Shows the progress of a loop that holds the main thread and lets the user break it off. Almost
 * every accessor calls processCancelMessages before its own work; that runs one event pass behind
 * an application-wide filter, so a click or key in the window ends in cancelClicked and OnCancel
 * while the caller is still inside the accessor. The label, bar and button are children of one
 * parentless window. Their places are computed by hand, and arrangeButton must run again whenever
 * the button's text, its visibility or the window's width changes.
 */
#include "shell/Units/ZYL_ProgressDialog.h"

#include "foundation/ZylMainMdiArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

namespace {

constexpr int kProgressMargin = 10;

// Paint and resize events are left out on purpose of the test: they still reach other windows
// during a look, so those keep redrawing.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// While the dialog looks for a cancel only its own window hears the user, and other
// objects' timers wait for the caller's loop to end.
class CancelLookFilter : public QObject {
public:
    explicit CancelLookFilter(QWidget* window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Returning true swallows the event, so input to another window during the look is lost,
        // not kept for later.
        if (!isUserInput(type) && type != QEvent::Timer)
            return false;
        return !isOwn(watched);
    }

private:
    // Climbs from the receiver through its parents, so a child such as the button counts as the
    // window's own. The native window handle is not on that chain, yet input arrives there first;
    // without the second comparison a click would be dropped before the button saw it.
    bool isOwn(QObject* object) const {
        for (; object; object = object->parent())
            if (object == window_ || object == static_cast<QObject*>(window_->windowHandle()))
                return true;
        return false;
    }

    QWidget* window_;
};

// Escape, Enter and Return in the window press the cancel button. The button owns the
// filter, so it goes with the window.
class CancelKeys : public QObject {
public:
    explicit CancelKeys(QPushButton* button) : QObject(button), button_(button) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Escape && key != Qt::Key_Enter && key != Qt::Key_Return)
            return false;
        // click() emits clicked at once, so OnCancel has run by the time the filter returns. With
        // the button hidden or disabled nothing is clicked, but the key is still consumed.
        if (button_->isVisible() && button_->isEnabled())
            button_->click();
        return true;
    }

private:
    QPushButton* button_;
};

} // namespace

TZylProgressDialog::TZylProgressDialog(QObject* owner) : QObject(owner) {
    auto* window = new QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("ZylProgressDialogWindow"));
    // Closing only hides the window, because label_, bar_ and button_ are plain pointers to its
    // children and must stay valid until the destructor.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(400, 120);
    label_ = new QLabel(window);
    label_->setGeometry(kProgressMargin, kProgressMargin, window->width() - 2 * kProgressMargin, 13);
    bar_ = new QProgressBar(window);
    bar_->setTextVisible(false);
    bar_->setValue(0);
    // QRect::bottom() is the last pixel inside, hence the + 1. The label covers 10 to 23, so the
    // bar starts at 33 and ends at 49, and the button starts at 69.
    bar_->setGeometry(kProgressMargin, label_->geometry().bottom() + 1 + kProgressMargin, window->width() - 2 * kProgressMargin, 16);
    button_ = new QPushButton(QStringLiteral("&Cancel"), window);
    button_->setAutoDefault(false);
    button_->move(kProgressMargin, bar_->geometry().bottom() + 1 + 20);
    connect(button_, &QPushButton::clicked, this, &TZylProgressDialog::cancelClicked);
    window->installEventFilter(new CancelKeys(button_));
    window_ = window;
    arrangeButton();
}

TZylProgressDialog::~TZylProgressDialog() {
    // The window has no parent, so deleting the owner would not take it along; its children and
    // the key filter go with it.
    delete window_;
}

void TZylProgressDialog::processCancelMessages() {
    // An OnCancel handler that touches the dialog comes back here while the pass still runs;
    // pumping_ stops it from starting another. With the window hidden or cancelling off, accessors
    // run no events at all.
    if (pumping_ || !window_ || !window_->isVisible() || !cancelEnabled_)
        return;
    pumping_ = true;
    CancelLookFilter filter(window_);
    // The filter lives on the stack and must be installed for this one pass only; left in place it
    // would go on swallowing the program's input.
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
    pumping_ = false;
}

// Neither closes the window nor ends the loop: the handler has to leave a mark that the caller's
// loop checks.
void TZylProgressDialog::cancelClicked() {
    if (OnCancel)
        OnCancel(this);
}

void TZylProgressDialog::arrangeButton() {
    // The mnemonic's & takes no room, so it is left out of the measuring. A text 100 wide gives a
    // button of 110, placed at (400 - 110) / 2 = 145; a text of 60 falls back to 75.
    const int width = qMax(75, button_->fontMetrics().horizontalAdvance(button_->text().remove(QLatin1Char('&'))) + 10);
    button_->setGeometry((window_->width() - width) / 2, button_->y(), width, 25);
    // isVisibleTo also answers for a window not yet shown, where isVisible would be false and the
    // room for the button would be cut away. The height is 114 with the button and 69 without.
    const int bottom = button_->isVisibleTo(window_) ? button_->geometry().bottom() + 1
                                                     : bar_->geometry().bottom() + 1;
    window_->setFixedSize(window_->width(), bottom + 20);
}

int TZylProgressDialog::Position() {
    // The look comes first, so the value returned includes whatever OnCancel changed.
    processCancelMessages();
    return bar_->value();
}

void TZylProgressDialog::SetPosition(int position) {
    processCancelMessages();
    // QProgressBar ignores a value outside its range, so set the range before the position.
    bar_->setValue(position);
}

int TZylProgressDialog::Min() {
    processCancelMessages();
    return bar_->minimum();
}

void TZylProgressDialog::SetMin(int min) {
    processCancelMessages();
    bar_->setMinimum(min);
}

int TZylProgressDialog::Max() {
    processCancelMessages();
    return bar_->maximum();
}

void TZylProgressDialog::SetMax(int max) {
    processCancelMessages();
    bar_->setMaximum(max);
}

bool TZylProgressDialog::Smooth() {
    processCancelMessages();
    return smooth_;
}

void TZylProgressDialog::SetSmooth(bool smooth) {
    processCancelMessages();
    smooth_ = smooth;
}

int TZylProgressDialog::Step() {
    processCancelMessages();
    return step_;
}

void TZylProgressDialog::SetStep(int step) {
    processCancelMessages();
    step_ = step;
}

QString TZylProgressDialog::Caption() {
    processCancelMessages();
    return window_->windowTitle();
}

void TZylProgressDialog::SetCaption(const QString& caption) {
    processCancelMessages();
    window_->setWindowTitle(caption);
}

QString TZylProgressDialog::Message() {
    processCancelMessages();
    return label_->text();
}

void TZylProgressDialog::SetMessage(const QString& message) {
    processCancelMessages();
    label_->setText(message);
    // Painted at once, since an ordinary update would wait for an event pass that may not come.
    label_->repaint();
}

int TZylProgressDialog::Width() {
    processCancelMessages();
    return window_->width();
}

void TZylProgressDialog::SetWidth(int width) {
    processCancelMessages();
    // The window is resized first because arrangeButton centres the button by the window's width.
    window_->setFixedWidth(width);
    label_->resize(width - 2 * kProgressMargin, label_->height());
    bar_->resize(width - 2 * kProgressMargin, bar_->height());
    arrangeButton();
}

bool TZylProgressDialog::Visible() {
    processCancelMessages();
    return window_->isVisible();
}

void TZylProgressDialog::SetVisible(bool visible) {
    processCancelMessages();
    // Centred only when going from hidden to shown, so a repeated call leaves the window where the
    // user moved it.
    if (visible && !window_->isVisible())
        ZylCentreOnMainForm(window_);
    window_->setVisible(visible);
    label_->setVisible(visible);
    window_->repaint();
    if (!visible)
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
}

int TZylProgressDialog::DelayVisability() {
    processCancelMessages();
    return delayVisability_;
}

void TZylProgressDialog::SetDelayVisability(int delay) {
    processCancelMessages();
    delayVisability_ = delay;
}

bool TZylProgressDialog::CancelEnabled() const {
    return cancelEnabled_;
}

void TZylProgressDialog::SetCancelEnabled(bool enabled) {
    cancelEnabled_ = enabled;
    button_->setVisible(enabled);
    button_->setEnabled(enabled);
    arrangeButton();
}

QString TZylProgressDialog::CancelCaption() {
    processCancelMessages();
    return button_->text();
}

void TZylProgressDialog::SetCancelCaption(const QString& caption) {
    processCancelMessages();
    button_->setText(caption);
    // A long caption would be cut otherwise.
    arrangeButton();
}

void TZylProgressDialog::StepBy(int delta) {
    processCancelMessages();
    // Stops at the ends, unlike StepIt: 95 plus 10 in a range of 0 to 100 gives 100.
    bar_->setValue(qBound(bar_->minimum(), bar_->value() + delta, bar_->maximum()));
}

void TZylProgressDialog::StepIt() {
    processCancelMessages();
    // With a range of 0 to 100 and a step of 10, 95 gives 105 and wraps to 5, while 90 gives 100
    // and stays there.
    const int next = bar_->value() + step_;
    // Past the end the bar starts again, as the platform's bar does.
    bar_->setValue(next > bar_->maximum() ? bar_->minimum() + (next - bar_->maximum()) : next);
}
