/*
 * Builds a message dialog's buttons from a list of captions and turns a click into a result code.
 * Icon and check box exist only once the caller adds them, and only the buttons are placed here.
 * placeButtons also fixes the dialog's size, so it needs the final width and top.
 */
#include "foundation/ZylButtonDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kButtonHeight = 25;
constexpr int kGap = 10;
} // namespace

ZylButtonDialog::ZylButtonDialog(const QString& caption, const QStringList& buttonCaptions, int cancelIndex,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(this)),
      cancelIndex_(cancelIndex) {
    setWindowTitle(caption);
    for (int i = 0; i < buttonCaptions.size(); ++i) {
        auto* button = new QPushButton(buttonCaptions.at(i), this);
        connect(button, &QPushButton::clicked, this, [this, i] { done(i + 1); });
        buttons_.append(button);
    }
}

QCheckBox* ZylButtonDialog::addSuppressCheckBox() {
    suppress_ = new QCheckBox(QStringLiteral("&Ikke vis denne meldingen igjen"), this);
    return suppress_;
}

QLabel* ZylButtonDialog::addIconLabel() {
    icon_ = new QLabel(this);
    return icon_;
}

int ZylButtonDialog::buttonWidth() const {
    int width = 60;
    for (QPushButton* button : buttons_)
        width = qMax(width, qMax(fontMetrics().horizontalAdvance(button->text()) + 10, button->sizeHint().width()));
    return width;
}

void ZylButtonDialog::placeButtons(int top, int width) {
    const int step = buttonWidth() + kGap;
    // Two buttons 60 wide in a width of 300: the step is 70, the row starts at (300 - 140) / 2 =
    // 80, and the buttons stand at 80 and 150.
    const int first = (width - int(buttons_.size()) * step) / 2;
    int height = kButtonHeight;
    for (QPushButton* button : buttons_)
        height = qMax(height, button->sizeHint().height());
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_.at(i)->setGeometry(first + i * step, top, step - kGap, height);
    setFixedSize(width, top + height + kGap);
}

void ZylButtonDialog::reject() {
    // A cancel index outside the list leaves the dialog open; index 1 ends it with result 2.
    if (cancelIndex_ >= 0 && cancelIndex_ < buttons_.size())
        done(cancelIndex_ + 1);
}
