/*
 * Builds and runs message dialogs with freely captioned buttons and can remember an answer so that
 * a message is not shown again. The two create functions lay out a ZylButtonDialog from top to
 * bottom without showing it; ZylMessageDlgEx and ZylCustomButtonDialog run it on the GUI thread
 * and return the pressed index. When a message hook is installed, both hand the question to
 * ZylMessageBox instead, so no dialog is built.
 */
#include "foundation/ZylMessageDlg.h"

#include "foundation/ZylButtonDialog.h"
#include "foundation/ZylFormat.h"
#include "foundation/ZylSuppressedMessages.h"
#include "foundation/ZYL_Errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>

#include <optional>

namespace {

constexpr int kMessageWidth = 450;
constexpr int kCustomMinWidth = 200;

// The label height the text needs: the row count estimated from the text width
// (plus spare rows), or more when explicit line breaks need it.
int labelHeight(const QWidget& dialog, const QString& text, int labelWidth, int spareRows, int plainHeight) {
    const QFontMetrics metrics = dialog.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text);
    // The advance is measured as if the text were one line. With a text width of 1000, a label
    // width of 370, two spare rows and a row height of 16 this gives (2 + 2) * 16 = 64.
    const int estimated = textWidth > labelWidth ? (textWidth / labelWidth + spareRows) * metrics.height() : plainHeight;
    // The rectangle is made far taller than a text needs, so only the width limits the wrapping.
    // This measure catches short lines separated by line breaks, which the estimate above counts
    // as one.
    const QRect needed = metrics.boundingRect(QRect(0, 0, labelWidth, 1 << 20), Qt::TextWordWrap, text);
    return qMax(estimated, needed.height());
}

bool isWiderThan(const QWidget& dialog, const QString& text, int width) {
    return dialog.fontMetrics().horizontalAdvance(text) > width;
}

std::optional<QStyle::StandardPixmap> standardIconOf(ZylMessageType type) {
    switch (type) {
    case ZylMessageType::Warning: return QStyle::SP_MessageBoxWarning;
    case ZylMessageType::Error: return QStyle::SP_MessageBoxCritical;
    case ZylMessageType::Information: return QStyle::SP_MessageBoxInformation;
    case ZylMessageType::Confirmation: return QStyle::SP_MessageBoxQuestion;
    case ZylMessageType::Custom:
    case ZylMessageType::Plain: break;
    }
    // No value means that no icon label is added.
    return std::nullopt;
}

// Tests answer every box of the program through the message hook; so do these.
bool messageHookInstalled() {
    // The hook can only be looked at by exchanging it, so an empty one goes in and the old one
    // comes out. It must be put back, or later boxes would no longer reach it.
    ZylMessageHook hook = ZylSetMessageHook({});
    // Read before the move below, after which the content of hook is unspecified.
    const bool installed = bool(hook);
    ZylSetMessageHook(std::move(hook));
    return installed;
}

// Widgets belong to the GUI thread: a worker's call waits there for the answer.
template <class Show>
int onGuiThread(Show show) {
    // Needs an existing application object, whose thread is taken as the GUI thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return show();
    // Stays -1, no button, if the call cannot be delivered.
    int pressed = -1;
    QMetaObject::invokeMethod(app, [&] { pressed = show(); }, Qt::BlockingQueuedConnection);
    return pressed;
}

} // namespace

std::unique_ptr<ZylButtonDialog> ZylCreateMessageDlg(const QString& caption, ZylMessageType type,
                                                     const QString& text, const QStringList& buttonCaptions,
                                                     int defaultIndex, int cancelIndex, bool offerSuppress,
                                                     QWidget* parent) {
    // The dialog needs at least one button to be answered with.
    ZYL_ASSERT(!buttonCaptions.isEmpty());
    auto dialog = std::make_unique<ZylButtonDialog>(caption, buttonCaptions, cancelIndex, parent);
    // Four buttons of width 100 need 4 * 110 + 20 = 460, so the dialog grows from 450 to 460;
    // three need 350 and leave it at 450.
    const int buttonWidth = dialog->buttonWidth();
    // Wider only when the buttons would not fit in one row.
    const int width = qMax(kMessageWidth, int(buttonCaptions.size()) * (buttonWidth + 10) + 20);

    if (const std::optional<QStyle::StandardPixmap> icon = standardIconOf(type)) {
        QLabel* iconLabel = dialog->addIconLabel();
        iconLabel->setPixmap(dialog->style()->standardIcon(*icon, nullptr, dialog.get()).pixmap(32, 32));
        iconLabel->setGeometry(10, 10, 32, 32);
    }

    QLabel* label = dialog->textLabel();
    // The text starts at 60, to the right of the icon, and keeps 20 free at the right edge: 370 of
    // the usual 450. The column stays reserved when the type has no icon.
    const int labelWidth = width - 60 - 20;
    const int textHeight = dialog->fontMetrics().height();
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(60, 10, labelWidth, labelHeight(*dialog, text, labelWidth, 2, 2 * textHeight));

    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free one: a
    // label at 10 with height 32 has bottom 41, and the next item counts from 42.
    int bottom = label->geometry().bottom() + 1;
    if (offerSuppress) {
        QCheckBox* box = dialog->addSuppressCheckBox();
        // The larger of the measured text plus room for the tick square and the style's own hint,
        // so that the caption is not cut off.
        const int boxWidth = qMax(dialog->fontMetrics().horizontalAdvance(box->text()) + 20, box->sizeHint().width());
        box->setGeometry(10, bottom + 15, boxWidth, box->sizeHint().height());
        bottom = box->geometry().bottom() + 1;
    }
    // Comes after the optional check box, because bottom then lies below whichever item is last.
    dialog->placeButtons(bottom + 10, width);

    // An index outside the captions, such as -1, leaves the choice of a default button to the
    // dialog.
    if (defaultIndex >= 0 && defaultIndex < buttonCaptions.size()) {
        QPushButton* button = dialog->buttons().at(defaultIndex);
        button->setDefault(true);
        button->setFocus();
    }
    return dialog;
}

std::unique_ptr<ZylButtonDialog> ZylCreateCustomButtonDialog(const QString& caption, const QString& text,
                                                             const QStringList& buttonCaptions, int cancelIndex,
                                                             QWidget* parent) {
    ZYL_ASSERT(!buttonCaptions.isEmpty());
    auto dialog = std::make_unique<ZylButtonDialog>(caption, buttonCaptions, cancelIndex, parent);
    // One button of width 75 needs 105 and is raised to the minimum of 200; three need 3 * 85 + 20
    // = 275.
    const int width = qMax(int(buttonCaptions.size()) * (dialog->buttonWidth() + 10) + 20, kCustomMinWidth);

    QLabel* label = dialog->textLabel();
    // No icon column here, just a margin of 10 on either side.
    const int labelWidth = width - 20;
    // A line break counts as wrapping even in a short text, since a label one row high would hide
    // the rows after the first.
    const bool wraps = isWiderThan(*dialog, text, labelWidth) || text.contains(QLatin1Char('\n'));
    label->setText(text);
    label->setWordWrap(wraps);
    // A single row is centred; several rows read from the left.
    label->setAlignment(wraps ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignHCenter | Qt::AlignTop);
    const int textHeight = dialog->fontMetrics().height();
    label->setGeometry(10, 10, labelWidth,
                       wraps ? labelHeight(*dialog, text, labelWidth, 3, textHeight) : textHeight);
    dialog->placeButtons(label->geometry().bottom() + 1 + 10, width);
    return dialog;
}

int ZylMessageDlgEx(const QString& caption, ZylMessageType type, const QString& message, const QVariantList& args,
                    const QStringList& buttonCaptions, int defaultIndex, int cancelIndex,
                    const QString& registryKey) {
    ZYL_ASSERT(!buttonCaptions.isEmpty());
    // Without a key the message is neither looked up nor offered with a check box.
    const bool remembers = !registryKey.isEmpty();
    // Made from the message before its arguments are filled in, so an answer remembered once also
    // holds for the same message with other arguments.
    const QString signature = ZylMessageSignature(caption, type, message, buttonCaptions, defaultIndex, cancelIndex);
    // A suppressed message returns before the hook is considered, so the hook does not see it.
    if (remembers && ZylIsMessageSuppressed(registryKey, signature))
        return defaultIndex;

    const QString text = ZylFormat(message, args);
    // Answers that come through the hook are not remembered, as the check box exists only in the
    // real dialog.
    if (messageHookInstalled())
        return ZylMessageBox(type, caption, text, buttonCaptions, defaultIndex, cancelIndex);

    bool ticked = false;
    const int pressed = onGuiThread([&] {
        // Created, run and destroyed inside the lambda, so the widget's whole life is spent on the
        // GUI thread.
        const std::unique_ptr<ZylButtonDialog> dialog = ZylCreateMessageDlg(
            caption, type, text, buttonCaptions, defaultIndex, cancelIndex, remembers, QApplication::activeWindow());
        dialog->exec();
        // The check box was added only if remembers is true, so that is tested before the box is
        // used.
        ticked = remembers && dialog->suppressCheckBox()->isChecked();
        return dialog->pressedIndex();
    });
    // Only a ticked box answered with the default is remembered: a remembered
    // message always answers the default, so a tick on "cancel" must not turn later
    // confirmations into silent ones.
    if (ticked && pressed == defaultIndex)
        ZylSuppressMessage(registryKey, signature);
    return pressed;
}

int ZylCustomButtonDialog(const QString& caption, const QString& text, const QStringList& buttonCaptions,
                          int cancelIndex) {
    ZYL_ASSERT(!buttonCaptions.isEmpty());
    // The -1 passes on that this kind of dialog has no default button.
    if (messageHookInstalled())
        return ZylMessageBox(ZylMessageType::Custom, caption, text, buttonCaptions, -1, cancelIndex);
    return onGuiThread([&] {
        const std::unique_ptr<ZylButtonDialog> dialog =
            ZylCreateCustomButtonDialog(caption, text, buttonCaptions, cancelIndex, QApplication::activeWindow());
        dialog->exec();
        return dialog->pressedIndex();
    });
}
