/*
 * Builds the schedule dialog and carries its state between three forms: the controls, a list of
 * six integers and the server's XML text. SetSchedule reads the XML into the controls;
 * ScheduleValues reads the controls back, and GetSchedule and TestNext pass those integers to SQL
 * functions as arguments. The combo boxes keep no separate values, so an item's position is its
 * meaning, and reading and writing must shift by the same one. SetDBServices has to come before
 * GetSchedule or TestNext, since both assert on it.
 */
#include "viewers/reports/ZYLV_FormZYLRapportNesteTidspunktHjelper.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylXDom.h"
#include "platform/Exception.h"
#include "platform/XmlDocument.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <libxml/tree.h>

#include <memory>
#include <optional>

namespace {

// The parent matters as much as the layout: Qt makes radio buttons with the same parent exclusive,
// so the period buttons form one set and "Dato" and "Veke" another, without a QButtonGroup.
QRadioButton* radio(QWidget* parent, const QString& caption, QLayout* layout) {
    auto* button = new QRadioButton(caption, parent);
    layout->addWidget(button);
    return button;
}

QComboBox* box(QWidget* parent, const QStringList& items, int visibleRows, QLayout* layout) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setMaxVisibleItems(visibleRows);
    layout->addWidget(combo);
    return combo;
}

QGroupBox* group(QWidget* parent, const QString& title, QGridLayout* grid, int row, int column) {
    auto* g = new QGroupBox(title, parent);
    grid->addWidget(g, row, column);
    // A layout constructed on a widget installs itself there, which is why callers can fetch it
    // through layout() afterwards.
    new QVBoxLayout(g);
    return g;
}

} // namespace

TFormZYLVRapportNextTimeHelper::TFormZYLVRapportNextTimeHelper(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormZYLVRapportNextTimeHelper"));
    setWindowTitle(QStringLiteral("Neste tidspunkt"));
    auto* grid = new QGridLayout(this);

    QGroupBox* period = group(this, QStringLiteral("Vel tidspunkt"), grid, 0, 0);
    DailyRadio = radio(period, QStringLiteral("Dagleg"), period->layout());
    WeeklyRadio = radio(period, QStringLiteral("Vekentleg"), period->layout());
    MonthlyRadio = radio(period, QStringLiteral("Månadleg"), period->layout());
    YearlyRadio = radio(period, QStringLiteral("Årleg"), period->layout());
    YearlyRadio->setChecked(true);

    QGroupBox* month = group(this, QStringLiteral("Vel månad"), grid, 0, 1);
    MonthBox = box(month, {QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("Mars"),
                           QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"), QStringLiteral("Juli"),
                           QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("Oktober"),
                           QStringLiteral("November"), QStringLiteral("Desember")},
                   12, month->layout());

    QGroupBox* position = group(this, QStringLiteral("Tidspunkt i månad"), grid, 1, 0);
    DayRadio = radio(position, QStringLiteral("Dato"), position->layout());
    DayRadio->setChecked(true);
    // Day n sits at index n - 1, and "Siste" follows day 31 at index 31. ScheduleValues adds one,
    // so the last day of the month is sent as 32.
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days << QString::number(day);
    DayBox = box(position, days << QStringLiteral("Siste"), 15, position->layout());
    WeekRadio = radio(position, QStringLiteral("Veke"), position->layout());
    WeekBox = box(position, {QStringLiteral("1. veke"), QStringLiteral("2. veke"), QStringLiteral("3. veke"),
                             QStringLiteral("4. veke"), QStringLiteral("Siste veke")},
                  5, position->layout());

    QGroupBox* weekday = group(this, QStringLiteral("Vel vekedag"), grid, 1, 1);
    WeekdayBox = box(weekday, {QStringLiteral("Måndag"), QStringLiteral("Tysdag"), QStringLiteral("Onsdag"),
                               QStringLiteral("Torsdag"), QStringLiteral("Fredag"), QStringLiteral("Laurdag"),
                               QStringLiteral("Sundag")},
                     7, weekday->layout());

    QGroupBox* time = group(this, QStringLiteral("Vel klokkeslett"), grid, 2, 0);
    TimeEdit = new QTimeEdit(time);
    TimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time->layout()->addWidget(TimeEdit);

    QGroupBox* test = group(this, QStringLiteral("Test"), grid, 2, 1);
    TestButton = new QPushButton(QStringLiteral("Test/neste"), test);
    TestDate = new QDateEdit(QDate::currentDate(), test);
    TestTime = new QTimeEdit(QTime::currentTime(), test);
    TestTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The casts give the braced list one element type; three different pointer types would not
    // deduce.
    for (QWidget* w : {static_cast<QWidget*>(TestButton), static_cast<QWidget*>(TestDate), static_cast<QWidget*>(TestTime)})
        test->layout()->addWidget(w);
    connect(TestButton, &QPushButton::clicked, this, &TFormZYLVRapportNextTimeHelper::TestNext);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 2);

    // The clicked signal comes from the user only, not from setChecked. Code that checks a button
    // itself must therefore call UpdateControls afterwards, as the constructor and SetSchedule do.
    for (QRadioButton* r : {DailyRadio, WeeklyRadio, MonthlyRadio, YearlyRadio, DayRadio, WeekRadio})
        connect(r, &QRadioButton::clicked, this, &TFormZYLVRapportNextTimeHelper::UpdateControls);
    UpdateControls();
}

// The dialog is kept and shown again, so the enabled states are worked out anew each time it
// appears.
void TFormZYLVRapportNextTimeHelper::showEvent(QShowEvent* event) {
    UpdateControls();
    QDialog::showEvent(event);
}

// Each longer period includes the controls of the shorter ones, hence the chain of flags.
// "Vekentleg" gives yearly and monthly false and weekly true, so the weekday and time are open
// while the month and the position in it are closed. Both radio buttons of the position follow
// monthly, but a box also needs its own button checked.
void TFormZYLVRapportNextTimeHelper::UpdateControls() {
    const bool yearly = YearlyRadio->isChecked();
    const bool monthly = yearly || MonthlyRadio->isChecked();
    const bool weekly = monthly || WeeklyRadio->isChecked();
    MonthBox->setEnabled(yearly);
    DayRadio->setEnabled(monthly);
    WeekRadio->setEnabled(monthly);
    DayBox->setEnabled(monthly && DayRadio->isChecked());
    WeekBox->setEnabled(monthly && WeekRadio->isChecked());
    WeekdayBox->setEnabled(weekly);
    TimeEdit->setEnabled(true);
}

// Reads the controls whether or not they are enabled, so a daily schedule still carries a weekday,
// a position and a month. The order is fixed by the SQL functions that take the values as
// arguments. Yearly at 06:30:00, with "Måndag", "Dato" 15 and "Mars", gives 3, 23400, 1, 0, 15, 3.
QList<int> TFormZYLVRapportNextTimeHelper::ScheduleValues() const {
    const int period = YearlyRadio->isChecked() ? 3 : MonthlyRadio->isChecked() ? 2 : WeeklyRadio->isChecked() ? 1 : 0;
    // The position counts from one in whichever box is selected: 1 to 32 for days, 1 to 5 for
    // weeks. The fourth value of the result tells which of the two is meant.
    const int position = DayRadio->isChecked() ? DayBox->currentIndex() + 1
                         : WeekRadio->isChecked() ? WeekBox->currentIndex() + 1
                                                  : 0;
    return {period, TimeEdit->time().msecsSinceStartOfDay() / 1000, WeekdayBox->currentIndex() + 1,
            WeekRadio->isChecked() ? 1 : 0, position, MonthBox->currentIndex() + 1};
}

namespace {

QString joined(const QList<int>& values) {
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(QStringLiteral(", "));
}

} // namespace

// The XML is made by the server, so this needs a working connection and services set beforehand.
QString TFormZYLVRapportNextTimeHelper::GetSchedule() {
    ZYL_ASSERT(services_);
    return services_->SelectString(
        QStringLiteral("select zylrpt_dato.parameter_til_xml(%1) from dual").arg(joined(ScheduleValues())), QString());
}

void TFormZYLVRapportNextTimeHelper::SetSchedule(const QString& text) {
    std::unique_ptr<platform::XmlDocument> doc;
    try {
        // Parsing comes before any control is touched, so a text that fails leaves the dialog as
        // it was. An empty schedule that is refused as XML ends here too.
        doc = std::make_unique<platform::XmlDocument>(text);
    } catch (const platform::EXmlParseError&) {
        return;
    }
    xmlNode* root = doc->documentElement();
    // Well-formed XML with another root element is ignored in the same way.
    if (!root || !xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("nestedato")))
        return;
    // The element's number when it is there and within [low, high].
    const auto value = [root](const char* name, int low, int high) -> std::optional<int> {
        xmlNode* element = XDomFindChildElement(root, QString::fromLatin1(name));
        if (!element)
            return std::nullopt;
        bool isNumber = false;
        // A text that is no number makes toInt return 0, which is a legal value for some elements;
        // the flag tells the two apart.
        const int n = XDomGetTextContent(element).trimmed().toInt(&isNumber);
        if (!isNumber || n < low || n > high)
            return std::nullopt;
        return n;
    };
    // The list's order must match the period numbers in ScheduleValues, 0 for daily up to 3 for
    // yearly. The range check in value keeps the index inside the list.
    if (const auto period = value("periode", 0, 3))
        QList<QRadioButton*>{DailyRadio, WeeklyRadio, MonthlyRadio, YearlyRadio}[*period]->setChecked(true);
    // 86399 is 23:59:59, the last second of a day. For example, 23400 seconds after midnight sets
    // 06:30:00.
    if (const auto seconds = value("sekund", 0, 86399))
        TimeEdit->setTime(QTime(0, 0).addSecs(*seconds));
    if (const auto weekday = value("vekedag", 1, 7))
        WeekdayBox->setCurrentIndex(*weekday - 1);
    // The position can only be read once the kind is known, because the same number means a day or
    // a week. Without a valid mnd_inndeling, mnd_posisjon is skipped as well.
    if (const auto byWeek = value("mnd_inndeling", 0, 1)) {
        QRadioButton* radio = *byWeek ? WeekRadio : DayRadio;
        QComboBox* positions = *byWeek ? WeekBox : DayBox;
        radio->setChecked(true);
        // The upper limit follows the chosen box: 32 is accepted for days and selects "Siste",
        // while for weeks anything above 5 is dropped.
        if (const auto position = value("mnd_posisjon", 1, int(positions->count())))
            positions->setCurrentIndex(*position - 1);
    }
    if (const auto month = value("maanad", 1, 12))
        MonthBox->setCurrentIndex(*month - 1);
    // The setChecked calls above send no clicked signal, so the enabled states must be brought up
    // to date here.
    UpdateControls();
}

// Asks the server for the next start after the moment in the pickers, using the controls as they
// stand and storing nothing.
void TFormZYLVRapportNextTimeHelper::TestNext() {
    ZYL_ASSERT(services_);
    const QDateTime from(TestDate->date(), TestTime->time());
    // PostgreSQL's own to_date would drop the time.
    const QString start = QStringLiteral("to_timestamp('%1', 'DD.MM.YYYY HH24:MI:SS')::timestamp(0)")
                              .arg(from.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    const QString text = services_->SelectString(
        QStringLiteral("select zylrpt_dato.neste_dato(%1, %2) from dual").arg(start, joined(ScheduleValues())), QString());
    // The format has whole seconds only, matching the timestamp(0) sent as the start. An empty or
    // differently shaped answer is invalid and throws before the pickers change.
    const QDateTime next = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!next.isValid())
        throw platform::EConvertError(QStringLiteral("'%1' er ikke en gyldig dato og tid").arg(text));
    // The result becomes the next starting point, so repeated clicks step through the schedule.
    TestDate->setDate(next.date());
    TestTime->setTime(next.time());
}
