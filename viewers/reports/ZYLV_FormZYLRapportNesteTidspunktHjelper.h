#pragma once
// The dialog "Neste tidspunkt": the repeat schedule of a report run as six values (period,
// time of day, weekday, day or week of the month, month). The server turns them into the
// stored schedule text and computes the next start, which "Test/neste" shows.

#include "foundation/ZYL_Basis.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

class TFormZYLVRapportNextTimeHelper : public QDialog {
    Q_OBJECT
public:
    explicit TFormZYLVRapportNextTimeHelper(QWidget* parent = nullptr);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) { services_ = services; }
    // Sets the controls from a schedule text; a text that does not parse changes nothing,
    // an element missing, no number or out of range leaves its control.
    void SetSchedule(const QString& text);
    // The schedule text of the controls, from the server.
    QString GetSchedule();
    // The six values: periode, sekund, vekedag, mnd_inndeling, mnd_posisjon, maanad.
    QList<int> ScheduleValues() const;
    // The enable rules of the period and the position in the month.
    void UpdateControls();

    QRadioButton *DailyRadio, *WeeklyRadio, *MonthlyRadio, *YearlyRadio;
    QRadioButton *DayRadio, *WeekRadio;
    QComboBox *MonthBox, *DayBox, *WeekBox, *WeekdayBox;
    QTimeEdit* TimeEdit;
    QPushButton* TestButton;
    QDateEdit* TestDate;
    QTimeEdit* TestTime;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The next start after the test pickers' moment, put into both pickers.
    void TestNext();

    zyl::Ref<IZylDBServices> services_;
};
