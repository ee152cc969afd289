#pragma once
// The program's application object. No exception ever crosses the event loop: an
// error raised in an event handler is shown in an error box and the program goes on.

#include <QApplication>

class ZylApplication : public QApplication {
    Q_OBJECT
public:
    ZylApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// For use inside a catch block: shows the exception being handled in an error box; the
// silent abort ("Operasjon avbrutt.") shows nothing.
void ZylHandleCurrentException();

// Runs an event handler's work; an error shows in the error box and goes no further.
template <class Work>
void ZylHandled(Work work)
{
    try {
        work();
    } catch (...) {
        ZylHandleCurrentException();
    }
}
