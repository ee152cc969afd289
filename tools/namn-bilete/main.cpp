// Draws the demo pictures of the place-name card archive into db/demo/namnekort/, of the
// place-name maps into db/demo/kart/ and of the slip archive's facsimiles into
// db/demo/setlar/, and writes the fixtures that load them, db/fixtures/
// 99_namnkort_20_bilete.sql, 99_stadnamn_kart_20_bilete.sql and 96_setlar_faksimile.sql.
// Run by hand from the repository's root (or with it as the argument) after changing a
// picture, and commit what it writes.

#include "DemoPictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace demopictures;

namespace {

constexpr int dpi = 100;

// One drawn picture and the row it belongs to; a row of 0 marks a file to load by hand.
// The file's suffix names its format.
struct Drawn {
    QString file;
    QImage image;
    qlonglong rowId;
};

// The pictures of one folder under db/demo/ and the fixture that loads those with a row.
struct PictureSet {
    QString folder;
    QList<Drawn> drawn;
    QString schema;
    int tableId;
    QString process;
    QString fixture; // under db/fixtures/
    QStringList header;
};

// Writes the pictures into db/demo/<folder>/; throws std::runtime_error on failure.
void writePictures(const QDir& root, const QString& folder, const QList<Drawn>& drawn) {
    if (!root.mkpath(QStringLiteral("db/demo/") + folder))
        throw std::runtime_error(QStringLiteral("cannot make db/demo/%1").arg(folder).toStdString());
    for (const Drawn& picture : drawn)
        WritePicture(picture.image, root.filePath(QStringLiteral("db/demo/%1/%2").arg(folder, picture.file)));
}

// Writes db/fixtures/<name>; throws std::runtime_error on failure.
void writeFixture(const QDir& root, const QString& name, const QString& sql) {
    QFile fixture(root.filePath(QStringLiteral("db/fixtures/") + name));
    if (!fixture.open(QIODevice::WriteOnly | QIODevice::Truncate) || fixture.write(sql.toUtf8()) < 0)
        throw std::runtime_error(fixture.errorString().toStdString());
}

// Writes the set's pictures and the fixture that registers them in the media store.
void write(const QDir& root, const PictureSet& set) {
    writePictures(root, set.folder, set.drawn);
    QList<StoredPicture> stored;
    for (const Drawn& picture : set.drawn)
        if (picture.rowId != 0)
            stored << StoredPicture{set.folder + QLatin1Char('/') + picture.file, set.schema, set.tableId,
                                    picture.rowId, set.process, picture.image.size()};
    writeFixture(root, set.fixture, FixtureSql(set.header, stored));
}

CardText card(const QString& name, const QString& district, const QString& farm, const QString& informant,
              const QString& note) {
    return {QStringLiteral("NAMNEARKIVET – STADNAMNSETEL"),
            {{QStringLiteral("Namn"), name},
             {QStringLiteral("Herad"), district},
             {QStringLiteral("Gard (gnr.)"), farm},
             {QStringLiteral("Heimelsmann"), informant}},
            note};
}

PictureSet cards() {
    constexpr double cardWidth = 148, cardHeight = 105; // A6, as the archive's cards
    const QImage front1 = DrawCard(card(QStringLiteral("Kvitenuten"), QStringLiteral("Kvam"), QStringLiteral("Bakke (12)"),
                                        QStringLiteral("Olav Lid"), QStringLiteral("Nuten kvit av snø langt ut på sumaren")),
                                   cardWidth, cardHeight, dpi);
    const QImage back1 = DrawBack({QStringLiteral("Gamle former: Hvidenuden 1723,"), QStringLiteral("Kvitanut (amtskartet 1838)"),
                                   QStringLiteral("Uttale: kvi:tenu:tn")},
                                  cardWidth, cardHeight, dpi);
    const QImage front2 = Sideways(DrawCard(card(QStringLiteral("Storelva"), QStringLiteral("Voss"), QString(),
                                                 QStringLiteral("Brita Mæland"), QStringLiteral("i Storelvi")),
                                            cardWidth, cardHeight, dpi));
    const QImage load1 = DrawCard(card(QStringLiteral("Rypetjørn"), QStringLiteral("Kvam"), QStringLiteral("Nes (31)"),
                                       QStringLiteral("Sjur Nes"), QString()),
                                  cardWidth, cardHeight, dpi);
    const QImage load2 = DrawCard(card(QStringLiteral("Brattebakken"), QStringLiteral("Kvam"), QStringLiteral("Hus (7)"),
                                       QStringLiteral("Marta Hus"), QStringLiteral("bakken opp til stølen")),
                                  cardWidth, cardHeight, dpi);
    return {QStringLiteral("namnekort"),
            {{QStringLiteral("kort-1-framside.tif"), front1, 1},
             {QStringLiteral("kort-1-bakside.tif"), back1, 2},
             {QStringLiteral("kort-2-framside.tif"), front2, 4},
             {QStringLiteral("innlasting-1.tif"), load1, 0},
             {QStringLiteral("innlasting-2.tif"), load2, 0}},
            QStringLiteral("ZYL_NAMN_KORTARKIV"),
            1701,
            QStringLiteral("<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>"),
            QStringLiteral("99_namnkort_20_bilete.sql"),
            {QStringLiteral("Written by tools/namn-bilete: the demo cards' pictures in the media store (card 1's front"),
             QStringLiteral("and back, card 2's front scanned sideways), 100 dpi grey LZW TIFFs under db/demo/namnekort/,"),
             QStringLiteral("read through db/setup's variable demo_kjelde. innlasting-1.tif and -2.tif there are for"),
             QStringLiteral("loading by hand. Pictures are restored to these files when changed.")}};
}

// Map 1 has one picture, map 2 two (the first its standard one), map 3 none.
PictureSet maps() {
    constexpr int width = 1000, height = 750;
    return {QStringLiteral("kart"),
            {{QStringLiteral("kart-1.tif"), DrawMap(width, height, dpi, 0), 1},
             {QStringLiteral("kart-2-1.tif"), DrawMap(width, height, dpi, 1), 2},
             {QStringLiteral("kart-2-2.tif"), DrawMap(width, height, dpi, 2), 2}},
            QStringLiteral("ZYL_NAMN_KART"),
            1800,
            QStringLiteral("Digital_Kopi"),
            QStringLiteral("99_stadnamn_kart_20_bilete.sql"),
            {QStringLiteral("Written by tools/namn-bilete: the demo maps' pictures in the media store (map 1 one, map 2"),
             QStringLiteral("two, the first its standard one, map 3 none), 100 dpi colour LZW TIFFs under db/demo/kart/,"),
             QStringLiteral("read through db/setup's variable demo_kjelde. Pictures are restored to these files when"),
             QStringLiteral("changed.")}};
}

// The scanned slips, each drawn from what its slip says: facsimile 1 (slips 1871 and 1873)
// at 300 dpi and 2 (slip 1872) at 150 dpi as colour PNGs, 3 (slip 1873's pencilled slip) at
// 200 dpi as a grey TIFF, so the viewer meets both formats and several resolutions. Their
// rows are written by id: the picture of an existing row is replaced, its links stay.
void writeSlips(const QDir& root) {
    const SlipText bought{QStringLiteral("bok"), QStringLiteral("«han kjøpte ei bok på marknaden»"),
                          QStringLiteral("Ola Vik, Voss 1875")};
    const SlipText onTable{QStringLiteral("bok"), QStringLiteral("«boki låg open på bordet»"), QStringLiteral("1880")};
    const SlipText pencilled{QStringLiteral("bok, lese"), QStringLiteral("«ho las i ei gamal bok»"),
                              QStringLiteral("Sogndal, Leikanger 1891"), true};
    const QString folder = QStringLiteral("setlar");
    const QList<Drawn> drawn{
        {QStringLiteral("faksimile-1.png"), DrawSlip(bought, 1500, 900, 300), 1},
        {QStringLiteral("faksimile-2.png"), DrawSlip(onTable, 750, 450, 150), 2},
        {QStringLiteral("faksimile-3.tif"), DrawSlip(pencilled, 1500, 900, 200).convertToFormat(QImage::Format_Grayscale8), 3}};
    writePictures(root, folder, drawn);
    QList<Facsimile> facsimiles;
    for (const Drawn& picture : drawn)
        facsimiles << Facsimile{folder + QLatin1Char('/') + picture.file, int(picture.rowId)};
    writeFixture(root, QStringLiteral("96_setlar_faksimile.sql"),
                 FacsimileFixtureSql({QStringLiteral("Written by tools/namn-bilete: the scanned cards of the demo slips, under"),
                                      QStringLiteral("db/demo/setlar/ (1 a PNG at 300 dpi, 2 a PNG at 150 dpi, 3 a grey LZW TIFF at"),
                                      QStringLiteral("200 dpi), read through db/setup's variable demo_kjelde. The rows keep their ids, so"),
                                      QStringLiteral("an existing database keeps them and their links to the slips; a changed picture"),
                                      QStringLiteral("is restored to its file.")},
                                     facsimiles));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir root(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    try {
        write(root, cards());
        write(root, maps());
        writeSlips(root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "namn-bilete: %s\n", e.what());
        return 1;
    }
    return 0;
}
