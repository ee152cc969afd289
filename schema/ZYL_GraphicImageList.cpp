/*
 * Holds the images of one graphic format and finds them by symbol. Symbol numbers are shared by
 * the whole process while image indexes count from the start of each list, so a mapping per list
 * translates between them. AddImage writes that mapping and FindImageIndex reads it.
 */
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "schema/ZYL_GraphicSymbolParts.h"
#include "schema/ZYL_GraphicSymbols.h"

#include <QImage>

namespace {

// The image transparent wherever it has the colour of its lower-left pixel.
QImage withTransparentBackground(const QImage& bitmap)
{
    // With 32 bits a pixel, each scan line can be read as an array of QRgb below. Writing through
    // scanLine detaches the copy, so the caller's bitmap keeps its colours.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The mask drops alpha, so only colour is compared: a lower-left pixel of 0xFFFF00FF gives
    // 0x00FF00FF. The image must not be null, as the row would then be -1.
    const QRgb transparent = image.pixel(0, image.height() - 1) & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

class TZylImageList : public zyl::InterfacedObject, public IZylImageList {
public:
    explicit TZylImageList(const zyl::Ref<IZYLGraphicFormat>& format)
        : format_(format), images_(format->GetWidth(), format->GetHeight()), indexOfSymbol_(CreateIntToIntMapping())
    {
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylImageList>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    QString GetFormatName() override { return format_->GetName(); }
    TImageList* GetImageList() override { return &images_; }

    int FindImageIndex(IZYLGraphicSymbol* symbol, bool raise) override
    {
        ZYL_ASSERT(symbol);
        // The mapping reads -1 for a number never written, which is the answer for a symbol
        // without an image here.
        const int index = indexOfSymbol_->GetValue(symbol->GetNumber());
        if (index < 0 && raise)
            ZylInternalError(QStringLiteral("Klarte ikke finne imageindex for: ") + symbol->GetName()
                                 + QStringLiteral(" i formatet: ") + GetFormatName(),
                             QStringLiteral("TZylImageList.FindImageIndex"));
        return index;
    }

    void AddImage(IZYLGraphicSymbol* symbol, const QImage& bitmap) override
    {
        ZYL_ASSERT(symbol);
        try {
            ZYL_ASSERT(!bitmap.isNull());
            // Mapped only once the image is in: a failed add must not leave the symbol
            // pointing past the end of the list.
            const int index = images_.Add(withTransparentBackground(bitmap));
            // Adding a symbol again only moves its mapping: if its first image got index 0 and the
            // new one gets 5, lookups give 5 and image 0 stays in the list.
            indexOfSymbol_->SetValue(symbol->GetNumber(), index);
        } catch (const Exception& e) {
            // Puts the symbol's name above the message, so a failed load tells which icon it
            // stopped at. Callers see a plain Exception, even if a derived type was thrown.
            throw Exception(symbol->GetName() + QStringLiteral("\r\n\r\n") + e.message());
        }
    }

private:
    zyl::Ref<IZYLGraphicFormat> format_;
    TImageList images_;
    zyl::Ref<IZylIntToIntMapping> indexOfSymbol_;
};

} // namespace

zyl::Ref<IZylImageList> CreateImageList(const zyl::Ref<IZYLGraphicFormat>& format)
{
    ZYL_ASSERT(format);
    return zyl::Ref<IZylImageList>(new TZylImageList(format));
}
