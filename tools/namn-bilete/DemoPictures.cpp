/*
 * Draws the demo pictures with QPainter and writes the psql scripts that load picture files into
 * the database. Cards and their backs are measured in millimetres and turned into pixels by the
 * resolution, while maps and slips take their size in pixels and place the lake, hill, marks and
 * text by fractions of it. Each drawing starts from a sheet that already carries its resolution
 * and comes back as an image, to be saved with WritePicture. The scripts hold only file names;
 * psql reads the bytes when it runs them. Nothing is kept between calls.
 */
#include "DemoPictures.h"

#include <QFileInfo>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace demopictures {

namespace {

constexpr double mmPerInch = 25.4;

// Rounds to the nearest pixel: 6 mm at 300 dpi is 70.87, so 71. Each length is rounded on its own,
// so a sum of parts may differ by a pixel from the whole, and a short length at a low dpi can
// become 0.
int pixels(double mm, int dpi) { return int(std::lround(mm * dpi / mmPerInch)); }

// A picture of width x height pixels at dpi, filled with the paper's colour.
QImage paper(int width, int height, int dpi, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds whatever was in its memory, so the fill must come before any drawing.
    image.fill(colour);
    // QImage keeps its resolution in dots per metre: 300 dpi is 11811.
    const int perMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    return image;
}

QImage blank(double widthMm, double heightMm, int dpi) {
    return paper(pixels(widthMm, dpi), pixels(heightMm, dpi), dpi, Qt::white);
}

// Grey as a scanner gives it; the resolution stays.
QImage grey(const QImage& drawn) { return drawn.convertToFormat(QImage::Format_Grayscale8); }

QFont printed(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set in pixels, not points, so the text follows the drawing's own measures and not the
    // resolution the image carries. The size must be above 0.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont handwritten(int pixelSize) {
    QFont font(QStringLiteral("Z003"));
    font.setPixelSize(pixelSize);
    // Where Z003 is not installed, the hint asks Qt for another cursive font; the text's width
    // then changes.
    font.setStyleHint(QFont::Cursive);
    return font;
}

// The fixture's header as SQL comments.
QString comment(const QStringList& header) {
    // An empty line becomes a bare "--" with no blank after it. A header line must hold no line
    // break, or its second half would stand outside the comment.
    QString sql;
    for (const QString& line : header)
        sql += line.isEmpty() ? QStringLiteral("--\n") : QStringLiteral("-- %1\n").arg(line);
    return sql;
}

// The psql command that reads a file under db/demo/ into the variable, as base64.
QString readInto(const QString& variable, const QString& file) {
    // psql runs the text between the backquotes in a shell and puts its output in the variable;
    // -w0 keeps the base64 on one line. The variable demo_kjelde must be set before the script
    // comes here.
    return QStringLiteral("\\set %1 `base64 -w0 :'demo_kjelde'/%2`\n").arg(variable, file);
}

} // namespace

// Works downwards, with y as the top of the next free row. The rows start 16 mm down (6 margin, 8
// title, 2 gap) and take 9 mm each, so eight rows end at 88 mm; nothing shrinks them to fit a
// lower card.
QImage DrawCard(const CardText& text, double widthMm, double heightMm, int dpi) {
    QImage image = blank(widthMm, heightMm, dpi);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int margin = pixels(6, dpi);
    const int width = image.width() - 2 * margin;
    // The lower bound matters at low resolutions: at 40 dpi, 0.3 mm rounds to 0.
    painter.setPen(QPen(QColor(90, 90, 90), std::max(1, pixels(0.3, dpi))));
    painter.drawRect(QRect(pixels(2, dpi), pixels(2, dpi), image.width() - pixels(4, dpi), image.height() - pixels(4, dpi)));
    painter.setFont(printed(pixels(4, dpi), true));
    painter.setPen(Qt::black);
    const int titleHeight = pixels(8, dpi);
    painter.drawText(QRect(margin, margin, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, text.title);
    int y = margin + titleHeight + pixels(2, dpi);
    const int row = pixels(9, dpi);
    const int headingWidth = pixels(34, dpi);
    for (const auto& [heading, answer] : text.lines) {
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        // The rule lies 1 mm above the row's foot. Both texts are aligned to that foot, so the
        // small heading and the larger answer stand on the same rule.
        painter.drawLine(margin, y + row - pixels(1, dpi), margin + width, y + row - pixels(1, dpi));
        painter.setPen(Qt::black);
        painter.setFont(printed(pixels(2.6, dpi), false));
        painter.drawText(QRect(margin, y, headingWidth, row), Qt::AlignLeft | Qt::AlignBottom, heading);
        painter.setPen(QColor(20, 20, 60));
        painter.setFont(handwritten(pixels(5.5, dpi)));
        painter.drawText(QRect(margin + headingWidth, y, width - headingWidth, row), Qt::AlignLeft | Qt::AlignBottom,
                         answer);
        y += row;
    }
    if (!text.note.isEmpty()) {
        painter.setFont(handwritten(pixels(4.5, dpi)));
        // The note gets the height the rows left, down to the bottom margin.
        painter.drawText(QRect(margin, y + pixels(2, dpi), width, image.height() - margin - y - pixels(2, dpi)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text.note);
    }
    painter.end();
    return grey(image);
}

// Unlike a card's note, these lines are not wrapped: each is drawn from its baseline, the first 14
// mm down and the others 8 mm apart, so the caller must break long text.
QImage DrawBack(const QStringList& lines, double widthMm, double heightMm, int dpi) {
    QImage image = blank(widthMm, heightMm, dpi);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int margin = pixels(8, dpi);
    painter.setPen(QColor(20, 20, 60));
    painter.setFont(handwritten(pixels(5, dpi)));
    int y = margin;
    for (const QString& line : lines) {
        painter.drawText(QPoint(margin, y + pixels(6, dpi)), line);
        y += pixels(8, dpi);
    }
    // The archive's stamp in the lower right corner.
    const QRect stamp(image.width() - margin - pixels(36, dpi), image.height() - margin - pixels(14, dpi),
                      pixels(36, dpi), pixels(14, dpi));
    // This pen draws the stamp's letters as well as its frame.
    painter.setPen(QPen(QColor(110, 110, 110), pixels(0.6, dpi)));
    painter.drawRoundedRect(stamp, pixels(2, dpi), pixels(2, dpi));
    painter.setFont(printed(pixels(3, dpi), true));
    painter.drawText(stamp, Qt::AlignCenter, QStringLiteral("NAMNEARKIVET"));
    painter.end();
    return grey(image);
}

// Turns a quarter clockwise, so width and height change places, and the two resolutions must
// follow them. The swap shows only where they differ.
QImage Sideways(const QImage& image) {
    QImage turned = image.transformed(QTransform().rotate(90));
    turned.setDotsPerMeterX(image.dotsPerMeterY());
    turned.setDotsPerMeterY(image.dotsPerMeterX());
    return turned;
}

// Later layers cover earlier ones, so the order of the blocks counts: lake, contours, river, grid,
// marks, scale bar. The same size and variant give the same map.
QImage DrawMap(int width, int height, int dpi, int variant) {
    QImage image = paper(width, height, dpi, QColor(238, 230, 205));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double pi = std::numbers::pi;

    // The lake: a wobbling ellipse whose place each variant moves to the right.
    const QPointF lake(width * (0.35 + 0.1 * variant), height * 0.45);
    QPolygonF shore;
    for (int step = 0; step < 360; ++step) {
        const double angle = step * pi / 180;
        // Three bulges a turn, with the reach between 0.88 and 1.12; the variant shifts where they
        // lie. On a map 1000 wide the half-width of 180 thus varies from about 158 to 202.
        const double reach = 1 + 0.12 * std::sin(3 * angle + variant);
        shore << lake + QPointF(std::cos(angle) * width * 0.18 * reach, std::sin(angle) * height * 0.14 * reach);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 170, 215));
    painter.drawPolygon(shore);
    // Without this the contour ellipses would be filled with the lake's blue.
    painter.setBrush(Qt::NoBrush);

    // Contours round a hill in the lower right.
    painter.setPen(QPen(QColor(170, 120, 70), 1));
    const QPointF hill(width * 0.75, height * 0.7);
    for (int ring = 1; ring <= 6; ++ring) {
        // Both radii come from the width, so the rings keep their shape on any format: at 1000
        // wide the sixth is 180 high and 234 wide from its centre.
        const double radius = ring * width * 0.03;
        painter.drawEllipse(hill, radius * 1.3, radius);
    }

    // The river from the lake to the right edge.
    QPainterPath river;
    // Starts 0.15 of the width from the lake's centre, near the shore. From variant 6 on that lies
    // beyond the right edge, so the path stays empty and no river is drawn.
    for (int x = int(lake.x() + width * 0.15); x < width; x += 4) {
        const QPointF point(x, lake.y() + height * 0.08 * std::sin(x / 60.0 + variant));
        // A path whose first step is lineTo would begin at the picture's upper left corner.
        if (river.elementCount() == 0)
            river.moveTo(point);
        else
            river.lineTo(point);
    }
    painter.setPen(QPen(QColor(70, 120, 190), 4));
    painter.drawPath(river);

    // The grid is counted in pixels, 100 apart, whatever the size or dpi.
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    for (int x = 0; x < width; x += 100)
        painter.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += 100)
        painter.drawLine(0, y, width, y);

    // Where names stand: a small red square, underlined where the name goes.
    const QPointF marks[] = {{0.2, 0.2}, {0.6, 0.3}, {0.8, 0.55}, {0.4, 0.8}};
    for (int i = 0; i < int(std::size(marks)); ++i) {
        const QPoint at(int(marks[i].x() * width), int(marks[i].y() * height));
        painter.fillRect(QRect(at, QSize(8, 8)), QColor(180, 40, 40));
        painter.setPen(QPen(QColor(40, 40, 40), 1));
        // Each line is 10 pixels longer than the one before, from 70 to 100, as names differ in
        // length.
        painter.drawLine(at.x() - 10, at.y() + 12, at.x() + 60 + 10 * i, at.y() + 12);
    }

    // The scale bar, black and white.
    for (int part = 0; part < 4; ++part)
        painter.fillRect(QRect(40 + part * 50, height - 40, 50, 10), part % 2 == 0 ? QColor(40, 40, 40) : QColor(Qt::white));
    painter.end();
    // Stays in colour, unlike the cards, but with three bytes a pixel in place of four.
    return image.convertToFormat(QImage::Format_RGB888);
}

// The dpi is only recorded in the image; all measures are whole-number fractions of width and
// height. At a height of 1000 the headword has 125 to 325, the quotation 400 to 733 and the source
// 750 to 892. A height under 28 would give the print a size of 0.
QImage DrawSlip(const SlipText& text, int width, int height, int dpi) {
    QImage image = paper(width, height, dpi, QColor(250, 243, 224));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor print(120, 90, 60);
    const int inset = width / 50;
    painter.setPen(QPen(print, std::max(2, width / 500)));
    painter.drawRect(QRect(inset, inset, width - 2 * inset, height - 2 * inset));
    const int margin = width / 14;
    const int room = width - 2 * margin;
    painter.setFont(printed(height / 28, true));
    painter.drawText(QRect(margin, inset, room, height / 9), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("SETELARKIVET"));

    const QColor writing = text.pencil ? QColor(85, 85, 85) : QColor(30, 40, 110);
    painter.setPen(writing);
    const QRect headword(margin, height / 8, room, height / 5);
    painter.setFont(handwritten(height / 7));
    QRect written;
    // drawText reports in written the room the word really took, which gives the underline its
    // length.
    painter.drawText(headword, Qt::AlignLeft | Qt::AlignBottom, text.headword, &written);
    const int under = headword.bottom() + height / 60;
    painter.setPen(QPen(writing, std::max(2, height / 150)));
    painter.drawLine(written.left(), under, written.right() + width / 40, under);
    painter.setPen(writing);

    painter.setFont(handwritten(height / 12));
    // The indent is taken off the width too, so the right edge stays at the margin.
    painter.drawText(QRect(margin + width / 20, height * 2 / 5, room - width / 20, height / 3),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text.quotation);
    painter.setFont(handwritten(height / 15));
    painter.drawText(QRect(margin, height * 3 / 4, room, height / 7), Qt::AlignRight | Qt::AlignVCenter, text.source);
    painter.end();
    return image;
}

// The path's suffix chooses the format. The comparison minds case, so "tiff" or "TIF" gets the
// writer's own default compression.
void WritePicture(const QImage& image, const QString& path) {
    QImageWriter writer(path);
    if (QFileInfo(path).suffix() == QLatin1String("tif"))
        writer.setCompression(1); // LZW
    // An unknown format or a path that can't be written ends here, and the exception carries the
    // path and Qt's reason.
    if (!writer.write(image))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, writer.errorString()).toStdString());
}

// Gives each picture a \set and a select that uses it at once, so the one variable can be filled
// anew for the next. The size is the caller's word; the file is not opened here.
QString FixtureSql(const QStringList& header, const QList<StoredPicture>& pictures) {
    QString sql = comment(header) + QStringLiteral("\n\\ir lib/demo_mediefil.sql\n");
    // Doubles the quotes inside, so l'eau becomes 'l''eau'. The text comes by value because
    // replace changes it in place.
    auto quoted = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    for (const StoredPicture& picture : pictures) {
        sql += QLatin1Char('\n') + readInto(QStringLiteral("fil"), picture.file);
        sql += QStringLiteral("select pg_temp.demo_mediefil(%1, %2, %3, decode(:'fil', 'base64'), %4, %5, %6, %7, %8);\n")
                   .arg(quoted(picture.schema))
                   .arg(picture.tableId)
                   .arg(picture.rowId)
                   .arg(picture.size.width())
                   .arg(picture.size.height())
                   .arg(QStringLiteral("'TIFF', 'image/tiff'"))
                   .arg(quoted(picture.file))
                   .arg(quoted(picture.process));
    }
    return sql;
}

// One statement loads all the facsimiles, so each needs a variable of its own, such as faksimile_7
// for id 7. The list must not be empty, as values needs a row, and an id may stand only once:
// PostgreSQL refuses to update the same row twice in one insert.
QString FacsimileFixtureSql(const QStringList& header, const QList<Facsimile>& facsimiles) {
    QString sql = comment(header) + QLatin1Char('\n');
    QStringList rows;
    for (const Facsimile& facsimile : facsimiles) {
        const QString variable = QStringLiteral("faksimile_%1").arg(facsimile.id);
        sql += readInto(variable, facsimile.file);
        rows << QStringLiteral("  (%1, decode(:'%2', 'base64'))").arg(facsimile.id).arg(variable);
    }
    // Running the script again leaves a row with the same bytes untouched; "is distinct from" also
    // counts a null as different, where <> would skip it.
    sql += QStringLiteral("\nwith v(faksimile_id, faksimile) as (values\n%1)\n"
                          "insert into zyl_leks_setlark.faksimile as t (faksimile_id, faksimile)\n"
                          "select faksimile_id, faksimile from v\n"
                          "on conflict (faksimile_id) do update set faksimile = excluded.faksimile\n"
                          " where t.faksimile is distinct from excluded.faksimile;\n")
               .arg(rows.join(QStringLiteral(",\n")));
    return sql;
}

} // namespace demopictures
