#pragma once
// A grid's own export: its visible columns under their captions, with every row or
// only the selected ones, as an HTML table, an Excel (XML spreadsheet) sheet, text or
// XML. Values are written whole (a memo with all its lines). Raises naming the file when
// it cannot be written; a failed write leaves no file.

#include <QString>

class TZylGrid;

void ZylGridExportToHTML(TZylGrid* grid, const QString& fileName, bool saveAll);
void ZylGridExportToExcel(TZylGrid* grid, const QString& fileName, bool saveAll);
// UTF-8 lines ended by LF: first the captions, then one line per row; each caption and
// value is written as begin + text + end, joined by the separator. With '"' as both
// begin and end a '"' inside is doubled, so the line reads back as CSV.
void ZylGridExportToText(TZylGrid* grid, const QString& fileName, bool saveAll, const QString& separator,
                         const QString& begin, const QString& end);
// <rows><row><field name="FIELD" caption="Caption">value</field>...</row>...</rows>;
// NULL and pictures are empty fields.
void ZylGridExportToXML(TZylGrid* grid, const QString& fileName, bool saveAll);
