// A run's generation data built from the search form's pairs and read back, without a
// database.
#include "viewers/reports/ZYLV_FrameZYLRapportGenerationData.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using zylrapport::BuildGenerationData;
using zylrapport::ReadGenerationData;

// The number is filled in before the inputs, so a percent marker inside the inputs would not be
// replaced by mistake.
QString form(int number, const QString& inputs) {
    return QStringLiteral("<form number=\"%1\">%2</form>").arg(number).arg(inputs);
}
QString data(const QString& forms) { return QStringLiteral("<data formtype=\"html\">") + forms + QStringLiteral("</data>"); }

TEST(ReportGenerationData, BuildsOneInputPerRunOfANameWithItsValues) {
    // Values are gathered only while the name stays the same: a, b, a gives three inputs. A pair
    // without a value is dropped before names are compared, so it does not part its neighbours. A
    // pair is split at its first equals sign, which makes "uttrykk=a=b" the name uttrykk with the
    // value a=b.
    const struct {
        const char* name;
        // One list of pairs for each form; the place in the outer list becomes the form's number.
        QList<QStringList> forms;
        QString built;
    } cases[] = {
        {"two values of one name", {{"ordklasse=subst", "ordklasse=verb"}},
         data(form(0, "<input name=\"ordklasse\"><value>subst</value><value>verb</value></input>"))},
        {"an empty text gives nothing", {{"grunnform=", "skjulte=J"}},
         data(form(0, "<input name=\"skjulte\"><value>J</value></input>"))},
        {"a pair without = gives nothing", {{"grunnform"}}, data(QStringLiteral("<form number=\"0\"/>"))},
        {"= in a value is kept", {{"uttrykk=a=b"}}, data(form(0, "<input name=\"uttrykk\"><value>a=b</value></input>"))},
        {"names a, b, a give three inputs", {{"a=1", "b=2", "a=3"}},
         data(form(0, "<input name=\"a\"><value>1</value></input><input name=\"b\"><value>2</value></input>"
                      "<input name=\"a\"><value>3</value></input>"))},
        {"an empty pair between two of one name keeps them together", {{"a=1", "b=", "a=2"}},
         data(form(0, "<input name=\"a\"><value>1</value><value>2</value></input>"))},
        {"two forms numbered 0 and 1", {{"a=1"}, {"b=2"}},
         data(form(0, "<input name=\"a\"><value>1</value></input>") + form(1, "<input name=\"b\"><value>2</value></input>"))},
        {"markup in a value is text", {{"a=<b>&"}}, data(form(0, "<input name=\"a\"><value>&lt;b&gt;&amp;</value></input>"))},
        {"no forms", {}, QStringLiteral("<data formtype=\"html\"/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString built = BuildGenerationData(QStringLiteral("html"), c.forms);
        EXPECT_EQ(built, c.built);
        // Read back: the pairs with a value, in order.
        for (qsizetype i = 0; i < c.forms.size(); ++i) {
            // Repeats the builder's rule for what is dropped: a pair with no equals sign, or with
            // nothing after it. From a=1, b= and a=2 the first and last remain, and must come back
            // as two pairs although they share one input.
            QStringList kept;
            for (const QString& pair : c.forms[i])
                if (pair.contains(QLatin1Char('=')) && !pair.endsWith(QLatin1Char('=')))
                    kept << pair;
            // Values come back as plain text: a=<b>& is escaped in the data and unescaped on
            // reading.
            EXPECT_EQ(ReadGenerationData(built, int(i)), kept);
        }
    }
}

TEST(ReportGenerationData, ReadsTheFirstFormOfTheNumber) {
    // A value element without text reads as "a=", though the builder writes no such element. Text
    // that is not whole XML gives an empty list and no error, as does a number that no form has.
    const struct {
        const char* name;
        QString data;
        int number;
        QStringList pairs;
    } cases[] = {
        {"the first form of the number", data(form(1, "<input name=\"a\"><value>1</value></input>")
                                              + form(1, "<input name=\"a\"><value>2</value></input>")),
         1, {"a=1"}},
        {"a value without text", data(form(0, "<input name=\"a\"><value/></input>")), 0, {"a="}},
        {"no form of the number", data(form(0, "<input name=\"a\"><value>1</value></input>")), 2, {}},
        {"no XML", QStringLiteral("<data"), 0, {}},
        {"empty", QString(), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared in order, so the pairs must follow the order of the document.
        EXPECT_EQ(ReadGenerationData(c.data, c.number), c.pairs);
    }
}

} // namespace
