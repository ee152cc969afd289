/*
 * Keeps icons in memory, with symbols found by name and images found by symbol within a size. The
 * provider gives out symbols, creating them on demand, and its image lists record which image
 * belongs to which symbol number. A caller gets a symbol and a list from the provider, adds the
 * image under that symbol, and later asks the list for the index. One symbol can thus have an
 * image in one size and none in another.
 */
#include "schema/ZYL_GraphicSymbols.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QVector>

namespace {

// Symbol numbers are unique in the process and never reused.
int nextSymbolNumber = 1;

// Returns the reference itself, so the setter below can assign through it. It is empty until then.
zyl::Ref<IZylGraphicSymbolProvider>& processProvider()
{
    static zyl::Ref<IZylGraphicSymbolProvider> provider;
    return provider;
}

class TZylGraphicSymbol : public zyl::InterfacedObject, public IZYLGraphicSymbol {
public:
    // Numbers are handed out in order of construction, and image lists use them directly as vector
    // positions, so they must stay small and non-negative.
    explicit TZylGraphicSymbol(const QString& name) : name_(name), number_(nextSymbolNumber++) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZYLGraphicSymbol>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetName() override { return name_; }
    int GetNumber() override { return number_; }

private:
    QString name_;
    int number_;
};

// The image transparent wherever it has the colour of its lower-left pixel.
QImage withTransparentBackground(const QImage& bitmap)
{
    // The cast of scanLine to QRgb below needs exactly this 32-bit layout; a palette or 24-bit
    // image read that way would give wrong pixels.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The last row is the bottom one, so a 16x16 image is sampled at (0, 15).
    const QRgb transparent = image.pixel(0, image.height() - 1) & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Matching pixels are cleared wherever they lie, not just around the edge: with a black
        // lower-left pixel, black lines inside the drawing turn transparent too.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

class TZylImageList : public zyl::InterfacedObject, public IZylImageList {
public:
    // Width comes before height here, in the order TImageList is given them.
    TZylImageList(const QString& formatName, int width, int height) : formatName_(formatName), images_(width, height) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylImageList>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetFormatName() override { return formatName_; }
    TImageList* GetImageList() override { return &images_; }

    int FindImageIndex(IZYLGraphicSymbol* symbol, bool raise) override
    {
        ZYL_ASSERT(symbol);
        const int number = symbol->GetNumber();
        // The vector reaches only as far as the numbers added so far need. A number past its end
        // has no image here: with 12 slots, symbol 40 gives -1 without touching the vector.
        const int index = number < indexOfSymbol_.size() ? indexOfSymbol_.at(number) : -1;
        // Without raise, callers get the -1 and must not use it as an index.
        if (index < 0 && raise)
            ZylInternalError(QStringLiteral("Klarte ikke finne imageindex for: ") + symbol->GetName()
                                 + QStringLiteral(" i formatet: ") + formatName_,
                             QStringLiteral("TZylImageList.FindImageIndex"));
        return index;
    }

    void AddImage(IZYLGraphicSymbol* symbol, const QImage& bitmap) override
    {
        ZYL_ASSERT(symbol);
        try {
            // Must come before the transparency step, which reads a pixel of the last row and so
            // needs an image with at least one.
            ZYL_ASSERT(!bitmap.isNull());
            const int number = symbol->GetNumber();
            // Doubling keeps repeated adds from resizing each time, while number + 1 covers a
            // jump. Number 5 in an empty vector gives max(6, 0) = 6 slots; number 6 then gives
            // max(7, 12) = 12. New slots are filled with -1, so symbols in between read as having
            // no image.
            if (number >= indexOfSymbol_.size())
                indexOfSymbol_.resize(std::max(qsizetype(number) + 1, indexOfSymbol_.size() * 2), -1);
            indexOfSymbol_[number] = images_.Count();
            images_.Add(withTransparentBackground(bitmap));
        } catch (const Exception& e) {
            // The image list's own error knows nothing of symbols, so the name is added here
            // before the error goes on to the caller.
            throw Exception(symbol->GetName() + QStringLiteral("\r\n\r\n") + e.message());
        }
    }

private:
    QString formatName_;
    TImageList images_;
    // Image index per symbol number; -1 where a symbol has no image here.
    QVector<int> indexOfSymbol_;
};

class TZylGraphicSymbolProvider : public zyl::InterfacedObject, public IZylGraphicSymbolProviderLoader {
public:
    TZylGraphicSymbolProvider()
    {
        // Both sizes exist from the start, so FindImageList finds "16x16" and "32x32" before
        // anything is loaded. The name is only a label; the size comes from the two numbers after
        // it.
        imageLists_.append(zyl::Ref<IZylImageList>(new TZylImageList(QStringLiteral("16x16"), 16, 16)));
        imageLists_.append(zyl::Ref<IZylImageList>(new TZylImageList(QStringLiteral("32x32"), 32, 32)));
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylGraphicSymbolProviderLoader, IZylGraphicSymbolProvider>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    zyl::Ref<IZYLGraphicSymbol> FindSymbol(const QString& name, bool raise) override
    {
        // GetSymbol stores under the same upper-cased key. The two must change together, or an
        // existing symbol would be missed and created a second time under a new number.
        const zyl::Ref<IZYLGraphicSymbol> symbol = symbols_.value(name.toUpper());
        if (!symbol && raise)
            ZylInternalError(QStringLiteral("Klarte ikke finne grafisk symbol med navn: ") + name,
                             QStringLiteral("TZylGraphicSymbolProvider.FindSymbol"));
        return symbol;
    }

    zyl::Ref<IZYLGraphicSymbol> GetSymbol(const QString& name) override
    {
        // Looked up without raise, since an absent symbol is the normal case here and leads to a
        // new one.
        zyl::Ref<IZYLGraphicSymbol> symbol = FindSymbol(name, false);
        if (!symbol) {
            symbol = zyl::Ref<IZYLGraphicSymbol>(new TZylGraphicSymbol(name));
            symbols_.insert(name.toUpper(), symbol);
        }
        return symbol;
    }

    zyl::Ref<IZylImageList> FindImageList(const QString& formatName, bool raise) override
    {
        // The lists are few, so a linear search will do; the first match wins.
        for (const zyl::Ref<IZylImageList>& list : imageLists_)
            if (list->GetFormatName().compare(formatName, Qt::CaseInsensitive) == 0)
                return list;
        if (raise)
            ZylInternalError(QStringLiteral("Klarte ikke å finne imagelist med navn: ") + formatName,
                             QStringLiteral("TZylGraphicSymbolProvider.FindImageList"));
        return {};
    }

    // Reading formats, images and table icons from the database comes with the unit
    // that owns those tables.
    void Load(const zyl::Ref<IZylDBServices>& dbServices, IZYLMetaData* metaData) override
    {
        ZYL_ASSERT(dbServices);
        ZYL_ASSERT(metaData);
    }

private:
    QList<zyl::Ref<IZylImageList>> imageLists_;
    // By upper-cased name.
    QHash<QString, zyl::Ref<IZYLGraphicSymbol>> symbols_;
};

} // namespace

zyl::Ref<IZylGraphicSymbolProvider> CreateGraphicSymbolProvider()
{
    // Each call makes a separate provider with its own symbols and lists, and leaves the
    // process-wide one alone.
    return zyl::Ref<IZylGraphicSymbolProvider>(new TZylGraphicSymbolProvider);
}

zyl::Ref<IZylGraphicSymbolProvider> ZylGraphicSymbolProvider()
{
    return processProvider();
}

void ZylSetGraphicSymbolProvider(const zyl::Ref<IZylGraphicSymbolProvider>& provider)
{
    processProvider() = provider;
}
