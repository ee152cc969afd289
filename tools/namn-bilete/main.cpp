// Draws the place-name card archive's demo facsimiles into db/demo/namnekort/ and writes
// db/fixtures/99_namnkort_20_bilete.sql, which loads them. Run by hand from the repository's
// root (or with it as the argument) after changing a picture, and commit both.

#include "DemoPictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

using namespace demopictures;

namespace {

constexpr int dpi = 100;
constexpr double cardWidth = 148, cardHeight = 105; // A6, as the archive's cards
const QString descriptor =
    QStringLiteral("<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>");
constexpr int pictureTable = 1701;

CardText card(const QString& name, const QString& district, const QString& farm, const QString& informant,
              const QString& note) {
    return {QStringLiteral("NAMNEARKIVET – STADNAMNSETEL"),
            {{QStringLiteral("Namn"), name},
             {QStringLiteral("Herad"), district},
             {QStringLiteral("Gard (gnr.)"), farm},
             {QStringLiteral("Heimelsmann"), informant}},
            note};
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir root(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const QString folder = QStringLiteral("namnekort");
    if (!root.mkpath(QStringLiteral("db/demo/") + folder)) {
        std::fprintf(stderr, "namn-bilete: cannot make db/demo/%s\n", qPrintable(folder));
        return 1;
    }
    struct Drawn {
        QString file;
        QImage image;
        qlonglong pictureId; // 0: a file to load by hand, not in the fixture
    };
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
    const QList<Drawn> drawn = {{QStringLiteral("kort-1-framside.tif"), front1, 1},
                                {QStringLiteral("kort-1-bakside.tif"), back1, 2},
                                {QStringLiteral("kort-2-framside.tif"), front2, 4},
                                {QStringLiteral("innlasting-1.tif"), load1, 0},
                                {QStringLiteral("innlasting-2.tif"), load2, 0}};
    QList<StoredPicture> stored;
    try {
        for (const Drawn& picture : drawn) {
            const QString relative = folder + QLatin1Char('/') + picture.file;
            WriteTiff(picture.image, root.filePath(QStringLiteral("db/demo/") + relative));
            if (picture.pictureId != 0)
                stored << StoredPicture{relative, QStringLiteral("ZYL_NAMN_KORTARKIV"), pictureTable, picture.pictureId,
                                        descriptor, picture.image.size()};
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "namn-bilete: %s\n", e.what());
        return 1;
    }
    const QString sql = FixtureSql(
        {QStringLiteral("Written by tools/namn-bilete: the demo cards' pictures in the media store (card 1's front"),
         QStringLiteral("and back, card 2's front scanned sideways), 100 dpi grey LZW TIFFs under db/demo/namnekort/,"),
         QStringLiteral("read through db/setup's variable demo_kjelde. innlasting-1.tif and -2.tif there are for"),
         QStringLiteral("loading by hand. Pictures are restored to these files when changed.")},
        stored);
    QFile fixture(root.filePath(QStringLiteral("db/fixtures/99_namnkort_20_bilete.sql")));
    if (!fixture.open(QIODevice::WriteOnly | QIODevice::Truncate) || fixture.write(sql.toUtf8()) < 0) {
        std::fprintf(stderr, "namn-bilete: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    return 0;
}
