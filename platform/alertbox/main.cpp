// zylalertbox: shows one alert box of the running program, outside its threads, so that
// it appears while the program waits on a blocked statement.
#include "platform/alertbox/AlertBox.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return alertbox::runAlertBox(QApplication::arguments().mid(1));
}
