// The homograph numbers of a bulk-creation row: pieces as typed, and the first piece
// that is no integer raising.
#include "viewers/dictionary/ZYLV_LeksBrimlexHomografnummer.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(BrimlexHomografnummer, SplitsAtBlanksAndCommasAndConvertsInOrder)
{
    struct Case {
        QString text;
        QList<int> numbers;
        int failingPiece;   // index of the piece that raises; -1 for none
    };
    const QList<Case> cases = {
        {"1 2,3", {1, 2, 3}, -1},
        {"1,,2", {1, 2}, -1},
        {" ", {}, -1},
        {"", {}, -1},
        {" 4 , 5 ", {4, 5}, -1},
        {"x", {}, 0},
        {"2 x", {2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QList<int> numbers;
        int failed = -1;
        const QStringList pieces = SplitHomografnummer(c.text);
        for (int i = 0; i < pieces.size(); ++i) {
            try {
                numbers.append(HomografnummerOf(pieces.at(i)));
            } catch (const platform::EConvertError& e) {
                failed = i;
                EXPECT_TRUE(e.message().contains(pieces.at(i))) << e.message().toStdString();
                break;
            }
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(failed, c.failingPiece);
    }
}

} // namespace
