/*
 * Builds the program call for a local rendering from the user's command line. The text between
 * placeholders is split into arguments piece by piece, while file names go in whole, so a space or
 * quote in a path can't break an argument apart.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftKommandolinje.h"

#include <QRegularExpression>

namespace zylleksbrimlex {

namespace {

// QProcess::splitCommand's reading, fed a piece at a time, with values that go into the
// current argument untouched.
class ArgumentSplitter {
public:
    void addText(QStringView text) {
        for (const QChar c : text) {
            if (c == u'"') {
                // Three quotes in a row stand for one literal quote character.
                if (++quotes_ == 3) {
                    quotes_ = 0;
                    current_ += c;
                    started_ = true;
                }
                continue;
            }
            endQuotes();
            // Inside quotes a space belongs to the argument: "a b" gives the single argument a b.
            if (!inQuote_ && c.isSpace())
                endArgument();
            else {
                current_ += c;
                started_ = true;
            }
        }
    }
    void addValue(const QString& value) {
        endQuotes();
        current_ += value;
        // Even an empty value makes an argument, so the ones after it keep their places.
        started_ = true;
    }
    QStringList finish() {
        endArgument();
        // Moves the list out, so this can be called only once.
        return std::move(arguments_);
    }

private:
    // One quote opens or closes a quoted stretch; two say nothing.
    void endQuotes() {
        if (quotes_ == 1)
            inQuote_ = !inQuote_;
        quotes_ = 0;
    }
    void endArgument() {
        if (started_)
            arguments_ << current_;
        current_.clear();
        started_ = false;
    }

    QStringList arguments_;
    QString current_;
    bool started_ = false;
    bool inQuote_ = false;
    int quotes_ = 0;
};

} // namespace

TZylFOCommand FOCommand(const QString& program, const QString& commandLine, const QString& inputFile,
                        const QString& styleSheet, const QString& pdfFile) {
    QString line = commandLine;
    // Line breaks in the settings box separate arguments just as spaces do.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    // One pass over all three, so a value that itself holds a placeholder stays as given.
    static const QRegularExpression placeholder(QStringLiteral("\"%(in|xsl|out)%\""),
                                                QRegularExpression::CaseInsensitiveOption);
    ArgumentSplitter splitter;
    QString logged;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).toLower();
        // The pattern admits only three names, so what is neither in nor xsl is out.
        const QString& value = name == u"in" ? inputFile : name == u"xsl" ? styleSheet : pdfFile;
        const QStringView before = QStringView(line).mid(done, match.capturedStart() - done);
        splitter.addText(before);
        // The placeholder's own quotes are part of the match and disappear. Thus -o="%out%" with
        // /tmp/a b gives one argument, -o=/tmp/a b.
        splitter.addValue(value);
        logged += before;
        logged += value;
        done = match.capturedEnd();
    }
    splitter.addText(QStringView(line).mid(done));
    logged += QStringView(line).mid(done);
    // The log text is for reading only; paths stand in it unquoted.
    return {program, splitter.finish(), u'"' + program + QStringLiteral("\" ") + logged};
}

} // namespace zylleksbrimlex
