#pragma once
// The pictures of the name-etymology viewer's lock action, by their place in its image
// list: 6 an open padlock, 7 a closed one; an empty icon for any other.

#include <QIcon>

QIcon NamnEtymologiLockImage(int index);
