/*
 * Shows a row of tool buttons that move through and edit the dataset behind a data source. A click
 * runs the matching dataset call, shows an error if it fails, and then works out anew which
 * buttons are enabled. The data source's change signals lead to the same update, so the buttons
 * also follow changes made elsewhere.
 */
#include "foundation/ZylDBNavigator.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct ButtonLook {
    const char16_t* text;
    const char* hint;
};

// Indexed by Button value, so the entries must keep the order of the enumeration, as must the
// enabled array in updateButtons.
const ButtonLook kLooks[] = {
    {u"|\u25C0", "Første post"},   {u"\u25C0", "Forrige post"},  {u"\u25B6", "Neste post"},
    {u"\u25B6|", "Siste post"},    {u"+", "Sett inn post"},     {u"\u2212", "Slett post"},
    {u"\u270E", "Rediger post"},   {u"\u2713", "Lagre posten"}, {u"\u2717", "Avbryt redigering"},
    {u"\u21BB", "Oppfrisk data"},
};

} // namespace

TZylDBNavigator::TZylDBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int b = First; b <= Refresh; ++b) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf16(kLooks[b].text));
        button->setToolTip(QString::fromUtf8(kLooks[b].hint));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, b] { click(Button(b)); });
        layout->addWidget(button);
        buttons_.append(button);
    }
    layout->addStretch();
    updateButtons();
}

void TZylDBNavigator::setDataSource(TZylDataSource* dataSource) {
    // Cuts the old source's signals to this navigator, or it would go on triggering updates after
    // being replaced.
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource_) {
        connect(dataSource_, &TZylDataSource::dataSetChanged, this, &TZylDBNavigator::updateButtons);
        connect(dataSource_, &TZylDataSource::dataChanged, this, &TZylDBNavigator::updateButtons);
    }
    updateButtons();
}

void TZylDBNavigator::setVisibleButtons(const QList<Button>& buttons) {
    // Hidden buttons stay in the list, so indexing by Button value still holds.
    for (int b = First; b <= Refresh; ++b)
        buttons_[b]->setVisible(buttons.contains(Button(b)));
}

void TZylDBNavigator::updateButtons() {
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    // Without a dataset this is false, and the conditions below stop at it before they use the
    // null pointer; every button is then disabled.
    const bool active = dataSet && dataSet->isActive();
    const bool editing = active && (dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert);
    const bool writable = active && !dataSet->readOnly();
    // While a writable dataset is being edited, Edit is off and Post and Cancel are on. Delete
    // also needs a record to be there; Insert does not.
    const bool enabled[] = {
        active && !dataSet->bof(),  active && !dataSet->bof(), active && !dataSet->eof(), active && !dataSet->eof(),
        writable,                   writable && !dataSet->isEmpty(), writable && !editing, editing,
        editing,                    active,
    };
    for (int b = First; b <= Refresh; ++b)
        buttons_[b]->setEnabled(enabled[b]);
}

void TZylDBNavigator::click(Button which) {
    try {
        step(which);
    } catch (const platform::Exception& e) {
        // Caught here because an exception must not travel through Qt's signal delivery; the
        // update below then runs after a failed step too.
        ZylShowError(e.message());
    }
    updateButtons();
}

void TZylDBNavigator::step(Button which) {
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    // The dataset may have closed since the buttons were last updated; the click then does
    // nothing.
    if (!dataSet || !dataSet->isActive())
        return;
    switch (which) {
    case First: dataSet->first(); break;
    case Prior: dataSet->prior(); break;
    case Next: dataSet->next(); break;
    case Last: dataSet->last(); break;
    case Insert: dataSet->insert(); break;
    case Delete:
        // Yes is the first button, so answer 0 deletes. With confirmation off, the box is skipped
        // and the record is deleted at once.
        if (!confirmDelete_ || ZylMessageBox(ZylMessageType::Confirmation, {}, QStringLiteral("Slette posten?"),
                                             {ZylButtonYes(), ZylButtonNo()}, 0, 1) == 0)
            dataSet->deleteRecord();
        break;
    case Edit: dataSet->edit(); break;
    case Post: dataSet->post(); break;
    case Cancel: dataSet->cancel(); break;
    case Refresh: dataSet->refresh(); break;
    }
}
