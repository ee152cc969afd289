// Draws the demo pictures of the place-name card archive into db/demo/namnekort/ and of the
// place-name maps into db/demo/kart/, and writes the fixtures that load them,
// db/fixtures/99_namnkort_20_bilete.sql and 99_stadnamn_kart_20_bilete.sql. Run by hand
// from the repository's root (or with it as the argument) after changing a picture, and
// commit what it writes.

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

// Writes the set's pictures and its fixture; throws std::runtime_error on failure.
void write(const QDir& root, const PictureSet& set) {
    if (!root.mkpath(QStringLiteral("db/demo/") + set.folder))
        throw std::runtime_error(QStringLiteral("cannot make db/demo/%1").arg(set.folder).toStdString());
    QList<StoredPicture> stored;
    for (const Drawn& picture : set.drawn) {
        const QString relative = set.folder + QLatin1Char('/') + picture.file;
        WriteTiff(picture.image, root.filePath(QStringLiteral("db/demo/") + relative));
        if (picture.rowId != 0)
            stored << StoredPicture{relative, set.schema, set.tableId, picture.rowId, set.process, picture.image.size()};
    }
    QFile fixture(root.filePath(QStringLiteral("db/fixtures/") + set.fixture));
    if (!fixture.open(QIODevice::WriteOnly | QIODevice::Truncate) || fixture.write(FixtureSql(set.header, stored).toUtf8()) < 0)
        throw std::runtime_error(fixture.errorString().toStdString());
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

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir root(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    try {
        write(root, cards());
        write(root, maps());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "namn-bilete: %s\n", e.what());
        return 1;
    }
    return 0;
}
