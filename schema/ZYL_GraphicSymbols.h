#pragma once
// Graphic symbols: icons addressed by name. A symbol has a name and a number unique in
// the process; each image list (one per image size) maps symbol numbers to its own
// image indexes. The metadata creates a provider and makes it the process-wide one.
// Loading symbols from the database comes with its own unit; until then a provider
// starts with the empty lists "16x16" and "32x32".

#include "foundation/ZylInterface.h"

#include <QString>

class IZylDBServices;
class IZYLMetaData;
class QImage;
class TImageList;

class IZYLGraphicSymbol : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{233A5C2B-6378-45A1-A498-EB7C278B22E9}")
    virtual QString GetName() = 0;
    virtual int GetNumber() = 0;
};

class IZylImageList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{53A82712-7694-41EA-B59C-4D76DBB0B3EB}")
    virtual QString GetFormatName() = 0;
    virtual TImageList* GetImageList() = 0;
    // -1 when the symbol has no image here; with raise, that is an internal error.
    virtual int FindImageIndex(IZYLGraphicSymbol* symbol, bool raise) = 0;
    // Appends the image, transparent where it has the colour of its lower-left pixel,
    // and maps the symbol to it.
    virtual void AddImage(IZYLGraphicSymbol* symbol, const QImage& bitmap) = 0;
};

class IZylGraphicSymbolProvider : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{4400DC7B-1287-4CC6-A35B-A0BB2B44BE2B}")
    // Case-insensitive; none when absent, or with raise an internal error.
    virtual zyl::Ref<IZYLGraphicSymbol> FindSymbol(const QString& name, bool raise) = 0;
    // The symbol of that name, created with the next process-wide number when absent.
    virtual zyl::Ref<IZYLGraphicSymbol> GetSymbol(const QString& name) = 0;
    // Case-insensitive; none when absent, or with raise an internal error.
    virtual zyl::Ref<IZylImageList> FindImageList(const QString& formatName, bool raise) = 0;
};

class IZylGraphicSymbolProviderLoader : public IZylGraphicSymbolProvider {
public:
    ZYL_INTERFACE_ID("{0612E9E4-1CD6-4B9D-B4B5-226F28E68B47}")
    virtual void Load(const zyl::Ref<IZylDBServices>& dbServices, IZYLMetaData* metaData) = 0;
};

// A new provider with the empty lists "16x16" and "32x32".
zyl::Ref<IZylGraphicSymbolProvider> CreateGraphicSymbolProvider();

// The process-wide provider: the one of the metadata created last.
zyl::Ref<IZylGraphicSymbolProvider> ZylGraphicSymbolProvider();
void ZylSetGraphicSymbolProvider(const zyl::Ref<IZylGraphicSymbolProvider>& provider);
