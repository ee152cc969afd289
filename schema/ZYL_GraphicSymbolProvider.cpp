/*
 * Looks up symbols, formats and image lists by name, whatever the letter case, and creates symbols
 * and image lists on first request. Formats are not created on request: they must be in place
 * before GetImageList can make a list of their size. A separate process-wide reference holds the
 * provider in use, and it is empty until one is set.
 */
#include "schema/ZYL_GraphicSymbolProvider.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_GraphicSymbolParts.h"

namespace {

zyl::Ref<IZylGraphicSymbolProvider>& processProvider()
{
    // A local static is constructed on first use, so the reference is ready even when called
    // during the start-up of other units.
    static zyl::Ref<IZylGraphicSymbolProvider> provider;
    return provider;
}

QString nameKey(const QString& name)
{
    // Each access to symbols_ must go through this key; a name stored or looked up as written
    // would miss its entry when the letter case differs.
    return name.toCaseFolded();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TZylGraphicSymbolProvider::queryInterface(const zyl::Guid& iid, void** out)
{
    // The loader and its base interface have an id each, so both are listed to be answered.
    return zyl::answerInterfaces<IZylGraphicSymbolProviderLoader, IZylGraphicSymbolProvider>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZYLGraphicSymbol> TZylGraphicSymbolProvider::FindSymbol(const QString& name, bool raise)
{
    // A missing key yields a default reference, which is empty and tests false below.
    const zyl::Ref<IZYLGraphicSymbol> symbol = symbols_.value(nameKey(name));
    if (!symbol && raise)
        ZylInternalError(QStringLiteral("Klarte ikke finne grafisk symbol med navn: ") + name,
                         QStringLiteral("TZylGraphicSymbolProvider.FindSymbol"));
    return symbol;
}

zyl::Ref<IZYLGraphicSymbol> TZylGraphicSymbolProvider::GetSymbol(const QString& name)
{
    zyl::Ref<IZYLGraphicSymbol> symbol = FindSymbol(name, false);
    if (!symbol) {
        // The symbol keeps the spelling of the first request: after GetSymbol("Save"),
        // GetSymbol("SAVE") returns the same symbol, still named "Save".
        symbol = CreateGraphicSymbol(name);
        symbols_.insert(nameKey(name), symbol);
    }
    return symbol;
}

zyl::Ref<IZylImageList> TZylGraphicSymbolProvider::FindImageList(const QString& formatName, bool raise)
{
    for (const zyl::Ref<IZylImageList>& list : imageLists_)
        if (sameName(list->GetFormatName(), formatName))
            return list;
    if (raise)
        ZylInternalError(QStringLiteral("Klarte ikke å finne imagelist med navn: ") + formatName,
                         QStringLiteral("TZylGraphicSymbolProvider.FindImageList"));
    return {};
}

zyl::Ref<IZYLGraphicFormat> TZylGraphicSymbolProvider::FindGraphicFormat(const QString& name, bool raise)
{
    for (const zyl::Ref<IZYLGraphicFormat>& format : formats_)
        if (sameName(format->GetName(), name))
            return format;
    if (raise)
        ZylInternalError(QStringLiteral("Klarte ikke finne \"grafikk-format\" med navn: ") + name,
                         QStringLiteral("TZylGraphicSymbolProvider.FindGraphicFormat"));
    return {};
}

zyl::Ref<IZylImageList> TZylGraphicSymbolProvider::GetImageList(const QString& formatName)
{
    zyl::Ref<IZylImageList> list = FindImageList(formatName, false);
    if (!list) {
        // The format is looked up with raise on, so an unknown name is reported with that name
        // instead of reaching the assertion in CreateImageList.
        list = CreateImageList(FindGraphicFormat(formatName, true));
        imageLists_.append(list);
    }
    return list;
}

zyl::Ref<IZylGraphicSymbolProvider> CreateGraphicSymbolProvider()
{
    // The new provider is only returned; it becomes the process-wide one when passed to
    // ZylSetGraphicSymbolProvider.
    return zyl::Ref<IZylGraphicSymbolProvider>(new TZylGraphicSymbolProvider);
}

zyl::Ref<IZylGraphicSymbolProvider> ZylGraphicSymbolProvider()
{
    return processProvider();
}

void ZylSetGraphicSymbolProvider(const zyl::Ref<IZylGraphicSymbolProvider>& provider)
{
    // Only the shared reference changes; callers still holding the former provider go on using
    // that one.
    processProvider() = provider;
}
