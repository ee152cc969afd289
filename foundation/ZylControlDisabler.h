#pragma once
// Greys out a form around one control while long work runs: the chain from the
// control up to the form stays enabled, everything beside that chain is disabled
// and listed, and EnableAll enables exactly the listed controls again. Releasing
// the disabler enables nothing: callers call EnableAll when the work ends.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class IZYLControlDisabler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{E8D3D503-F8CE-11D3-877B-00500440EA8A}")
    virtual void EnableAll() = 0;
    virtual void DisableAllBut(QWidget* form, QWidget* control) = 0;
};

class TZYLControlDisabler final : public zyl::InterfacedObject, public IZYLControlDisabler {
public:
    // Both must be given; disables at once.
    static zyl::Ref<IZYLControlDisabler> Create(QWidget* form, QWidget* control);

    void EnableAll() override;
    // The walk stops at the form (or the first window on the way): a form inside an
    // MDI area must leave the other MDI windows and the main window alone. A sibling
    // the form had disabled for its own reasons is left out, so EnableAll does not
    // switch it on.
    void DisableAllBut(QWidget* form, QWidget* control) override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

private:
    TZYLControlDisabler() = default;

    QList<QPointer<QWidget>> disabled_;
};
