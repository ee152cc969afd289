#pragma once
// The graphic symbol provider: formats, image lists and symbols, and their loading from
// the database. Created through CreateGraphicSymbolProvider; code outside the unit
// uses the interfaces.

#include "schema/ZYL_GraphicSymbols.h"

#include <QHash>
#include <QList>

class TZylMetaData_Table;

class TZylGraphicSymbolProvider : public zyl::InterfacedObject, public IZylGraphicSymbolProviderLoader {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZYLGraphicSymbol> FindSymbol(const QString& name, bool raise) override;
    zyl::Ref<IZYLGraphicSymbol> GetSymbol(const QString& name) override;
    zyl::Ref<IZylImageList> FindImageList(const QString& formatName, bool raise) override;
    zyl::Ref<IZYLGraphicFormat> FindGraphicFormat(const QString& name, bool raise) override;
    zyl::Ref<IZylImageList> GetImageList(const QString& formatName) override;
    void Load(const zyl::Ref<IZylDBServices>& dbServices, IZYLMetaData* metaData) override;

private:
    void LoadGraphicFormats(IZylDBServices* dbServices);
    void LoadNamedImages(IZylDBServices* dbServices);
    void LoadTableIcons(IZylDBServices* dbServices, IZYLMetaData* metaData, const QString& sql,
                        const QString& formatName);

    QList<zyl::Ref<IZylImageList>> imageLists_;
    QList<zyl::Ref<IZYLGraphicFormat>> formats_;
    // By case-folded name.
    QHash<QString, zyl::Ref<IZYLGraphicSymbol>> symbols_;
};
