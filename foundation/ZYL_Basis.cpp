/*
 * Works the name's parts out from the stored full name at each call, so SetFullName needs no other
 * update.
 */
#include "foundation/ZYL_Basis.h"

#include <QFileInfo>

bool TZYLFilename::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLFilename>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

QString TZYLFilename::GetFileName() {
    return QFileInfo(fullName_).fileName();
}

QString TZYLFilename::GetNameWithoutExt() {
    // Cuts at the last dot only: "a.tar.gz" gives "a.tar".
    return QFileInfo(fullName_).completeBaseName();
}
