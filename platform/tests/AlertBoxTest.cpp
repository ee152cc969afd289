// The alert box program's box: its buttons by kind, the exit code each names, and a
// start without its three arguments.
#include "platform/alertbox/AlertBox.h"
#include "platform/alertbox/AlertBoxProtocol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the poll read from the box, copied out because the box is gone once runAlertBox returns.
struct Seen {
    QString title;
    QString text;
    QStringList buttons;
    bool onTop = false;
};

// Once the box shows, notes what it shows and presses the button with that text.
void pressWhenShown(const QString& buttonText, Seen& seen) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // The poll runs inside the event loop of box.exec(), while the test itself is blocked there.
    // It holds seen by reference, so the caller's Seen must live until the box has been answered.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, buttonText, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet: the timer keeps running and looks again 10 ms later.
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        // Buttons are matched by their standard role, as their shown text can be translated or
        // carry a mnemonic. A text other than Cancel or Retry means OK.
        for (QAbstractButton* button : box->buttons())
            if (box->standardButton(button) == (buttonText == "Cancel" ? QMessageBox::Cancel
                                                 : buttonText == "Retry" ? QMessageBox::Retry
                                                                         : QMessageBox::Ok))
                button->click();
    });
    timer->start();
}

TEST(AlertBox, ShowsOneBoxOnTopAndItsExitCodeNamesTheButton) {
    struct Case {
        const char* what;
        QString kind;
        const char* press;
        int buttons;
        int exitCode;
    };
    const Case cases[] = {
        {"blocking, Retry", alertbox::blockingKind(), "Retry", 2, alertbox::kExitRetry},
        {"blocking, Cancel", alertbox::blockingKind(), "Cancel", 2, alertbox::kExitCancel},
        {"broadcast, OK", alertbox::broadcastKind(), "OK", 1, alertbox::kExitOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        // The poll has to be started before runAlertBox, which does not return until a button is
        // pressed.
        pressWhenShown(QString::fromLatin1(c.press), seen);
        EXPECT_EQ(alertbox::runAlertBox({c.kind, QStringLiteral("Overskrift"), QStringLiteral("Tekst med\nlinjeskift")}),
                  c.exitCode);
        EXPECT_EQ(seen.title, QStringLiteral("Overskrift"));
        EXPECT_EQ(seen.text, QStringLiteral("Tekst med\nlinjeskift"));
        EXPECT_EQ(seen.buttons.size(), c.buttons);
        EXPECT_TRUE(seen.onTop);
    }
}

// No poll is started here, so a box shown by mistake would leave the test waiting. The three
// starts are an empty list, an unknown kind with the right count, and a known kind with one
// argument too few.
TEST(AlertBox, AStartWithoutItsThreeArgumentsShowsNothing) {
    EXPECT_EQ(alertbox::runAlertBox({}), alertbox::kExitUsage);
    EXPECT_EQ(alertbox::runAlertBox({QStringLiteral("annan"), QStringLiteral("a"), QStringLiteral("b")}),
              alertbox::kExitUsage);
    EXPECT_EQ(alertbox::runAlertBox({alertbox::blockingKind(), QStringLiteral("a")}), alertbox::kExitUsage);
}

} // namespace
