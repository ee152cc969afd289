/*
 * Asks for the headword form, article type and homograph number of a new article, optionally
 * filled from a search in the meta-dictionary. One shared instance is reused, and each new showing
 * clears the previous input, so results have to be read after the dialog closes and before it is
 * shown again. Text and type changes both lead to updateOk, which decides whether OK is available.
 * The sub-article choice is set from outside through SetSubArticleMode and survives the clearing.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The caption is shown on the radio button and the code is what GetArticleType returns. Both
// contain non-ASCII letters and are decoded as UTF-8.
struct ArticleType {
    const char* caption;
    const char* code;
};

// In the order of the group; the last is the sub-article.
const ArticleType Types[] = {
    {"Normal", "NORMALARTIKKEL"},
    {"Tilvisingsartikkel", "TILVISINGSARTIKKEL"},
    {"Føreleddartikkel", "FØRELEDDARTIKKEL"},
    {"Etterleddartikkel", "ETTERLEDDARTIKKEL"},
    {"Underoppslag", "UNDERARTIKKEL"},
};
// Index in Types and button id at once. Loops that stop below it cover the ordinary types, so the
// sub-article has to stay last.
constexpr int SubArticle = 4;

// Returned by reference so that creating and releasing the dialog can assign the pointer itself.
TZylLeksBrimlexNyArtikkelDialog*& sharedDialog() {
    static TZylLeksBrimlexNyArtikkelDialog* dialog = nullptr;
    return dialog;
}

// Joining on oppslag repeats a form for each of its grammar rows: one form with two word classes
// gives two rows. The generated rownum tells them apart within one result, but it has no ordering
// of its own and identifies nothing across searches.
QString metaFormsQuery(const QString& searchText) {
    return QStringLiteral(
               "select t1.oppslag, t1.artikkel, t1.oppslagsform, t1.sprakform, t2.grammatikk, t1.fra, t1.til, t1.normalniva, "
               "row_number() over () as rownum "
               "from zyl_leks_metaordbok.v_oppslagsform t1, zyl_leks_metaordbok.v_oppslagsform_grammatikk t2 "
               "where t1.oppslag = t2.oppslag and oppslagsform like ") +
           ZylQuotedLikePattern(searchText) + QStringLiteral(" order by oppslagsform");
}

} // namespace

TZylLeksBrimlexNyArtikkelDialog::TZylLeksBrimlexNyArtikkelDialog(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("ZylLeksBrimlexNyArtikkelDialog"));
    setWindowTitle(QStringLiteral("Ny artikkel"));
    setSizeGripEnabled(true);
    setMinimumSize(480, 230);

    editOppslagsform_ = new QLineEdit;
    editOppslagsform_->setObjectName(QStringLiteral("EditOppslagsform"));
    editMetaordbok_ = new QLineEdit;
    editMetaordbok_->setObjectName(QStringLiteral("EditMetaordbok"));
    editMetaordbok_->setReadOnly(true);
    // Keeps the field out of the Tab order while a click can still select its text for copying.
    editMetaordbok_->setFocusPolicy(Qt::ClickFocus);
    spinHomografnr_ = new QSpinBox;
    spinHomografnr_->setObjectName(QStringLiteral("SpinHomografnr"));
    spinHomografnr_->setRange(0, 10);

    auto* typeBox = new QGroupBox(QStringLiteral("Artikkeltype"));
    auto* typeLayout = new QVBoxLayout(typeBox);
    types_ = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(Types)); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(Types[i].caption));
        // The explicit id equals the index in Types, which lets GetArticleType use checkedId
        // directly as an index.
        types_->addButton(radio, i);
        typeLayout->addWidget(radio);
    }
    radioUnderoppslag_ = static_cast<QRadioButton*>(types_->button(SubArticle));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Oppslagsform"), editOppslagsform_);
    fields->addRow(QStringLiteral("Metaordboksartikkel"), editMetaordbok_);
    fields->addRow(QStringLiteral("H-nr"), spinHomografnr_);
    auto* panel = new QHBoxLayout;
    panel->addLayout(fields, 1);
    panel->addWidget(typeBox);

    okAction_ = new QAction(QStringLiteral("&OK"), this);
    connect(okAction_, &QAction::triggered, this, &QDialog::accept);
    auto* okButton = new QPushButton(okAction_->text());
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, okAction_, &QAction::trigger);
    // The button is a separate widget and does not follow the action by itself. This connection
    // must exist before the first updateOk below, because a new action starts enabled and the
    // button learns of the change through this signal.
    connect(okAction_, &QAction::changed, okButton, [this, okButton] { okButton->setEnabled(okAction_->isEnabled()); });
    auto* cancelButton = new QPushButton(QStringLiteral("&Avbryt"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* findButton = new QPushButton(QStringLiteral("&Finn metaordboksartikkel"));
    connect(findButton, &QPushButton::clicked, this, &TZylLeksBrimlexNyArtikkelDialog::FindMetaArticle);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(findButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addLayout(buttons);

    connect(editOppslagsform_, &QLineEdit::textChanged, this, &TZylLeksBrimlexNyArtikkelDialog::updateOk);
    connect(types_, &QButtonGroup::idToggled, this, &TZylLeksBrimlexNyArtikkelDialog::updateOk);
    updateOk();

    searchDialog_ = new TZylSearchDialog(this);
    searchDialog_->SetCaption(QStringLiteral("Finn metaordboksartikkel"));
    searchDialog_->SetKeyField(QStringLiteral("ROWNUM"));
    searchDialog_->Headers() = {{"OPPSLAGSFORM", "Oppslagsform"}, {"SPRAKFORM", "Målform"},   {"FRA", "Frå-dato"},
                                {"TIL", "Til-dato"},             {"NORMALNIVA", "Normering"}, {"GRAMMATIKK", "Ordklasse"}};
    // Hidden from the list but still part of the query: ROWNUM is the key field and
    // FindMetaArticle reads ARTIKKEL from the chosen row.
    searchDialog_->HiddenFields() = {"OPPSLAG", "ARTIKKEL", "ROWNUM"};
    searchDialog_->SetFieldAutoWidth(true);
    searchDialog_->SetAutoReturn(false);
    searchDialog_->SetMultiSelect(false);
    searchDialog_->SetSearchTextLabel(QStringLiteral("Søke&tekst"));
    searchDialog_->SetButtonWidth(75);
    searchDialog_->SetButtonPosition(bpBottom);
    searchDialog_->SetHeigth(280);
    searchDialog_->SetPosition(dpOwnerFormCenter);
    searchDialog_->SetReopenPosition(roRelativeLastPosition);
    searchDialog_->OnQueryRequest = [](QString& searchText, QString& query) { query = metaFormsQuery(searchText); };
}

TZylLeksBrimlexNyArtikkelDialog::~TZylLeksBrimlexNyArtikkelDialog() = default;

void TZylLeksBrimlexNyArtikkelDialog::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    searchDialog_->SetDBServices(services);
}

// Can be called before the dialog is shown, since reset leaves the sub-article button alone.
// Switching on unchecks an ordinary type through the group's exclusivity; switching off leaves an
// ordinary type that was already checked as it is.
void TZylLeksBrimlexNyArtikkelDialog::SetSubArticleMode(bool on) {
    radioUnderoppslag_->setEnabled(on);
    if (on) {
        radioUnderoppslag_->setChecked(true);
    } else {
        // Exclusivity is lifted briefly so the sub-article button can be unchecked, which may
        // leave no type chosen and OK disabled.
        types_->setExclusive(false);
        radioUnderoppslag_->setChecked(false);
        types_->setExclusive(true);
    }
    for (int i = 0; i < SubArticle; ++i)
        types_->button(i)->setEnabled(!on);
    updateOk();
}

// checkedId is -1 when nothing is chosen, giving an empty string. Id 1 gives TILVISINGSARTIKKEL.
QString TZylLeksBrimlexNyArtikkelDialog::GetArticleType() const {
    const int checked = types_->checkedId();
    return checked < 0 ? QString() : QString::fromUtf8(Types[checked].code);
}

QString TZylLeksBrimlexNyArtikkelDialog::GetOppslagsform() const { return editOppslagsform_->text(); }

int TZylLeksBrimlexNyArtikkelDialog::GetHomografnr() const { return spinHomografnr_->value(); }

void TZylLeksBrimlexNyArtikkelDialog::FindMetaArticle() {
    const QString headword = editOppslagsform_->text();
    searchDialog_->SetSearchText(headword);
    // A typed headword is searched for at once; with an empty field the automatic search is turned
    // off. Cancelling leaves the fields and the stored article id untouched.
    searchDialog_->SetAutoSearch(!headword.isEmpty());
    if (!searchDialog_->Execute())
        return;
    // Stored only now that the search dialog has closed.
    const QString form = searchDialog_->GetFieldValue(QStringLiteral("OPPSLAGSFORM")).toString();
    // A value that is not a number becomes 0, the same value reset stores when no meta article is
    // chosen.
    metaordbokId_ = searchDialog_->GetFieldValue(QStringLiteral("ARTIKKEL")).toInt();
    editMetaordbok_->setText(form);
    // Changing this text fires textChanged and so updateOk, which is why no direct call is needed
    // here.
    editOppslagsform_->setText(form);
}

void TZylLeksBrimlexNyArtikkelDialog::showEvent(QShowEvent* event) {
    // A spontaneous show is the window system's (back from minimised): no new showing.
    if (!event->spontaneous()) {
        reset();
        // Centres on the area free of task bars. With 1920 by 1040 available and a dialog of 480
        // by 230, the centres (959, 519) and (239, 114) put its corner at (720, 405).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TZylLeksBrimlexNyArtikkelDialog::reset() {
    metaordbokId_ = 0;
    editOppslagsform_->clear();
    editMetaordbok_->clear();
    spinHomografnr_->setValue(0);
    // An exclusive group cannot uncheck its checked button.
    types_->setExclusive(false);
    // Stops before the sub-article button so that a mode set ahead of showing is kept.
    for (int i = 0; i < SubArticle; ++i)
        types_->button(i)->setChecked(false);
    types_->setExclusive(true);
    editOppslagsform_->setFocus();
    // Clearing fields that are already empty sends no signal, so the OK state is brought up to
    // date explicitly.
    updateOk();
}

void TZylLeksBrimlexNyArtikkelDialog::updateOk() {
    // Text of spaces alone counts as filled in, as nothing is trimmed.
    okAction_->setEnabled(types_->checkedId() >= 0 && !editOppslagsform_->text().isEmpty());
}

// The dialog is created without a parent, so no other widget deletes it; it lives until
// ReleaseNyArtikkelDialog.
TZylLeksBrimlexNyArtikkelDialog* GetNyArtikkelDialog() {
    if (!sharedDialog())
        sharedDialog() = new TZylLeksBrimlexNyArtikkelDialog;
    return sharedDialog();
}

// Harmless when no dialog was made. Clearing the pointer lets a later GetNyArtikkelDialog create a
// new one, while pointers obtained earlier become invalid.
void ReleaseNyArtikkelDialog() {
    delete sharedDialog();
    sharedDialog() = nullptr;
}
