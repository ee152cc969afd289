/*
 * Works out, makes and draws the thumbnails of a list window and holds the dialog for their size.
 * The box in the settings governs all of it: the size is computed from it, the picture is scaled
 * to that size, and the drawing centres both box and picture in the icon rectangle. With the
 * canvas on, the size is 4 pixels smaller each way than the fitted picture, which leaves the
 * drawing 2 pixels a side for the frame.
 */
#include "shell/Units/ZylDBListThumbnails.h"

#include "foundation/ZylGraphics.h"
#include "foundation/ZylMainMdiArea.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinBox = 32;
constexpr int kMaxBox = 1024;
constexpr int kFrame = 4;

bool acceptedBoxSide(int value) {
    return value >= kMinBox && value <= kMaxBox;
}

} // namespace

void TZylDBThumbProperties::SetMaxWidth(int value) {
    if (acceptedBoxSide(value))
        settings_.box.setWidth(value);
}

void TZylDBThumbProperties::SetMaxHeight(int value) {
    if (acceptedBoxSide(value))
        settings_.box.setHeight(value);
}

// The labels and edits get their parent when the layouts take them in, so the dialog on the stack
// deletes them all when it goes out of scope.
bool TZylDBThumbProperties::EditSize(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Miniatyrstørrelse"));
    dialog.resize(200, 150);
    auto* widthEdit = new QLineEdit(QString::number(MaxWidth()));
    auto* heightEdit = new QLineEdit(QString::number(MaxHeight()));
    widthEdit->setObjectName(QStringLiteral("Bredde"));
    heightEdit->setObjectName(QStringLiteral("Hoyde"));
    auto* widthLabel = new QLabel(QStringLiteral("&Bredde"));
    auto* heightLabel = new QLabel(QStringLiteral("&Høyde"));
    widthLabel->setBuddy(widthEdit);
    heightLabel->setBuddy(heightEdit);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    for (auto [label, edit] : {std::pair{widthLabel, widthEdit}, std::pair{heightLabel, heightEdit}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(edit);
        layout->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    ZylCentreOnMainForm(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool widthOk = false;
    bool heightOk = false;
    const int width = widthEdit->text().trimmed().toInt(&widthOk);
    const int height = heightEdit->text().trimmed().toInt(&heightOk);
    // Both texts are parsed before either is stored, so a bad height cannot leave a new width
    // behind.
    if (!widthOk || !heightOk)
        return false;
    // Each setter checks its own side: 100 by 5000 changes the width and leaves the height as it
    // was.
    SetMaxWidth(width);
    SetMaxHeight(height);
    return true;
}

QSize ZylThumbnailSize(const QSize& picture, const TZylThumbnailSettings& settings) {
    if (picture.isEmpty())
        return {};
    // The smaller ratio wins, so both sides fit. A 200 by 100 picture in a 64 by 64 box has the
    // ratios 0.32 and 0.64 and becomes 64 by 32, or 60 by 28 with the canvas.
    double factor = 1.0;
    if (picture.width() > settings.box.width() || picture.height() > settings.box.height())
        factor = std::min(double(settings.box.width()) / picture.width(),
                          double(settings.box.height()) / picture.height());
    QSize size(int(std::lround(picture.width() * factor)), int(std::lround(picture.height() * factor)));
    if (settings.drawCanvas)
        size -= QSize(kFrame, kFrame);
    // Long, narrow pictures end here: 1000 by 40 in a 64 by 64 box gives 64 by 3, and the frame
    // takes the height to -1.
    if (size.width() < 1 || size.height() < 1)
        return {};
    return size;
}

QImage ZylMakeThumbnail(const QByteArray& pictureBytes, const TZylThumbnailSettings& settings) {
    QImage picture;
    try {
        if (!LoadPictureFromLOB(QVariant(pictureBytes), picture))
            return {};
    } catch (const EGraphicError&) {
        return {};
    }
    const QSize size = ZylThumbnailSize(picture.size(), settings);
    if (size.isEmpty())
        return {};
    // The proportions are already in the computed size, so the aspect ratio is ignored here to get
    // exactly that size.
    if (settings.quickStretch)
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return zyl::resampleImage(picture, size, settings.filter);
}

void ZylDrawThumbnail(QPainter& painter, const QRect& iconRect, const QImage& thumbnail,
                      const TZylThumbnailSettings& settings) {
    painter.save();
    const QSize box = settings.box;
    const QRect boxRect(iconRect.left() + (iconRect.width() - box.width()) / 2,
                        iconRect.top() + (iconRect.height() - box.height()) / 2, box.width(), box.height());
    if (settings.drawCanvas) {
        painter.fillRect(boxRect, QColor(0xC0, 0xC0, 0xC0));
        // QRect's right and bottom are the last pixels inside the rectangle, so the lines stay
        // within the box.
        const int l = boxRect.left(), t = boxRect.top(), r = boxRect.right(), b = boxRect.bottom();
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(l, b, r, b);
        painter.drawLine(r, t, r, b);
        painter.drawLine(l + 1, b - 1, r - 1, b - 1);
        painter.drawLine(r - 1, t + 1, r - 1, b - 1);
        painter.setPen(Qt::white);
        painter.drawLine(l + 1, t + 1, r - 2, t + 1);
        painter.drawLine(l + 1, t + 1, l + 1, b - 2);
    }
    if (!thumbnail.isNull()) {
        // A 60 pixel wide picture in a 64 pixel box lands exactly at the 2 pixel limit; the limit
        // acts on wider ones, such as those made without the canvas.
        const int x = std::max(iconRect.left() + (iconRect.width() - thumbnail.width()) / 2, boxRect.left() + 2);
        const int y = std::max(iconRect.top() + (iconRect.height() - thumbnail.height()) / 2, boxRect.top() + 2);
        painter.drawImage(x, y, thumbnail);
    }
    painter.restore();
}
