// The table icons of the meta controller: built-in images plus the tables' own symbols.
#include "MetaDataTestSupport.h"

#include "foundation/ZylImageList.h"
#include "schema/D_ZYL_MetaData.h"

#include <QPainter>

namespace {

// Checks which picture each table gets from the meta controller's small and large image lists, and
// how symbols and images are looked up by name. Every test starts from an activated controller on
// application 1. The tests add symbols and pictures to the provider, then compare list sizes,
// table image indexes and single pixels. A table has one index for both lists, so the two must
// stay equally long and in step.
class IconModule : public metatest::ControllerTest {
protected:
    void SetUp() override
    {
        makeControllers(1);
        metaController->SetActive(true);
    }
    void TearDown() override
    {
        ControllerTest::TearDown();
        // The module lives for the process; the next test gets a new one.
        delete TdmZylMetadata::Instance();
    }

    // Leaves a white border two pixels wide: at size 32 the colour covers 2 to 29 in both
    // directions, so pixel (0, 0) is background and (16, 16) is colour.
    static QImage square(QColor colour, int size)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The temporary painter is destroyed at the end of the statement, so it no longer holds
        // the image when the image is returned.
        QPainter(&image).fillRect(2, 2, size - 4, size - 4, colour);
        return image;
    }
};

TEST_F(IconModule, WithoutSymbolsEveryTableShowsTheDefaultIcon)
{
    TImageList* small = metaController->GetSmallImages();
    TImageList* large = metaController->GetLargeImages();
    EXPECT_EQ(small->Count(), 9);
    EXPECT_EQ(large->Count(), 9);
    EXPECT_EQ(small->Width(), 16);
    EXPECT_EQ(large->Width(), 32);
    EXPECT_EQ(metaController->SmallImages(), small);
    // Index 7 is the default table icon among the nine built-in pictures, numbered 0 to 8.
    for (int i = 0; i < metaController->MetaData()->GetTableCount(); ++i)
        EXPECT_EQ(metaController->MetaData()->GetTable(i)->ImageIndex(), 7);
    // The nine built-in pictures differ from one another.
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            EXPECT_NE(small->Image(i), small->Image(j)) << i << " and " << j;
}

TEST_F(IconModule, ATableWithAnIconOfOneSizeGetsTheDefaultForTheOther)
{
    const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
    const zyl::Ref<IZYLGraphicSymbol> symbol = provider->GetSymbol("ObjectType:ZYL_DEMO_ORDBOK.ARTIKKEL");
    const QImage own = square(Qt::red, 32);
    // Only the 32x32 list gets a picture for the table's symbol, and it is added before the
    // controller is asked for its image lists.
    provider->FindImageList("32x32", true)->AddImage(symbol.get(), own);

    TImageList* small = metaController->GetSmallImages();
    TImageList* large = metaController->GetLargeImages();
    TZylMetaData_Table* article = metaController->MetaData()->FindTableByID(101);
    // The built-in pictures take 0 to 8, so the first symbol of a table's own lands on 9, and both
    // lists grow to 10.
    EXPECT_EQ(article->ImageIndex(), 9);
    EXPECT_EQ(small->Count(), 10);
    EXPECT_EQ(large->Count(), 10);
    // There is no 16-pixel picture, so the small list repeats the default from index 7 at index 9.
    // Without that entry the shared index would point past the end of the small list.
    EXPECT_EQ(small->Image(9), small->Image(7));
    // The symbol's picture, its white background made transparent.
    EXPECT_EQ(large->Image(9).pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(large->Image(9).pixelColor(0, 0).alpha(), 0);
    // A table without a symbol keeps the default even when another table has its own.
    EXPECT_EQ(metaController->MetaData()->FindTableByID(105)->ImageIndex(), 7);
}

TEST_F(IconModule, SymbolsAreFoundWithoutRegardToCase)
{
    const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
    const zyl::Ref<IZYLGraphicSymbol> symbol = provider->GetSymbol("ObjectType:X");
    EXPECT_EQ(provider->GetSymbol("objecttype:x"), symbol);
    EXPECT_EQ(provider->FindSymbol("OBJECTTYPE:X", true), symbol);
    // The second argument decides what a miss does: false gives an empty reference, true raises an
    // error naming the symbol.
    EXPECT_FALSE(provider->FindSymbol("ObjectType:Y", false));
    EXPECT_EQ(metatest::messageOf([&] { provider->FindSymbol("ObjectType:Y", true); }),
              metatest::internalError("Klarte ikke finne grafisk symbol med navn: ObjectType:Y",
                                      "TZylGraphicSymbolProvider.FindSymbol"));
    // The list is found under "16X16" too, while the error further down spells the format 16x16,
    // so the message uses the list's own name and not the one asked for.
    const zyl::Ref<IZylImageList> small = provider->FindImageList("16X16", true);
    // The symbol exists but has no picture in this list yet: a quiet search gives -1, a strict one
    // raises.
    EXPECT_EQ(small->FindImageIndex(symbol.get(), false), -1);
    EXPECT_EQ(metatest::messageOf([&] { small->FindImageIndex(symbol.get(), true); }),
              metatest::internalError("Klarte ikke finne imageindex for: ObjectType:X i formatet: 16x16",
                                      "TZylImageList.FindImageIndex"));
    // A new picture is appended, so its index equals the count from before it was added.
    const int next = small->GetImageList()->Count();
    small->AddImage(symbol.get(), square(Qt::blue, 16));
    EXPECT_EQ(small->FindImageIndex(symbol.get(), true), next);
    EXPECT_EQ(metatest::messageOf([&] { provider->FindImageList("48x48", true); }),
              metatest::internalError("Klarte ikke å finne imagelist med navn: 48x48",
                                      "TZylGraphicSymbolProvider.FindImageList"));
}

} // namespace
