/*
 * Shows a picture-shaped start-up window with the program name and version painted over it.
 * ShowSplashScreen and FreeSplashScreen own the single instance through the SplashScreen global,
 * which other code may test for null.
 */
#include "shell/Forms/ZYLF_FSplash.h"

#include "foundation/ZylBuiltInImage.h"
#include "foundation/ZylFileVersion.h"
#include "shell/Units/ZylShellResources.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <utility>

TSplashScreen* SplashScreen = nullptr;

namespace {

// Makes a white, bold label with a see-through background at a fixed spot. Such labels must be
// created after Image, since later siblings are stacked on top.
QLabel* boldLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    ZylInitShellResources();
    QPixmap picture = QPixmap::fromImage(ZylReadBuiltInImage(QStringLiteral(":/shell/splash.png"), "png"));
    // The top-left pixel's colour is the picture's transparent colour.
    const QBitmap mask = picture.createMaskFromColor(picture.toImage().pixelColor(0, 0), Qt::MaskInColor);
    picture.setMask(mask);
    setAttribute(Qt::WA_TranslucentBackground);
    // The window gets the same mask as the picture, so its outline follows the picture and not its
    // rectangle.
    setMask(mask);
    setFixedSize(picture.size());
    setCursor(Qt::WaitCursor);

    Image = new QLabel(this);
    Image->setPixmap(picture);
    Image->setGeometry(0, 0, picture.width(), picture.height());
    LblApplicationName = boldLabel(this, QStringLiteral("Zylvard"), 8, 161);
    LblVersion = boldLabel(this, QStringLiteral("Versjon ") + ZylProgramVersion(), 8, 176);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void ShowSplashScreen() {
    // A repeated call replaces the window instead of leaking the first one.
    FreeSplashScreen();
    SplashScreen = new TSplashScreen;
    SplashScreen->show();
    // Paints directly, because no message loop need be running yet to deliver a paint event.
    SplashScreen->repaint();
}

void FreeSplashScreen() {
    // The global is null before the window's destructor runs, so nothing can reach a
    // half-destroyed window through it.
    delete std::exchange(SplashScreen, nullptr);
}

QString ZylProgramVersion() {
    return VersionNumberToString(GetFileVersionNumber(QCoreApplication::applicationFilePath()));
}
