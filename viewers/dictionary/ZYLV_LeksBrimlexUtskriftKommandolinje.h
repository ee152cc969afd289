#pragma once
// The command that starts the local XSL-FO program of the print window: the program in
// double quotes, a blank, and the user's command line with its quoted placeholders
// filled in.

#include <QString>

namespace zylleksbrimlex {

// Line feeds and carriage returns become blanks. Each "%in%", "%xsl%" and "%out%"
// written between double quotes (letters in any case) is replaced, quotes included, by
// the input file, the style sheet's href and the PDF file; a placeholder without its
// quotes stays as written. A value holding a blank or a double quote would split into
// several arguments, so it is put in double quotes with each inner double quote tripled,
// the rule QProcess::splitCommand reads back; any other value goes in as it is.
QString FOCommandLine(const QString& program, const QString& commandLine, const QString& inputFile,
                      const QString& styleSheet, const QString& pdfFile);

} // namespace zylleksbrimlex
