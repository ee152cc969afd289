/*
 * Writes a grid's contents to a file in one of four formats. Each export takes the visible
 * columns, writes their captions, gets the row numbers from rowsToWrite and the texts from
 * cellText, and builds the whole document in memory. writeFile comes last, so an error while rows
 * are fetched or formatted leaves the disk untouched. The formats differ in how they escape text
 * and in how they treat numbers and nulls.
 */
#include "foundation/ZylGridExport.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// The rows to write: all of them, or the selected ones in the grid's order.
// All rows means every row of the result, not only the blocks read so far; group rows
// are not written.
QList<int> rowsToWrite(TZylGrid* grid, bool saveAll) {
    QList<int> rows;
    if (saveAll) {
        // Fetching comes before the loop, as rowCount() may cover just the blocks read so far.
        grid->fetchAllRows();
        for (int r = 0; r < grid->rowCount(); ++r)
            if (!grid->isGroupRow(r))
                rows << r;
    } else {
        for (int i = 0; i < grid->selectedRowCount(); ++i)
            if (!grid->isGroupRow(grid->selectedRow(i)))
                rows << grid->selectedRow(i);
        // Selected rows 7, 2 and 5 are written as 2, 5, 7, in whatever order the selection lists
        // them.
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

QList<int> visibleColumns(const TZylGrid* grid) {
    QList<int> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->visible())
            columns << c;
    return columns;
}

QString cellText(const TZylGrid* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    // A check column has its state as a check mark and not as text, so a ticked cell becomes X;
    // unticked and null cells both become empty.
    switch (grid->column(column)->columnClass()) {
    case TZylGridColumnClass::Check:
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("X") : QString();
    case TZylGridColumnClass::Memo:
        // The grid shows a memo's first line; the file gets all of it.
        return grid->cellValue(row, column).toString();
    default:
        return index.data(Qt::DisplayRole).toString();
    }
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a file already there
// under that name survives a failure. A write shorter than the content counts as a failure too.
// The file is opened without text mode, which keeps LF as LF on Windows.
void writeFile(const QString& fileName, const QByteArray& content) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Exception(QStringLiteral("Kan ikkje skrive fila \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace

void ZylGridExportToHTML(TZylGrid* grid, const QString& fileName, bool saveAll) {
    ZYL_ASSERT(grid);
    const QList<int> columns = visibleColumns(grid);
    QString html = QStringLiteral("<html>\n<head><meta charset=\"utf-8\"></head>\n<body>\n<table border=\"1\">\n<tr>");
    // Captions and cell texts are escaped, so a value such as a<b shows as typed and cannot break
    // the table.
    for (int c : columns)
        html += QStringLiteral("<th>%1</th>").arg(grid->column(c)->caption().toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    for (int r : rowsToWrite(grid, saveAll)) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html += QStringLiteral("<td>%1</td>").arg(cellText(grid, r, c).toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    writeFile(fileName, html.toUtf8());
}

void ZylGridExportToExcel(TZylGrid* grid, const QString& fileName, bool saveAll) {
    ZYL_ASSERT(grid);
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    const QList<int> columns = visibleColumns(grid);
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // This instruction lets Windows open the XML file in Excel.
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    // The same namespace is declared twice: as the default for the elements and under the prefix
    // ss for the attributes, since a default namespace does not apply to attributes. Both are
    // declared before the first element and land on Workbook.
    xml.writeDefaultNamespace(ss);
    xml.writeNamespace(ss, QStringLiteral("ss"));
    xml.writeStartElement(ss, QStringLiteral("Workbook"));
    xml.writeStartElement(ss, QStringLiteral("Worksheet"));
    // A grid without a name still needs a sheet name.
    xml.writeAttribute(ss, QStringLiteral("Name"), grid->name().isEmpty() ? QStringLiteral("Ark1") : grid->name());
    xml.writeStartElement(ss, QStringLiteral("Table"));
    auto writeCell = [&](const QString& text, bool number) {
        xml.writeStartElement(ss, QStringLiteral("Cell"));
        xml.writeStartElement(ss, QStringLiteral("Data"));
        xml.writeAttribute(ss, QStringLiteral("Type"), number ? QStringLiteral("Number") : QStringLiteral("String"));
        xml.writeCharacters(text);
        xml.writeEndElement();
        xml.writeEndElement();
    };
    xml.writeStartElement(ss, QStringLiteral("Row"));
    for (int c : columns)
        writeCell(grid->column(c)->caption(), false);
    xml.writeEndElement();
    for (int r : rowsToWrite(grid, saveAll)) {
        xml.writeStartElement(ss, QStringLiteral("Row"));
        for (int c : columns) {
            const QVariant value = grid->cellValue(r, c);
            // A cell goes out as a number only when it is in a Mask column and its value is
            // neither null nor a string and converts to double. The rest, dates included, goes out
            // as the text cellText gives.
            const bool number = grid->column(c)->columnClass() == TZylGridColumnClass::Mask && !value.isNull()
                                && value.typeId() != QMetaType::QString && value.canConvert<double>();
            // Seventeen digits bring a double back exactly, so 0.1 is written as
            // 0.10000000000000001. QString::number uses a point whatever the workstation's locale,
            // as the format requires.
            writeCell(number ? QString::number(value.toDouble(), 'g', 17) : cellText(grid, r, c), number);
        }
        xml.writeEndElement();
    }
    // Closes the elements still open: Table, Worksheet and Workbook.
    xml.writeEndDocument();
    writeFile(fileName, content);
}

void ZylGridExportToText(TZylGrid* grid, const QString& fileName, bool saveAll, const QString& separator,
                         const QString& begin, const QString& end) {
    ZYL_ASSERT(grid);
    // Doubling applies only when both marks are quotes: the text 5" pipe becomes "5"" pipe". With
    // other marks the text goes out unchanged, even where it contains the separator or a mark.
    const bool quoted = begin == QLatin1String("\"") && end == QLatin1String("\"");
    const auto wrap = [&](QString text) {
        if (quoted)
            text.replace(u'"', QLatin1String("\"\""));
        return begin + text + end;
    };
    const QList<int> columns = visibleColumns(grid);
    QStringList line;
    for (int c : columns)
        line << wrap(grid->column(c)->caption());
    QString text = line.join(separator) + u'\n';
    for (int r : rowsToWrite(grid, saveAll)) {
        line.clear();
        for (int c : columns)
            line << wrap(cellText(grid, r, c));
        text += line.join(separator) + u'\n';
    }
    writeFile(fileName, text.toUtf8());
}

void ZylGridExportToXML(TZylGrid* grid, const QString& fileName, bool saveAll) {
    ZYL_ASSERT(grid);
    const QList<int> columns = visibleColumns(grid);
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("rows"));
    for (int r : rowsToWrite(grid, saveAll)) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c : columns) {
            const TZylGridColumn* column = grid->column(c);
            xml.writeStartElement(QStringLiteral("field"));
            xml.writeAttribute(QStringLiteral("name"), column->fieldName());
            xml.writeAttribute(QStringLiteral("caption"), column->caption());
            // The null test looks at the cell's value, and a picture column is left out by its
            // class. The field element is written either way, so each row has the same fields in
            // the same order.
            if (column->columnClass() != TZylGridColumnClass::Graphic && !grid->cellValue(r, c).isNull())
                xml.writeCharacters(cellText(grid, r, c));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    writeFile(fileName, content);
}
