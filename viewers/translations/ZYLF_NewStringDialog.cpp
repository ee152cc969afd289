/*
 * Builds the form in the constructor, with the category and language boxes filled by queries
 * through the caller's database services. OK runs AddString, which sends the four inputs to the
 * server as bound variables and closes the dialog only if the call returns. Cancel goes straight
 * to reject without a server call. ShowNewStringDialog wraps this in a modal run and turns the
 * outcome into an id or an empty string.
 */
#include "viewers/translations/ZYLF_NewStringDialog.h"

#include "foundation/L1StringList.h"
#include "foundation/L1WaitCursor.h"
#include "platform/FieldType.h"
#include "platform/Query.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// An editable box whose list is only a suggestion. NoInsert keeps Enter from adding typed text to
// the list, so the list stays what the query gave.
QComboBox* freeTextBox(QWidget* parent, const zyl::Ref<IZylDBServices>& services, const QString& sql) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    TStringList items;
    services->SelectIntoStrings(sql, &items, false, 0);
    box->addItems(items.toStringList());
    // Adding items to an empty box makes the first one current and shows it in the edit field.
    // Clearing the text makes the user choose a value instead of getting the first by accident.
    box->setEditText(QString());
    return box;
}

} // namespace

TfrmNewStringDialog::TfrmNewStringDialog(const zyl::Ref<IZylDBServices>& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("frmNewStringDialog"));
    setWindowTitle(QStringLiteral("Ny string"));
    auto* form = new QFormLayout(this);
    StringID = new QLineEdit(this);
    StringID->setObjectName(QStringLiteral("StringID"));
    form->addRow(QStringLiteral("ID"), StringID);
    cboKategori = freeTextBox(this, services_,
                              QStringLiteral("select category from zyl_translation.v_zyl_trans_string_categories order by 1"));
    cboKategori->setObjectName(QStringLiteral("cboKategori"));
    form->addRow(QStringLiteral("Kategori"), cboKategori);
    cboSprak = freeTextBox(this, services_,
                           QStringLiteral("select lang_code from zyl_translation.v_zyl_trans_languages order by 1"));
    cboSprak->setObjectName(QStringLiteral("cboSprak"));
    // Sets only the text. AddString reads currentText, so NOR is sent even if the list has no such
    // item.
    cboSprak->setEditText(QStringLiteral("NOR"));
    form->addRow(QStringLiteral("Tolvek"), cboSprak);
    memoText = new QPlainTextEdit(this);
    memoText->setObjectName(QStringLiteral("memoText"));
    memoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->addRow(QStringLiteral("Tekst"), memoText);
    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    // Enter in a one-line field presses OK, while in the text memo it starts a new line.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    form->addRow(buttons);
    connect(OkButton, &QPushButton::clicked, this, &TfrmNewStringDialog::AddString);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNewStringDialog::AddString() {
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    platform::Query call;
    services_->AssignConnectionTo(&call);
    call.setSql(QStringLiteral("begin perform zyl_translation_admin.add_string(:id, :kategori, :sprak, :tekst); end;"));
    // The names must match the placeholders in the call above. Since the values are bound, quotes
    // and backslashes in the text need no escaping.
    const std::pair<const char*, QString> values[] = {{"id", StringID->text()},
                                                       {"kategori", cboKategori->currentText()},
                                                       {"sprak", cboSprak->currentText()},
                                                       {"tekst", memoText->toPlainText()}};
    for (const auto& [name, value] : values) {
        call.declareVariable(QString::fromLatin1(name), platform::otString);
        call.setVariable(QString::fromLatin1(name), value);
    }
    // A failure leaves the dialog open with what was typed.
    call.execute();
    // Reached only when execute did not throw, so an Accepted result means that the server took
    // the string.
    accept();
}

QString ShowNewStringDialog(const zyl::Ref<IZylDBServices>& services) {
    TfrmNewStringDialog dialog(services);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The dialog is hidden but still alive here, so its field can be read after exec.
    return dialog.StringID->text();
}
