/*
 * Lets the user pick one status from a list of radio buttons. SetItems must run first, since the
 * constructor leaves the group box empty; GetChosenStatus then reads the pick. The buttons
 * themselves are the only store, so both the list and the choice come back from their texts.
 * GetChosenStatus does not look at how the dialog was closed, so that is for the caller to check.
 */
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivStatusValg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TZYLV_NamnStatusForm::TZYLV_NamnStatusForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZYLV_NamnStatusForm"));
    setWindowTitle(QStringLiteral("Sett status"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(384, 240);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("RadioGroupStatus"));
    // The layout belongs to the box, which is how SetItems finds the box through parentWidget().
    group_ = new QGridLayout(box);
    layout->addWidget(box, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ButtonOK"));
    buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("ButtonAvbryt"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TZYLV_NamnStatusForm::SetItems(const QStringList& items) {
    // A deleted button also leaves its layout and button group, so the grid is empty before the
    // refill.
    qDeleteAll(buttons_);
    buttons_.clear();
    auto* exclusive = new QButtonGroup(this);
    // Column by column, as a two-column radio group fills.
    const int rows = (int(items.size()) + 1) / 2;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], group_->parentWidget());
        exclusive->addButton(button);
        // Five items give three rows: item 3 goes to row 0, column 1, and item 4 to row 1.
        group_->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
        buttons_ << button;
    }
}

QStringList TZYLV_NamnStatusForm::Items() const {
    QStringList items;
    for (const QRadioButton* button : buttons_)
        items << button->text();
    return items;
}

QString TZYLV_NamnStatusForm::GetChosenStatus() const {
    for (const QRadioButton* button : buttons_)
        if (button->isChecked())
            return button->text();
    return {};
}
