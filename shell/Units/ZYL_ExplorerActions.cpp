// The content-object actions and menu item.
#include "shell/Units/ZYL_ExplorerActions.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "shell/Units/ZYL_ExplorerWindow.h"

TZylDirectoryContentObjectAction::TZylDirectoryContentObjectAction(QObject* parent)
    : TZylAction(parent, nullptr, nullptr) {}

void TZylDirectoryContentObjectAction::ExecuteTarget(QObject* target) {
    TZylAction::ExecuteTarget(target);
    if (OnOpen)
        OnOpen(this);
}

TZylDirectoryContentObjectSaveAction::TZylDirectoryContentObjectSaveAction(QObject* parent)
    : TZylDirectoryContentObjectAction(parent) {}

TZylDirectoryController* TZylDirectoryContentObjectSaveAction::GetDirectoryController() {
    return Dialog ? Dialog->GetDirectoryController() : nullptr;
}

zyl::Ref<IZylDirectoryContentObject> TZylDirectoryContentObjectSaveAction::GetContentObject() const {
    // Dialog is a QPointer, so a save dialog that has been destroyed counts as none and yields a
    // null handle, as does a dialog without a chosen object.
    TZylDirectoryContentObject* obj = Dialog ? Dialog->GetContentObject() : nullptr;
    return obj ? obj->GetInterface() : zyl::Ref<IZylDirectoryContentObject>();
}

void TZylDirectoryContentObjectSaveAction::ExecuteTarget(QObject* target) {
    // Without a dialog, or when it is not confirmed, neither the handler nor OnNew and OnOpen run.
    if (!Dialog || !Dialog->Execute())
        return;
    // OnNew needs no chosen object, a typed name and a directory together; the base call below
    // follows either way, so OnOpen also runs after OnNew.
    if (!Dialog->GetContentObject() && !Dialog->GetObjectName().isEmpty() && Dialog->GetDirectory() && OnNew)
        OnNew(this);
    TZylDirectoryContentObjectAction::ExecuteTarget(target);
}

TZylDirectoryContentObjectSaveInObjectAction::TZylDirectoryContentObjectSaveInObjectAction(QObject* parent)
    : TZylAction(parent, nullptr, nullptr) {}

TZylDirectoryContentObjectSaveInObjectAction::~TZylDirectoryContentObjectSaveInObjectAction() {
    L1DebugWindow().Print(QStringLiteral("Sletter Action"));
}

TZylDirectoryContentObjectMenuItem::TZylDirectoryContentObjectMenuItem(QObject* parent) : QAction(parent) {}

TZylDirectoryContentObject* TZylDirectoryContentObjectMenuItem::GetContentObject() const {
    // An item that was never given an object, or was given null, throws here instead of returning
    // null.
    if (!ContentObject)
        throw Exception(ZylObjectGoneText);
    return ContentObject->GetObject();
}

void TZylDirectoryContentObjectMenuItem::SetContentObject(TZylDirectoryContentObject* obj) {
    // Keeps the object's handle and not its pointer; null clears the item.
    ContentObject = obj ? obj->GetInterface() : zyl::Ref<IZylDirectoryContentObject>();
}
