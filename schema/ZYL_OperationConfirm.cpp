/*
 * Puts a modal question to the user and turns the button pressed into a Boolean; running the
 * operation is left to the caller. ConfirmOperation first consults a list of switched-off ids,
 * shared by the whole process, and may answer without a dialog. ConfirmDrasticOperation never
 * looks at that list. The two dialogs share their question text and buttons through the helpers
 * below.
 */
#include "schema/ZYL_OperationConfirm.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_OperationSystem.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ids (as decimal text) of the operations whose normal question the user switched off.
QStringList& switchedOffOperations()
{
    // Lives until the program ends, and nothing removes an id. If operation 7 is switched off and
    // the metadata is then rebuilt, its successor has a higher id and is asked about again.
    static QStringList ids;
    return ids;
}

// The question and the operation's title, shared by both dialogs.
void addQuestion(QDialog* dialog, QVBoxLayout* layout, const QString& operationTitle)
{
    // The widgets get the dialog as parent, so they are destroyed with it when the form goes out
    // of scope.
    layout->addWidget(new QLabel(QStringLiteral("Er du sikker på at du ønsker å utføre operasjonen:"), dialog));
    // A plain text widget shows the title literally, where a QLabel could take markup in it for
    // rich text.
    auto* memo = new QPlainTextEdit(operationTitle, dialog);
    memo->setObjectName(QStringLiteral("memOperationCaption"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    layout->addWidget(memo);
}

void addButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // The role, not the caption, decides the result: AcceptRole leads to accept and so to
    // QDialog::Accepted. Escape or closing the window counts as rejected, like the other button.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace

TfrmBekreftOperasjon::TfrmBekreftOperasjon(const QString& operationTitle)
{
    setObjectName(QStringLiteral("frmBekreftOperasjon"));
    setWindowTitle(QStringLiteral("Bekreft operasjon"));
    auto* layout = new QVBoxLayout(this);
    addQuestion(this, layout, operationTitle);
    // Kept in a member because ConfirmOperation reads the tick after exec has returned, while the
    // form still exists.
    chkDisableConfirmation_ = new QCheckBox(QStringLiteral("Ikke be om bekreftelse neste gang"), this);
    chkDisableConfirmation_->setObjectName(QStringLiteral("chkDisableConfirmation"));
    layout->addWidget(chkDisableConfirmation_);
    addButtons(this, layout);
}

TfrmBekreftDrastiskOperasjon::TfrmBekreftDrastiskOperasjon(const QString& operationTitle)
{
    setObjectName(QStringLiteral("frmBekreftDrastiskOperasjon"));
    setWindowTitle(QStringLiteral("Bekreft *DRASTISK* operasjon"));
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QLabel(QStringLiteral("Drastisk operasjon!"), this);
    warning->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    layout->addWidget(warning);
    addQuestion(this, layout, operationTitle);
    addButtons(this, layout);
}

bool ConfirmOperation(IZylOperation* operation)
{
    ZYL_ASSERT(operation);
    const QString id = QString::number(operation->GetOperationID());
    // Answered before the form is built, so a switched-off operation shows nothing at all.
    if (switchedOffOperations().contains(id))
        return true;
    TfrmBekreftOperasjon form(operation->GetTitle());
    const bool confirmed = form.exec() == QDialog::Accepted;
    // Only a confirmed question is switched off: a tick with "Avbryt" must not make
    // the next run go ahead unasked.
    if (confirmed && form.chkDisableConfirmation()->isChecked())
        switchedOffOperations().append(id);
    return confirmed;
}

bool ConfirmDrasticOperation(IZylOperation* operation)
{
    ZYL_ASSERT(operation);
    TfrmBekreftDrastiskOperasjon form(operation->GetTitle());
    return form.exec() == QDialog::Accepted;
}
