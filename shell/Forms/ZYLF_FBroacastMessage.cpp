/*
 * Builds the message window and hands back what was written in it. The dialog sends nothing
 * itself: Send accepts, Avbryt rejects, and the caller reads MessageText after an accept.
 */
#include "shell/Forms/ZYLF_FBroacastMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBroadcastMessageDialog::TBroadcastMessageDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Driftsmelding"));
    setMinimumSize(430, 320);
    auto* warning = new QLabel(QStringLiteral("Husk at denne meldinga går til alle som har applikasjonen åpen!"), this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    Message = new QPlainTextEdit(this);
    Message->setObjectName(QStringLiteral("Message"));
    ButtonOK = new QPushButton(QStringLiteral("Send"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // Together with the default set on Avbryt this keeps Enter from sending by accident: in the
    // editor it makes a new line, elsewhere it cancels.
    ButtonOK->setAutoDefault(false);
    ButtonCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(Message, 1);
    layout->addLayout(buttons);
}

QString TBroadcastMessageDialog::MessageText() const {
    // A text of only blanks and line breaks comes back empty.
    return Message->toPlainText().trimmed();
}
