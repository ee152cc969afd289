#pragma once
// Demo pictures of the name archives (index cards and maps) and of the dictionary's slip
// archive, drawn rather than scanned, and the fixtures that load them. The pictures are
// written as files under db/demo/; a fixture reads each through db/setup's psql variable
// demo_kjelde, so the SQL stays small.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace demopictures {

// What one index card says: printed headings, each with the hand-written answer.
struct CardText {
    QString title;                              // printed across the top
    QList<QPair<QString, QString>> lines;       // heading, answer
    QString note;                               // hand-written at the bottom
};

// A white index card of widthMm x heightMm at dpi, 8-bit grey: a printed title and ruled
// headings with their answers.
QImage DrawCard(const CardText& text, double widthMm, double heightMm, int dpi);
// The back of a card: a few hand-written lines and a stamp.
QImage DrawBack(const QStringList& lines, double widthMm, double heightMm, int dpi);
// The picture turned by a quarter clockwise, as a card fed sideways comes out.
QImage Sideways(const QImage& image);

// A scanned map of width x height pixels at dpi, in colour: a lake, a river running out of
// it, contour lines round a hill, a grid, marks where names stand and a scale bar. Each
// variant places the lake a little apart from the others.
QImage DrawMap(int width, int height, int dpi, int variant);

// What a dictionary slip says, hand-written: the word it is about, the quotation that
// shows the word in use, and where and when it was heard or read.
struct SlipText {
    QString headword;
    QString quotation;
    QString source;
    bool pencil = false; // written in pencil rather than ink
};

// A cream slip of width x height pixels at dpi, in colour: a printed frame and the
// archive's name, the headword underlined in the upper left corner, the quotation under
// it and the source in the lower right corner. The writing keeps its place and size
// relative to the slip, so a slip scanned at another resolution looks the same.
QImage DrawSlip(const SlipText& text, int width, int height, int dpi);

// Writes the picture in the format its file's suffix names, a TIFF with LZW compression;
// throws std::runtime_error on failure.
void WritePicture(const QImage& image, const QString& path);

// A picture file of a row of an application table, as the fixture registers it.
struct StoredPicture {
    QString file;       // under db/demo/, as "namnekort/kort-1-framside.tif"
    QString schema;     // the table's schema
    int tableId = 0;    // the metadata table the row belongs to
    qlonglong rowId = 0;
    QString process;    // the image descriptor of the link
    QSize size;
};

// The fixture text: a header comment, then for each picture its file read into a psql
// variable and handed to pg_temp.demo_mediefil (db/fixtures/lib/demo_mediefil.sql).
QString FixtureSql(const QStringList& header, const QList<StoredPicture>& pictures);

// A picture file that is the whole of a row of the slip archive's facsimile table.
struct Facsimile {
    QString file;   // under db/demo/, as "setlar/faksimile-1.png"
    int id = 0;     // faksimile_id
};

// The fixture text of the slips' facsimiles: a header comment, each file read into a psql
// variable, and one statement that writes them by their ids, so the rows and their links
// to the slips stay and only a changed picture is written again.
QString FacsimileFixtureSql(const QStringList& header, const QList<Facsimile>& facsimiles);

} // namespace demopictures
