// zylinit: finishes an upgrade once the program has let go of its files and starts the
// program again. See ZylInitHelper.h.
#include "shell/ZylInit/ZylInitHelper.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QThread>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TZylInitSeams seams;
    seams.box = [](const QString& text, bool retryCancel) {
        QMessageBox box(retryCancel ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("ZylInit"), text,
                        retryCancel ? QMessageBox::Retry | QMessageBox::Cancel : QMessageBox::Ok);
        return box.exec() == QMessageBox::Retry;
    };
    seams.start = [](const QString& application, const QStringList& arguments) {
        return QProcess::startDetached(application, arguments);
    };
    seams.sleep = [](int milliseconds) { QThread::msleep(milliseconds); };
    return ZylInitRun(QApplication::arguments().mid(1), seams);
}
