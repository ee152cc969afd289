#pragma once
// The pieces a graphic symbol provider is made of; only the provider creates them.

#include "foundation/ZylInterface.h"

#include <QString>

class IZYLGraphicFormat;
class IZYLGraphicSymbol;
class IZylImageList;

// A symbol with the next number of the process: numbers start at 1 and are never reused.
zyl::Ref<IZYLGraphicSymbol> CreateGraphicSymbol(const QString& name);

zyl::Ref<IZYLGraphicFormat> CreateGraphicFormat(const QString& name, int height, int width);

// An empty image list of the format's size.
zyl::Ref<IZylImageList> CreateImageList(const zyl::Ref<IZYLGraphicFormat>& format);
