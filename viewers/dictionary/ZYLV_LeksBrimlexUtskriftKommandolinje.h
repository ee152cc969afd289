#pragma once
// The command that starts the local XSL-FO program of the print window: the program and
// an argument list made from the user's command line with its quoted placeholders
// filled in, and the line the window logs for it.

#include <QString>
#include <QStringList>

namespace zylleksbrimlex {

struct TZylFOCommand {
    QString program;
    QStringList arguments;
    // The program in double quotes, a blank and the command line with each quoted
    // placeholder replaced by its bare value: what the log shows, never what runs.
    QString logLine;
};

// Line feeds and carriage returns become blanks, and the line is split into arguments as
// QProcess::splitCommand splits it. Each "%in%", "%xsl%" and "%out%" written between
// double quotes (letters in any case) is the input file, the style sheet's href or the
// PDF file, put into its argument as it is: no character of a value starts another
// argument, and an empty value is still an argument. A placeholder without its quotes
// stays as written.
TZylFOCommand FOCommand(const QString& program, const QString& commandLine, const QString& inputFile,
                        const QString& styleSheet, const QString& pdfFile);

} // namespace zylleksbrimlex
