#pragma once
// Graphic symbols: icons kept in the database and addressed by name. A symbol has a
// name and a number unique in the process; a graphic format is an image size; each
// format has one image list, which maps symbol numbers to its own image indexes, so one
// symbol can have an image in several sizes. The metadata creates a provider, makes it
// the process-wide one and loads it while it is built.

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

class IZYLGraphicFormat : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{E87976CC-68AF-471F-B8C4-C4A13C00CA0A}")
    virtual QString GetName() = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
};

// Integers by non-negative key; keys never written read -1.
class IZylIntToIntMapping : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EDE07772-6651-49E9-8C76-9B8BC12F8DB3}")
    virtual void SetValue(int key, int value) = 0;
    virtual int GetValue(int key) = 0;
};

class IZylImageList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{53A82712-7694-41EA-B59C-4D76DBB0B3EB}")
    virtual QString GetFormatName() = 0;
    virtual TImageList* GetImageList() = 0;
    // -1 when the symbol has no image here; with raise, that is an internal error.
    virtual int FindImageIndex(IZYLGraphicSymbol* symbol, bool raise) = 0;
    // Appends the image, transparent where it has the colour of its lower-left pixel,
    // and maps the symbol to it (a symbol added again maps to its newest image).
    virtual void AddImage(IZYLGraphicSymbol* symbol, const QImage& bitmap) = 0;
};

class IZylGraphicSymbolProvider : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{4400DC7B-1287-4CC6-A35B-A0BB2B44BE2B}")
    // Lookups ignore letter case; absent gives none, or with raise an internal error.
    virtual zyl::Ref<IZYLGraphicSymbol> FindSymbol(const QString& name, bool raise) = 0;
    // The symbol of that name, created with the next process-wide number when absent.
    virtual zyl::Ref<IZYLGraphicSymbol> GetSymbol(const QString& name) = 0;
    virtual zyl::Ref<IZylImageList> FindImageList(const QString& formatName, bool raise) = 0;
    virtual zyl::Ref<IZYLGraphicFormat> FindGraphicFormat(const QString& name, bool raise) = 0;
    // The list of that format, created when absent; a format never loaded raises.
    virtual zyl::Ref<IZylImageList> GetImageList(const QString& formatName) = 0;
};

class IZylGraphicSymbolProviderLoader : public IZylGraphicSymbolProvider {
public:
    ZYL_INTERFACE_ID("{0612E9E4-1CD6-4B9D-B4B5-226F28E68B47}")
    // Reads the formats, the named images and the icons of the metadata's tables.
    virtual void Load(const zyl::Ref<IZylDBServices>& dbServices, IZYLMetaData* metaData) = 0;
};

// A new, empty provider.
zyl::Ref<IZylGraphicSymbolProvider> CreateGraphicSymbolProvider();

zyl::Ref<IZylIntToIntMapping> CreateIntToIntMapping();

// The process-wide provider: the one of the metadata created last.
zyl::Ref<IZylGraphicSymbolProvider> ZylGraphicSymbolProvider();
void ZylSetGraphicSymbolProvider(const zyl::Ref<IZylGraphicSymbolProvider>& provider);
