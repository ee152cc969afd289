#pragma once
// Runs a console program (the local XSL-FO formatter) without a window and shows its
// output line by line in a memo while it runs; the caller's window keeps handling
// events meanwhile, so the caller must keep the user from starting a second run.

#include <QString>
#include <QStringList>

class QPlainTextEdit;

struct TZylProcessInformation {
    qint64 processId = 0;
};

// Starts commandLine (split as QProcess::splitCommand does, no shell) with standard
// output and error merged and standard input closed. Each complete line goes to the memo
// as a line of its own, the unfinished last one at the end; the memo may go away during
// the run. A program that cannot be started gives false and leaves memo and exitCode as
// they were; otherwise exitCode is the program's, or 128 + the signal that ended it.
bool RunProcessCapturingOutput(const QString& commandLine, QPlainTextEdit* memo, TZylProcessInformation& processInformation,
                               quint32& exitCode);
// The same with the program and its arguments apart, each passed as it is.
bool RunProcessCapturingOutput(const QString& program, const QStringList& arguments, QPlainTextEdit* memo,
                               TZylProcessInformation& processInformation, quint32& exitCode);
