/*
 * Runs a child process and feeds its merged output to a memo from a nested event loop that lasts
 * until the process ends. The command-line overload only splits its text and hands over to the
 * other. Bytes go through one OutputLines, which decodes them, cuts them at line feeds and appends
 * each line; finish() must follow the last add(), or an unterminated last line is lost.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexConsoleRunner.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

namespace {

// Output as it comes: one decoder for the whole run, so a character split across two
// reads comes out whole; carriage returns and NULs dropped.
class OutputLines {
public:
    explicit OutputLines(QPlainTextEdit* memo) : memo_(memo) {}

    void add(const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        QString text = decoder_.decode(bytes);
        text.remove(u'\r');
        text.remove(QChar(0));
        pending_ += text;
        qsizetype end;
        // Only text up to a line feed is shown: "ab\ncd" shows "ab" and keeps "cd" for the next
        // read or finish().
        while ((end = pending_.indexOf(u'\n')) >= 0) {
            show(pending_.left(end));
            pending_.remove(0, end + 1);
        }
    }
    void finish() {
        if (!pending_.isEmpty())
            show(pending_);
        pending_.clear();
    }

private:
    void show(const QString& line) {
        if (memo_)
            memo_->appendPlainText(line);
    }

    // Becomes null if the memo is destroyed while the loop runs; later lines are then dropped.
    QPointer<QPlainTextEdit> memo_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString pending_;
};

constexpr int PollIntervalMs = 100;

} // namespace

bool RunProcessCapturingOutput(const QString& commandLine, QPlainTextEdit* memo, TZylProcessInformation& processInformation,
                               quint32& exitCode) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return RunProcessCapturingOutput(program, arguments, memo, processInformation, exitCode);
}

bool RunProcessCapturingOutput(const QString& program, const QStringList& arguments, QPlainTextEdit* memo,
                               TZylProcessInformation& processInformation, quint32& exitCode) {
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A program waiting for input would otherwise never end.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;
    processInformation.processId = process.processId();

    OutputLines lines(memo);
    const auto read = [&] { lines.add(process.readAll()); };
    QEventLoop loop;
    // With the channels merged, error output is announced by this signal too.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, read);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Reads also when no notice comes, at most a poll interval apart.
    QTimer poll;
    poll.setInterval(PollIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, read);
    poll.start();
    // A process that has already ended sent finished before the connection above, so exec() would
    // never return.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Picks up output that arrived after the last notice or poll.
    read();
    lines.finish();
    // A program ended by signal 9 gives 137.
    exitCode = process.exitStatus() == QProcess::CrashExit ? 128 + quint32(process.exitCode()) : quint32(process.exitCode());
    return true;
}
