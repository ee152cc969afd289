// The dialog "Neste tidspunkt": the six values its controls give, a schedule text set
// into it, its enable rules, and the server's schedule text and next time.
#include "viewers/reports/ZYLV_FormZYLRapportNesteTidspunktHjelper.h"

#include "platform/Exception.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

// Chained arg calls fill %1 to %6 in turn. The elements must stand in this order without white
// space, because a server test below compares this text with the server's character by character.
QString schedule(int period, int seconds, int weekday, int byWeek, int position, int month) {
    return QStringLiteral("<nestedato><periode>%1</periode><sekund>%2</sekund><vekedag>%3</vekedag>"
                          "<mnd_inndeling>%4</mnd_inndeling><mnd_posisjon>%5</mnd_posisjon><maanad>%6</maanad></nestedato>")
        .arg(period).arg(seconds).arg(weekday).arg(byWeek).arg(position).arg(month);
}

TEST(NextRunTimeDialog, TheControlsGiveTheSixValues) {
    // The times are seconds since midnight, so 06:30 is 6 * 3600 + 30 * 60 = 23400 and the last
    // second of the day is 86399.
    const struct {
        const char* name;
        std::function<void(TFormZYLVRapportNextTimeHelper&)> set;
        // In the order of the schedule text: period (0 daily, 1 weekly, 2 monthly, 3 yearly),
        // seconds, weekday, by week, position, month.
        QList<int> values;
    } cases[] = {
        {"as made", [](TFormZYLVRapportNextTimeHelper&) {}, {3, 0, 1, 0, 1, 1}},
        {"daily at 06:30",
         [](TFormZYLVRapportNextTimeHelper& d) {
             d.DailyRadio->click();
             d.TimeEdit->setTime(QTime(6, 30));
         },
         {0, 23400, 1, 0, 1, 1}},
        {"monthly on the last day",
         [](TFormZYLVRapportNextTimeHelper& d) {
             // "Siste" in the day box gives 32, one past the highest day number, so the last day
             // stays distinct from day 31.
             d.MonthlyRadio->click();
             d.DayBox->setCurrentText(QStringLiteral("Siste"));
         },
         {2, 0, 1, 0, 32, 1}},
        {"monthly in the last week",
         [](TFormZYLVRapportNextTimeHelper& d) {
             // With the week radio chosen the position comes from the week box instead, where the
             // last week is 5.
             d.MonthlyRadio->click();
             d.WeekRadio->click();
             d.WeekBox->setCurrentText(QStringLiteral("Siste veke"));
         },
         {2, 0, 1, 1, 5, 1}},
        {"yearly on the third Thursday of May at 23:59:59",
         [](TFormZYLVRapportNextTimeHelper& d) {
             // No period radio is clicked, as a new dialog already stands on yearly. Index 2 of
             // the week box gives position 3, since positions count from 1.
             d.WeekRadio->click();
             d.WeekBox->setCurrentIndex(2);
             d.WeekdayBox->setCurrentText(QStringLiteral("Torsdag"));
             d.MonthBox->setCurrentText(QStringLiteral("Mai"));
             d.TimeEdit->setTime(QTime(23, 59, 59));
         },
         {3, 86399, 4, 1, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormZYLVRapportNextTimeHelper dialog;
        c.set(dialog);
        EXPECT_EQ(dialog.ScheduleValues(), c.values);
    }
}

TEST(NextRunTimeDialog, ASetScheduleIsReadBackAndBadPartsLeaveTheirControls) {
    // Parts are judged one by one. In the out-of-range case the period, seconds, weekday and month
    // stay, but by week 1 is taken. Position 6 is then refused, and the week box gives its own
    // untouched 1 rather than the day box's 10.
    const struct {
        const char* name;
        QString text;
        QList<int> values;   // after the dialog was set to schedule(1, 3600, 3, 0, 10, 4)
    } cases[] = {
        {"the week of the month", schedule(2, 25200, 5, 1, 2, 1), {2, 25200, 5, 1, 2, 1}},
        {"the last day", schedule(3, 60, 7, 0, 32, 12), {3, 60, 7, 0, 32, 12}},
        {"no XML", QStringLiteral("<nestedato><periode>2"), {1, 3600, 3, 0, 10, 4}},
        {"another root", QStringLiteral("<plan><periode>2</periode></plan>"), {1, 3600, 3, 0, 10, 4}},
        {"only the period", QStringLiteral("<nestedato><periode>0</periode></nestedato>"), {0, 3600, 3, 0, 10, 4}},
        {"out of range and no numbers", schedule(4, 86400, 0, 1, 6, 13), {1, 3600, 3, 1, 1, 4}},
        {"a day past the list", schedule(2, 0, 1, 0, 33, 1).replace(QStringLiteral("<sekund>0"), QStringLiteral("<sekund>x")),
         {2, 3600, 1, 0, 10, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormZYLVRapportNextTimeHelper dialog;
        // This first schedule differs from a new dialog in five of the six values, so a control
        // left alone can be told from one put back to its start.
        dialog.SetSchedule(schedule(1, 3600, 3, 0, 10, 4));
        dialog.SetSchedule(c.text);
        EXPECT_EQ(dialog.ScheduleValues(), c.values);
    }
    TFormZYLVRapportNextTimeHelper dialog;
    // The position goes to the week box when by week is 1, so 2 must show there as the second week
    // and not as day 2.
    dialog.SetSchedule(schedule(2, 0, 1, 1, 2, 1));
    EXPECT_TRUE(dialog.WeekRadio->isChecked());
    EXPECT_EQ(dialog.WeekBox->currentText(), QStringLiteral("2. veke"));
}

TEST(NextRunTimeDialog, TheEnableRulesFollowThePeriodAndThePosition) {
    // One digit per control group, 1 for enabled. Yearly by week is 110111: all but the day box.
    const struct {
        const char* period;
        bool byWeek;
        const char* enabled;   // month, position radios, day box, week box, weekday box, time
    } cases[] = {
        {"Årleg", false, "111011"}, {"Årleg", true, "110111"},  {"Månadleg", false, "011011"},
        {"Månadleg", true, "010111"}, {"Vekentleg", false, "000011"}, {"Vekentleg", true, "000011"},
        {"Dagleg", false, "000001"}, {"Dagleg", true, "000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.period) + (c.byWeek ? " by week" : " by day"));
        // The position is chosen before the period, while the new dialog is still yearly: click
        // does nothing on a disabled button, and the weekly and daily periods do not leave both
        // position radios enabled.
        TFormZYLVRapportNextTimeHelper dialog;
        (c.byWeek ? dialog.WeekRadio : dialog.DayRadio)->click();
        // The search also finds the two position radios; comparing the text picks out the period.
        for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
            if (r->text() == QString::fromUtf8(c.period))
                r->click();
        // The second flag needs both position radios enabled.
        const bool states[] = {dialog.MonthBox->isEnabled(),   dialog.DayRadio->isEnabled() && dialog.WeekRadio->isEnabled(),
                               dialog.DayBox->isEnabled(),     dialog.WeekBox->isEnabled(),
                               dialog.WeekdayBox->isEnabled(), dialog.TimeEdit->isEnabled()};
        QString shown;
        for (bool on : states)
            shown += on ? u'1' : u'0';
        EXPECT_EQ(shown, QString::fromLatin1(c.enabled));
    }
}

class NextRunTimeDialogOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs and must cope with a
        // module that did not start.
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
        dialog.SetDBServices(ZYLFdmMain->GetDBServices());
    }
    void TearDown() override {
        // The dialog is a member and outlives TearDown, so it gives up the services before the
        // data module that supplied them is deleted.
        dialog.SetDBServices({});
        // The global pointer is null before the destructor runs, and deleting a null pointer is
        // harmless.
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    TFormZYLVRapportNextTimeHelper dialog;
};

TEST_F(NextRunTimeDialogOnServer, TheScheduleTextComesFromTheServer) {
    dialog.DailyRadio->click();
    dialog.TimeEdit->setTime(QTime(6, 30));
    EXPECT_EQ(dialog.GetSchedule(), schedule(0, 23400, 1, 0, 1, 1));
}

TEST_F(NextRunTimeDialogOnServer, TestNextStepsFromRunToRun) {
    // By week with position 5 and weekday 5 means the last Friday of each month, at 25200 seconds,
    // 07:00.
    dialog.SetSchedule(schedule(2, 25200, 5, 1, 5, 1));
    dialog.TestDate->setDate(QDate(2024, 1, 31));
    dialog.TestTime->setTime(QTime(8, 0));
    // Each click writes its result into the test date and time, where the next click starts. The
    // second step therefore begins exactly on a fitting moment, 23 February 07:00, and must move
    // on to 29 March.
    for (const QDate& next : {QDate(2024, 2, 23), QDate(2024, 3, 29)}) {
        dialog.TestButton->click();
        EXPECT_EQ(dialog.TestDate->date(), next);
        EXPECT_EQ(dialog.TestTime->time(), QTime(7, 0));
    }
}

} // namespace
