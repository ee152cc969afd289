// Graphic symbols: process-wide numbering, the index mapping, lookups, and loading the
// formats, named images and table icons from the database.
#include "MetaDataTestSupport.h"

#include "foundation/ZylImageList.h"
#include "tests/support/DialogAnswerer.h"

#include <QBuffer>
#include <QPainter>

#include <cstdio>
#include <map>
#include <optional>

namespace {

using metatest::internalError;
using metatest::messageOf;

// A number belongs to one symbol object of one provider, while the counter is shared by the whole
// process. The same name in a second provider therefore draws a new number: 1 for the first
// provider, 2 for the second. Asking the first again in other letter case gives 1 back without
// drawing, so the next new name gets 3.
TEST(GraphicSymbolNumbers, CountFromOneAcrossProvidersAndStayWithTheirName)
{
    // A fresh process, so no other test has drawn numbers yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the binary anew for this statement, so the counter starts
    // untouched. The child reports through stderr, which is what the pattern is matched against,
    // and leaves with _Exit so that no static destructors or exit handlers run.
    EXPECT_EXIT(
        {
            const zyl::Ref<IZylGraphicSymbolProvider> first = CreateGraphicSymbolProvider();
            const zyl::Ref<IZylGraphicSymbolProvider> second = CreateGraphicSymbolProvider();
            const int a = first->GetSymbol("Metabasen#Soek")->GetNumber();
            const int b = second->GetSymbol("Metabasen#Soek")->GetNumber();
            const int again = first->GetSymbol("METABASEN#SOEK")->GetNumber();
            const int c = first->GetSymbol("Metabasen#Mappe")->GetNumber();
            std::fprintf(stderr, "numbers %d %d %d %d\n", a, b, again, c);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "numbers 1 2 1 3");
}

// The mapping is compared with a std::map that receives the same writes. Since -1 stands for a key
// without a value, a stored 0 has to stay distinct from a key that was never written.
TEST(IntToIntMapping, ReadsWhatWasWrittenAndMinusOneElsewhere)
{
    struct Case { const char* name; std::vector<std::pair<int, int>> writes; };
    // The writes skip keys on purpose. After 0, 1, 4, 9 and 40 the keys 2, 3 and 5 lie inside the
    // range in use and must still read -1, not 0.
    const Case cases[] = {
        {"nothing written", {}},
        {"far key on an empty map", {{10, 3}}},
        {"growing past twice the length", {{0, 5}, {1, 6}, {4, 7}, {9, 8}, {40, 1}}},
        {"overwritten and zero values", {{2, 0}, {2, 11}, {3, 0}}},
    };
    for (const Case& c : cases) {
        const zyl::Ref<IZylIntToIntMapping> mapping = CreateIntToIntMapping();
        std::map<int, int> expected;
        for (const auto& [key, value] : c.writes) {
            mapping->SetValue(key, value);
            expected[key] = value;
        }
        // The probes cover written keys, the gaps between them and keys far past any write.
        // Reading 100000 must simply give -1, not raise.
        for (int key : {0, 1, 2, 3, 4, 5, 9, 10, 11, 40, 41, 100, 100000}) {
            const auto found = expected.find(key);
            EXPECT_EQ(mapping->GetValue(key), found == expected.end() ? -1 : found->second)
                << c.name << ", key " << key;
        }
    }
}

// A key must be zero or more, for reading as well as writing. The last read shows that the refused
// calls left the value at key 0 alone.
TEST(IntToIntMapping, NegativeKeysAreRefused)
{
    const zyl::Ref<IZylIntToIntMapping> mapping = CreateIntToIntMapping();
    mapping->SetValue(0, 1);
    // Just the start of the message is compared, as that is enough to tell a failed assertion from
    // another error.
    EXPECT_TRUE(messageOf([&] { mapping->GetValue(-1); }).startsWith("Assertion failure"));
    EXPECT_TRUE(messageOf([&] { mapping->SetValue(-1, 5); }).startsWith("Assertion failure"));
    EXPECT_EQ(mapping->GetValue(0), 1);
}

TEST(GraphicSymbolProvider, LookupsOfAnEmptyProvider)
{
    const zyl::Ref<IZylGraphicSymbolProvider> provider = CreateGraphicSymbolProvider();
    // GetSymbol makes the symbol when the provider lacks it, whereas FindSymbol just looks. The
    // lookups below must therefore return this same object.
    const zyl::Ref<IZYLGraphicSymbol> symbol = provider->GetSymbol("Kart#Ærøskøbing");
    // Letter case has to be folded beyond ASCII, or Æ and æ would make two symbols out of one
    // name.
    EXPECT_EQ(provider->FindSymbol("KART#ÆRØSKØBING", true), symbol);
    EXPECT_EQ(provider->GetSymbol("kart#ærøskøbing"), symbol);
    // With false as second argument a miss gives a null reference; the cases further down pass
    // true and expect an error instead. The ae and oe spelling counts as another name.
    EXPECT_FALSE(provider->FindSymbol("Kart#Aeroeskoebing", false));
    EXPECT_FALSE(provider->FindImageList("16x16", false));
    EXPECT_FALSE(provider->FindGraphicFormat("16x16", false));

    struct Case { std::function<void()> call; QString raised; };
    const Case cases[] = {
        {[&] { provider->FindSymbol("Kart#Ukjent", true); },
         internalError("Klarte ikke finne grafisk symbol med navn: Kart#Ukjent", "TZylGraphicSymbolProvider.FindSymbol")},
        {[&] { provider->FindImageList("16x16", true); },
         internalError("Klarte ikke å finne imagelist med navn: 16x16", "TZylGraphicSymbolProvider.FindImageList")},
        {[&] { provider->FindGraphicFormat("16x16", true); },
         internalError("Klarte ikke finne \"grafikk-format\" med navn: 16x16",
                       "TZylGraphicSymbolProvider.FindGraphicFormat")},
        // An image list needs a format that was loaded.
        {[&] { provider->GetImageList("16x16"); },
         internalError("Klarte ikke finne \"grafikk-format\" med navn: 16x16",
                       "TZylGraphicSymbolProvider.FindGraphicFormat")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(c.call), c.raised);
    // The refused GetImageList must not leave a half-made list registered under the name.
    EXPECT_FALSE(provider->FindImageList("16x16", false));
}

// A white square with a coloured square inside, as a Windows bitmap (or another format).
QByteArray iconFile(const QColor& colour, int size, const char* format = "BMP")
{
    // For size 16 the coloured square covers pixels 4 to 11, so the middle pixel 8 is coloured and
    // the corner 0 is white. RGB32 has no alpha, so any transparency found later was added by the
    // load.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is saved below.
    QPainter(&image).fillRect(size / 4, size / 4, size / 2, size / 2, colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Gives an SQL expression, not a quoted value, so the callers put it into their statements without
// quotes. The bytes 42 4D become decode('424d', 'hex'), and hex digits need no escaping.
QString byteaLiteral(const QByteArray& bytes)
{
    return QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(bytes.toHex()));
}

// Plants pictures in the database, lets the metadata build load them and checks the resulting
// image lists by sampling pixels.
class GraphicSymbolLoad : public metatest::SessionTest {
protected:
    // Colours for one symbol in both formats. When both are missing the symbol itself must not
    // exist.
    struct Expected {
        QString symbol;
        std::optional<QColor> small;   // the 16x16 image's colour, or none
        std::optional<QColor> large;   // the 32x32 image's colour, or none
    };

    // The symbol exists exactly when it has an image, shows its colour in the middle and
    // is transparent where it was white.
    void expectIcons(IZylGraphicSymbolProvider* provider, const Expected& e)
    {
        // A missing symbol is a valid outcome here, so the lookup must not raise. An ASSERT that
        // fails leaves just this function, and the caller goes on with its next symbol.
        const zyl::Ref<IZYLGraphicSymbol> symbol = provider->FindSymbol(e.symbol, false);
        ASSERT_EQ(bool(symbol), e.small || e.large) << qPrintable(e.symbol);
        if (!symbol)
            return;
        const std::pair<const char*, std::optional<QColor>> sizes[] = {{"16x16", e.small}, {"32x32", e.large}};
        for (const auto& [format, colour] : sizes) {
            // The list itself is required even for a symbol that has no image in it, hence true
            // here and false for the image index.
            const zyl::Ref<IZylImageList> list = provider->FindImageList(format, true);
            const int index = list->FindImageIndex(symbol.get(), false);
            // Guards the lines below: past this check and the next one, the index is valid and the
            // colour is set.
            ASSERT_EQ(index >= 0, bool(colour)) << qPrintable(e.symbol) << " in " << format;
            if (!colour)
                continue;
            // The list's own width decides where to sample, so the same code looks at pixel 8 of a
            // 16 wide image and pixel 16 of a 32 wide one.
            const QImage image = list->GetImageList()->Image(index);
            const int size = list->GetImageList()->Width();
            EXPECT_EQ(image.pixelColor(size / 2, size / 2), *colour) << qPrintable(e.symbol) << " in " << format;
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << qPrintable(e.symbol) << " in " << format;
        }
    }

    // A table of application 940 with the given icon values (SQL expressions).
    static QString plantTable(int id, const QString& name, const QString& small, const QString& large)
    {
        // The first arg call fills both places of %1 with the id. The name and the icons are then
        // put in together, so a percent sign in one of them is not taken for a placeholder. The
        // name goes between quotes unescaped and must hold no apostrophe.
        return QStringLiteral("insert into skjema__tabell (tabell_id, navn, tabell_type, skjema, ikon_lite, ikon_stort) "
                              "values (%1, '%2', 1, 'ZYL_TEST', %3, %4);\n"
                              "insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (940, %1);\n")
            .arg(id)
            .arg(name, small, large);
    }

    static QString plantImage(const QString& name, const QString& format, const QString& content)
    {
        // The content is an SQL expression like the icons above, so null can be given as well as a
        // bytea literal; name and format are plain texts without apostrophes.
        return QStringLiteral("insert into zyl__image (name, format, image) values ('%1', '%2', %3);\n")
            .arg(name, format, content);
    }

    // Drops the metadata, the two process-wide references and then the session before logging on
    // again. Without clearing the provider, a later call of ZylGraphicSymbolProvider could return
    // the one from an earlier case.
    void startOver(const QString& user)
    {
        metaData.reset();
        ZylSetCurrentMetaData({});
        ZylSetGraphicSymbolProvider({});
        session.reset();
        logOn(user);
    }
};

TEST_F(GraphicSymbolLoad, DemoIconsOfEachApplication)
{
    const QColor search("#1f5fbf"), folder("#e0b040"), list("#3f9f3f"), report("#bf3f3f"), author("#7f3fbf");
    struct Case { int application; std::vector<Expected> expected; };
    const Case cases[] = {
        {1,
         {{"Metabasen#Soek", search, search},
          {"METABASEN#MAPPE", folder, folder},
          {"metabasen#liste", list, std::nullopt},
          // Only a large image: no image in trees, and no error either.
          {"Metabasen#Rapport", std::nullopt, report},
          // Not a table of this application.
          {"ObjectType:ZYL_DEMO_BIBLIOGRAFI.FORFATTAR", std::nullopt, std::nullopt}}},
        {2,
         {{"Metabasen#Soek", search, search},
          // A small table icon and no large one.
          {"ObjectType:ZYL_DEMO_BIBLIOGRAFI.FORFATTAR", author, std::nullopt},
          {"ObjectType:ZYL_DEMO_BIBLIOGRAFI.KJELDE", std::nullopt, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        startOver("demo");
        // The recorder must exist before the build, since messages raised while loading are what
        // it is to catch.
        testsupport::MessageRecorder messages;
        const zyl::Ref<IZylGraphicSymbolProvider> provider = build(c.application)->GetGraphicSymbolProvider();
        // The build also publishes its provider process-wide, and both ways must lead to the same
        // object.
        EXPECT_EQ(ZylGraphicSymbolProvider(), provider);
        EXPECT_EQ(messages.texts(), QStringList());
        // The large format is asked for as 32X32 here and as 32x32 in expectIcons, so format and
        // list names have to ignore letter case too.
        for (const auto& [format, size] : {std::pair{"16x16", 16}, std::pair{"32X32", 32}}) {
            const zyl::Ref<IZYLGraphicFormat> graphicFormat = provider->FindGraphicFormat(format, true);
            EXPECT_EQ(graphicFormat->GetWidth(), size);
            EXPECT_EQ(graphicFormat->GetHeight(), size);
            // GetImageList must hand out the list that was loaded, not a new empty one.
            EXPECT_EQ(provider->GetImageList(format), provider->FindImageList(format, true));
            EXPECT_EQ(provider->FindImageList(format, true)->GetImageList()->Height(), size);
        }
        for (const Expected& e : c.expected)
            expectIcons(provider.get(), e);
    }
}

TEST_F(GraphicSymbolLoad, RowsWithoutPicturesAreReportedOrSkipped)
{
    logOn(QStringLiteral("zyltest"));
    const QColor green(Qt::green), red(Qt::red), blue(Qt::blue);
    // The rows pair a picture in one format with null in the other, so a table gets a symbol from
    // whichever icon it has. Test#Etter is there to show that loading goes on past the row without
    // a picture.
    plant(plantTable(9401, "IKON_LITE", byteaLiteral(iconFile(green, 16)), "null")
          + plantTable(9402, "IKON_STOR", "null", byteaLiteral(iconFile(red, 32)))
          + plantTable(9403, "IKON_TOM", "''::bytea", "null")
          + plantImage("Test#Utan", "16x16", "null")
          + plantImage("Test#Etter", "16x16", byteaLiteral(iconFile(blue, 16)))
          // Stored larger than its format: shrunk to the list's size.
          + plantImage("Test#Stor", "16x16", byteaLiteral(iconFile(red, 32))));
    testsupport::MessageRecorder messages;
    const zyl::Ref<IZylGraphicSymbolProvider> provider = build(940)->GetGraphicSymbolProvider();

    // Exactly one message: a null picture in zyl__image is reported, whereas null and zero-length
    // table icons are passed over silently.
    EXPECT_EQ(messages.texts(),
              QStringList{"Intern feil: Ikke noe bilde for bilderaden: Test#Utan i tabellen ZYL__Image"});
    const Expected cases[] = {
        {"Test#Utan", std::nullopt, std::nullopt},
        {"Test#Etter", blue, std::nullopt},
        {"Test#Stor", red, std::nullopt},
        {"ObjectType:ZYL_TEST.IKON_LITE", green, std::nullopt},
        {"ObjectType:ZYL_TEST.IKON_STOR", std::nullopt, red},
        {"ObjectType:ZYL_TEST.IKON_TOM", std::nullopt, std::nullopt},
    };
    for (const Expected& e : cases)
        expectIcons(provider.get(), e);
}

// In contrast to a null picture, these rows raise out of the build. Content must be a bitmap: a
// PNG is refused although it is a valid picture, and so is a zero-length value in zyl__image.
TEST_F(GraphicSymbolLoad, UnknownFormatsAndContentThatIsNoBitmapStopTheLoad)
{
    const QString notABitmap = QStringLiteral("Bitmap image is not valid");
    // Large table icons are read last of all.
    const QString goodIcon = plantTable(9411, "GOD", "null", byteaLiteral(iconFile(Qt::green, 32)));
    struct Case { const char* name; QString rows; QString raised; };
    const Case cases[] = {
        {"unknown format", plantImage("Test#Ukjent", "48x48", byteaLiteral(iconFile(Qt::red, 48))),
         internalError("Klarte ikke finne \"grafikk-format\" med navn: 48x48",
                       "TZylGraphicSymbolProvider.FindGraphicFormat")},
        {"a PNG picture", plantImage("Test#Png", "16x16", byteaLiteral(iconFile(Qt::red, 16, "PNG"))), notABitmap},
        {"an empty picture", plantImage("Test#Tom", "16x16", "''::bytea"), notABitmap},
        {"a table icon that is no bitmap", plantTable(9412, "TEKST", "convert_to('ikkje eit bilete', 'UTF8')", "null"),
         notABitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new start for each case, so that the provider examined below can only come from this
        // case's failed build.
        startOver(QStringLiteral("zyltest"));
        plant(goodIcon + c.rows);
        EXPECT_EQ(messageOf([&] { build(940); }), c.raised);
        // Nothing after the failing row was read: the good table's icon is missing.
        const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
        // The build raised and returned nothing, so the provider is fetched process-wide. It must
        // already have been published when the load stopped.
        ASSERT_TRUE(provider);
        EXPECT_FALSE(provider->FindSymbol("ObjectType:ZYL_TEST.GOD", false));
    }
}

// Adding never replaces in place. The new image goes to the end of the list and the symbol is
// pointed at it, so an index handed out earlier still shows the old picture.
TEST_F(GraphicSymbolLoad, AnImageAddedAgainTakesOverTheSymbol)
{
    logOn();
    const zyl::Ref<IZylGraphicSymbolProvider> provider = build(1)->GetGraphicSymbolProvider();
    const zyl::Ref<IZylImageList> list = provider->FindImageList("16x16", true);
    const zyl::Ref<IZYLGraphicSymbol> symbol = provider->FindSymbol("Metabasen#Soek", true);
    const int old = list->FindImageIndex(symbol.get(), true);
    const int count = list->GetImageList()->Count();
    const QImage oldImage = list->GetImageList()->Image(old);

    QImage newer;
    ASSERT_TRUE(newer.loadFromData(iconFile(Qt::magenta, 16), "BMP"));
    list->AddImage(symbol.get(), newer);
    // Indexes count from 0, so the old count is the index of the appended image: with 4 images at
    // 0 to 3, the new one gets 4.
    EXPECT_EQ(list->FindImageIndex(symbol.get(), true), count);
    EXPECT_EQ(list->GetImageList()->Count(), count + 1);
    EXPECT_EQ(list->GetImageList()->Image(old), oldImage);

    // A failed add names the symbol and leaves its image as it was.
    const QString raised = messageOf([&] { list->AddImage(symbol.get(), QImage()); });
    // The symbol's name and a blank line are put in front of the original message, which is kept.
    EXPECT_TRUE(raised.startsWith("Metabasen#Soek\r\n\r\nAssertion failure")) << qPrintable(raised);
    EXPECT_EQ(list->FindImageIndex(symbol.get(), true), count);
    EXPECT_EQ(list->GetImageList()->Count(), count + 1);
}

} // namespace
