#pragma once
// The rule for work done at idle time: no exception leaves an idle handler into Qt's
// loop. An error is shown once through the standard box, and not again while the
// situation it arose in (the caller's key: focused control, its record, the bound node)
// stays the same, so a failing pass does not bring the box back on every idle.

#include <QByteArray>

#include <functional>

class TZylLeksBrimlexSubViewer;

class TZylIdleErrorGate {
public:
    void Run(const QByteArray& situation, const std::function<void()>& work);
    // Runs work in the situation of a sub-editor: the focused control, the sub-editor's
    // active dataset and its record, and its bound node.
    void RunIn(TZylLeksBrimlexSubViewer* viewer, const std::function<void()>& work);

private:
    QByteArray failedIn_;
    bool failed_ = false;
};
