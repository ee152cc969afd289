#pragma once
// How the session monitor shows its boxes. It asks from a listener thread while the GUI
// thread may itself wait in the blocked statement, so a presenter never hands the box to
// the GUI thread. The shell sets one at start-up; test programs set a recording one.

#include "foundation/ZylInterface.h"

#include <QString>

enum class TZylAlertKind {
    Blocking,    // Retry and Cancel, warning icon
    Broadcast,   // OK
};

enum class TZylAlertAnswer { OK, Retry, Cancel };

class IZylAlertPresenter : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{4857A375-2740-498D-83C4-01DE9AE5B7FF}")
    // Shows one box and returns the button pressed; waits as long as the user takes.
    // Called from any thread but the GUI thread's event loop.
    virtual TZylAlertAnswer Present(TZylAlertKind kind, const QString& caption, const QString& text) = 0;
    // At program end: ends the box being shown and every later one at once, each
    // answered as if nothing was pressed (Retry, OK).
    virtual void Abort() = 0;
};

// Thread-safe; an empty reference takes the presenter away.
void ZylSetAlertPresenter(const zyl::Ref<IZylAlertPresenter>& presenter);
zyl::Ref<IZylAlertPresenter> ZylAlertPresenter();
