/*
 * Builds a fixed-size dialog with three labelled fields and lets it close with OK only when a
 * shared required-fields helper finds them filled. The OK button triggers an action, the action
 * calls accept(), and accept() asks the helper before the base class closes the dialog. The caller
 * sets starting values before showing it and reads the fields through the getters afterwards.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogFlyttTilTydingsbolk.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexRequiredFields.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidthFlytt = 274;
constexpr int kClientHeightFlytt = 146;

QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TDialogFlyttTilTydingsbolk::TDialogFlyttTilTydingsbolk(QWidget* parent)
    : QDialog(parent), EditHomografnr(field("EditHomografnr")), EditOppslag(field("EditOppslag")),
      EditTydingsbolk(field("EditTydingsbolk")), ButtonOK(new QPushButton(QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("DialogFlyttTilTydingsbolk"));
    setWindowTitle(QStringLiteral("Flytt til tydingsbolk"));
    // Up to two digits, neither required, with a space as the blank; a larger number than 99 does
    // not fit.
    EditHomografnr->setInputMask(QStringLiteral("00; "));
    EditTydingsbolk->setToolTip(QStringLiteral("Tydingsbolk"));
    EditTydingsbolk->setStatusTip(QStringLiteral("Skriv inn tydingsbolk, td. A3c UO1 A3"));

    auto* bevel = new QFrame;
    bevel->setFrameShape(QFrame::StyledPanel);
    // Installed on the frame, the grid makes the frame the parent of the labels and of the edits,
    // which were created without one.
    auto* fields = new QGridLayout(bevel);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"&Homografnummer", EditHomografnr}, {"&Oppslagsord", EditOppslag}, {"&Tydingsbolk", EditTydingsbolk}};
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        // The buddy makes the caption's & shortcut move the focus to the edit.
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row++, 1);
    }

    auto* actionOK = new QAction(QStringLiteral("OK"), this);
    actionOK->setObjectName(QStringLiteral("ActionOK"));
    // accept() is virtual, so this reaches the override and its check.
    connect(actionOK, &QAction::triggered, this, &QDialog::accept);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, actionOK, &QAction::trigger);
    auto* cancelButton = new QPushButton(QStringLiteral("Avbryt"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    setFixedSize(kClientWidthFlytt, kClientHeightFlytt);

    requiredFields_ = new TLeksBrimlexRequiredFields(this, {EditHomografnr, EditOppslag, EditTydingsbolk}, ButtonOK);
}

void TDialogFlyttTilTydingsbolk::SetHomografnr(int homografnr) { EditHomografnr->setText(QString::number(homografnr)); }

// "7" gives 7. A typed 0 cannot be told from an empty field by the result.
int TDialogFlyttTilTydingsbolk::GetHomografnr() const {
    bool ok = false;
    const int n = EditHomografnr->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void TDialogFlyttTilTydingsbolk::SetOppslag(const QString& oppslag) { EditOppslag->setText(oppslag); }

QString TDialogFlyttTilTydingsbolk::GetOppslag() const { return EditOppslag->text(); }

QString TDialogFlyttTilTydingsbolk::GetTydingsbolk() const { return EditTydingsbolk->text(); }

// When a field is missing nothing happens here, so the dialog stays open with its text kept.
void TDialogFlyttTilTydingsbolk::accept() {
    if (requiredFields_->Complete())
        QDialog::accept();
}

void TDialogFlyttTilTydingsbolk::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window; position and focus are then left as the user had them.
    if (!event->spontaneous()) {
        CentreOnMainWindow(this);
        requiredFields_->FocusFirstEmpty();
    }
    QDialog::showEvent(event);
}
