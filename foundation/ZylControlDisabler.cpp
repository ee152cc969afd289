/*
 * Climbs from a control through its parents and disables the enabled siblings at each level,
 * remembering them for EnableAll. Further DisableAllBut calls add to the same list until EnableAll
 * empties it.
 */
#include "foundation/ZylControlDisabler.h"

#include "foundation/ZYL_Errors.h"

zyl::Ref<IZYLControlDisabler> TZYLControlDisabler::Create(QWidget* form, QWidget* control) {
    ZYL_ASSERT(control);
    ZYL_ASSERT(form);
    zyl::Ref<IZYLControlDisabler> disabler(new TZYLControlDisabler);
    disabler->DisableAllBut(form, control);
    return disabler;
}

void TZYLControlDisabler::EnableAll() {
    // The guarded pointers turn null when a control is destroyed meanwhile, and such entries are
    // skipped.
    for (const QPointer<QWidget>& control : std::as_const(disabled_))
        if (control)
            control->setEnabled(true);
    disabled_.clear();
}

void TZYLControlDisabler::DisableAllBut(QWidget* form, QWidget* control) {
    for (QWidget* current = control; current != form && !current->isWindow();) {
        QWidget* parent = current->parentWidget();
        if (!parent)
            break;
        current->setEnabled(true);
        const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* sibling : children) {
            // isEnabledTo(parent) ignores the state of the parent itself, so a sibling that is
            // grey only because something above it is disabled still gets listed.
            if (sibling == current || sibling->isWindow() || !sibling->isEnabledTo(parent))
                continue;
            sibling->setEnabled(false);
            disabled_.append(sibling);
        }
        current = parent;
    }
}

bool TZYLControlDisabler::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLControlDisabler>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}
