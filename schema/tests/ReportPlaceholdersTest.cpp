// Placeholders of report blocks: the three known names in any case, every occurrence,
// and unknown ones left as they stand.
#include "schema/ZYL_ReportPlaceholders.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportPlaceholders, KnownNamesInAnyCaseEveryTimeOthersLeftAlone) {
    // The unknown case holds three near misses: a name that is not known, spaces inside the marks
    // and a missing end mark. Each must come back character for character.
    const struct { const char* name; QString text; QString expected; } cases[] = {
        {"mixed case", QStringLiteral("[%ResultatObjekt%].resultatbuffer := [%objektidliste%];"),
         QStringLiteral(":ResultatObjekt.resultatbuffer := :ObjektIDListe;")},
        {"capitals", QStringLiteral("[%RESULTATOBJEKT%] [%OBJEKTTYPEID%]"), QStringLiteral(":ResultatObjekt 101")},
        {"repeated", QStringLiteral("'[%ObjektTypeID%]' || '[%ObjektTypeID%]'"), QStringLiteral("'101' || '101'")},
        {"unknown left alone", QStringLiteral("[%Ukjent%] [% ObjektTypeID %] [%ObjektTypeID"),
         QStringLiteral("[%Ukjent%] [% ObjektTypeID %] [%ObjektTypeID")},
        {"none", QStringLiteral("begin null; end;"), QStringLiteral("begin null; end;")},
    };
    // The type number replaces its placeholder as bare digits, so quotes around it stay:
    // '[%ObjektTypeID%]' becomes '101'. The other two names become colon variables in one fixed
    // spelling.
    for (const auto& c : cases) EXPECT_EQ(ReplaceReportPlaceholders(c.text, 101), c.expected) << c.name;
}

} // namespace
