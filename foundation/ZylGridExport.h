#pragma once
// A grid's own export: its visible columns under their captions, with every row or
// only the selected ones, as an HTML table or an Excel (XML spreadsheet) sheet.
// Raises naming the file when it cannot be written; a failed write leaves no file.

#include <QString>

class TZylGrid;

void ZylGridExportToHTML(TZylGrid* grid, const QString& fileName, bool saveAll);
void ZylGridExportToExcel(TZylGrid* grid, const QString& fileName, bool saveAll);
