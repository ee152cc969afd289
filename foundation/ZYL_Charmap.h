#pragma once
// The character map's named entities: texts hold characters as "&" + name + ";", and
// ReplaceCharmapEntities turns such references into their values. The entities live
// apart from the character map's window, so a preview needs no main form.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QString>

class IZylDBServices;

struct TZylCharmapEntity {
    QString name;
    QString value;   // the name itself when the stored value is empty
};

// The entities sorted by name; of equal names the first read wins.
QList<TZylCharmapEntity> LoadCharmapEntities(const zyl::Ref<IZylDBServices>& services);

// Replaces, for each entity in name order, every "&" + name + ";" of text by the entity's
// value as it stands. Services, when given, load the entities first; without them the
// entities last loaded are used.
QString ReplaceCharmapEntities(const QString& text, const zyl::Ref<IZylDBServices>& services);
