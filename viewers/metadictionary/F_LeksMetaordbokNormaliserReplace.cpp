/*
 * Searches the normaliser's articles by text and grammar, previews a replacement headword with its
 * word elements, and writes it to the database. Edits to the search and replace fields mark the
 * preview as stale through previewPending_, and UpdatePreview rebuilds it for current_; Apply then
 * saves what the dialog shows, and FindNext moves on to the next match. Each Apply works under a
 * savepoint inside one open transaction, so nothing here is permanent until OkClicked commits,
 * while CancelClicked rolls back and reloads the articles collected in changed_. During
 * ReplaceAll, runShown_ points to a timer that limits how often the screen is refreshed.
 */
#include "viewers/metadictionary/F_LeksMetaordbokNormaliserReplace.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/Query.h"
#include "shell/Units/ZYL_ProgressDialog.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"
#include "viewers/metadictionary/NormaliserEdits.h"
#include "viewers/metadictionary/NormaliserGrammarTable.h"
#include "viewers/metadictionary/NormaliserMoves.h"
#include "viewers/metadictionary/NormaliserReplaceRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using zylleksmetaordbok::NormaliserArticle;

namespace {

const QString kReplaceHiddenMessages = QStringLiteral("\\Software\\ZYL\\HiddenMessages");
// One name serves every Apply, which sets the savepoint anew before its first write.
const QString kReplaceSavepoint = QStringLiteral("TDlgSearchReplaceCurrent");

// The order must follow the column headings given to wordElements_ in the constructor.
// ElementGrammar is 3, the same number passed there as the table's second argument, so a new
// column means changing all three places.
enum ReplaceElementColumn { ElementForm = 0, ElementDropped, ElementJoint, ElementGrammar };

// A table cell that was never filled has no item at all, so a null item reads as empty text.
QString elementCell(QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The table takes ownership of the new item and deletes the one it replaces.
void setElementCell(QTableWidget* table, int row, int column, const QString& text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

// A bound statement on the normaliser's session.
struct ReplaceStatement {
    // The connection is assigned before the SQL text is set. Calls chain through the returned
    // reference, so a statement without a result can be a temporary that is gone at the semicolon;
    // one whose result is read afterwards must be a named variable, like "count" and "update" in
    // Apply.
    ReplaceStatement(IZylDBServices* services, const QString& sql)
    {
        services->AssignConnectionTo(&q);
        q.setSql(sql);
    }
    ReplaceStatement& bind(const QString& name, const QVariant& value, int type)
    {
        q.declareVariable(name, type);
        q.setVariable(name, value);
        return *this;
    }
    ReplaceStatement& run()
    {
        q.execute();
        return *this;
    }
    platform::Query q;
};

// Gives an invalid QVariant for empty text, so an element with no joint or no dropped part is
// bound without a value and not as an empty string.
QVariant replaceTextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// The widgets get their starting values before any signal is connected, so filling the lists does
// not run the preview while the dialog is half built.
TDlgSearchReplace::TDlgSearchReplace(TFormLeksMetaordbokNormaliser* normaliser)
    : QDialog(normaliser),
      normaliser_(normaliser),
      textToFind_(new QComboBox(this)),
      grammarToFind_(new QComboBox(this)),
      ignoreAnalysed_(new QCheckBox(QStringLiteral("&Ignorer leddelte artikler"), this)),
      forward_(new QRadioButton(QStringLiteral("Søk framover"), this)),
      backward_(new QRadioButton(QStringLiteral("Søk bakover"), this)),
      replaceWith_(new QComboBox(this)),
      replaceGrammar_(new TNormaliserGrammarTable({QStringLiteral("Ord"), QStringLiteral("Grammatikk")}, 1, this)),
      syncFirst_(new QRadioButton(QStringLiteral("Fra første"), this)),
      syncLast_(new QRadioButton(QStringLiteral("Fra siste"), this)),
      syncGrid_(new QRadioButton(QStringLiteral("Fra grammatikktabell"), this)),
      originalWord_(new QLineEdit(this)),
      changeToWord_(new QLineEdit(this)),
      regExpError_(new QLabel(this)),
      wordElements_(new TNormaliserGrammarTable({QStringLiteral("Orddel"), QStringLiteral("Ta bort"), QStringLiteral("Fuge"),
                                                 QStringLiteral("Grammatikk")},
                                                3, this)),
      replaceButton_(new QPushButton(QStringLiteral("&Bytt ut"), this)),
      replaceAllButton_(new QPushButton(QStringLiteral("Bytt &ut alle"), this)),
      skipButton_(new QPushButton(QStringLiteral("&Neste"), this)),
      progress_(new TZylProgressDialog(this))
{
    setWindowTitle(QStringLiteral("Søk/Erstatt"));
    resize(410, 564);
    textToFind_->setEditable(true);
    grammarToFind_->setEditable(true);
    replaceWith_->setEditable(true);
    // The blank entry must come first: Qt selects the first item added to an empty combo box, and
    // without it the dialog would open with a grammar condition already set.
    grammarToFind_->addItem(QString());
    const QStringList grammar = normaliser_->GrammarList();
    grammarToFind_->addItems(grammar);
    // The "*" choice belongs only to the replacement rows handed to ReplaceElements. The word
    // element table gets the plain list, since its values are looked up by finn_grammatikk when
    // they are written.
    replaceGrammar_->SetPickList(QStringList{QStringLiteral("*")} + grammar);
    wordElements_->SetPickList(grammar);
    progress_->SetCaption(QStringLiteral("Søk/Erstatt"));
    progress_->SetMessage(QStringLiteral("Henter tilbake orginaldata"));
    progress_->SetWidth(400);
    progress_->SetStep(1);
    progress_->SetCancelEnabled(false);
    forward_->setChecked(true);
    syncGrid_->setChecked(true);
    originalWord_->setReadOnly(true);
    replaceButton_->setToolTip(QStringLiteral("Bytt ut"));
    replaceButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Enter in a text field therefore replaces the current article and does not press "&Ok".
    replaceButton_->setDefault(true);
    replaceAllButton_->setToolTip(QStringLiteral("Bytt ut alle"));
    skipButton_->setToolTip(QStringLiteral("Finn neste"));
    skipButton_->setShortcut(QKeySequence(Qt::Key_F3));

    auto* find = new QGroupBox(QStringLiteral("Søk etter"), this);
    auto* findForm = new QFormLayout(find);
    findForm->addRow(QStringLiteral("Tekst"), textToFind_);
    findForm->addRow(QStringLiteral("Grammatikk"), grammarToFind_);
    findForm->addRow(ignoreAnalysed_);
    auto* direction = new QHBoxLayout;
    direction->addWidget(forward_);
    direction->addWidget(backward_);
    findForm->addRow(direction);
    auto* with = new QGroupBox(QStringLiteral("Erstatt med"), this);
    auto* withForm = new QFormLayout(with);
    withForm->addRow(QStringLiteral("Tekst"), replaceWith_);
    withForm->addRow(QStringLiteral("Grammatikk"), replaceGrammar_);
    auto* sync = new QHBoxLayout;
    sync->addWidget(syncFirst_);
    sync->addWidget(syncLast_);
    sync->addWidget(syncGrid_);
    withForm->addRow(sync);
    auto* replace = new QGroupBox(QStringLiteral("Erstatt"), this);
    auto* replaceForm = new QFormLayout(replace);
    replaceForm->addRow(QStringLiteral("Orginaltekst"), originalWord_);
    replaceForm->addRow(QStringLiteral("Ny tekst"), changeToWord_);
    replaceForm->addRow(regExpError_);
    replaceForm->addRow(wordElements_);
    auto* replaceButtons = new QHBoxLayout;
    replaceButtons->addWidget(replaceButton_);
    replaceButtons->addWidget(replaceAllButton_);
    replaceButtons->addWidget(skipButton_);
    replaceForm->addRow(replaceButtons);
    auto* reset = new QPushButton(QStringLiteral("&Tøm skjema"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(reset);
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(find);
    layout->addWidget(with);
    // The stretch factor gives this group, which holds the word element table, the extra height
    // when the dialog grows.
    layout->addWidget(replace, 1);
    layout->addLayout(bottom);

    // Marks the preview as stale and rebuilds it at once. The flag has to be set first, since
    // UpdatePreview returns without doing anything when it is false.
    const auto pending = [this] {
        previewPending_ = true;
        UpdatePreview();
    };
    connect(textToFind_, &QComboBox::editTextChanged, this, pending);
    connect(grammarToFind_, &QComboBox::editTextChanged, this, pending);
    connect(replaceWith_, &QComboBox::editTextChanged, this, pending);
    connect(ignoreAnalysed_, &QCheckBox::toggled, this, pending);
    for (QRadioButton* b : {syncFirst_, syncLast_, syncGrid_})
        connect(b, &QRadioButton::toggled, this, pending);
    connect(syncGrid_, &QRadioButton::toggled, this, [this](bool on) { ReplaceGrammar()->setColumnHidden(0, !on); });
    connect(ReplaceGrammar(), &QTableWidget::cellChanged, this, pending);
    // Removing a row raises no cellChanged, so changes in the number of rows need a signal of
    // their own.
    connect(replaceGrammar_, &TNormaliserGrammarTable::rowsChanged, this, pending);
    // textEdited fires for typing but not for setText, so UpdatePreview can fill the field without
    // building the elements twice. Typing does not set previewPending_ either, which is why a word
    // corrected by hand survives the UpdatePreview call at the start of Replace.
    connect(changeToWord_, &QLineEdit::textEdited, this, [this] { BuildWordElements(); });
    connect(replaceButton_, &QPushButton::clicked, this, [this] { Replace(); });
    connect(replaceAllButton_, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(skipButton_, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    connect(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
}

QTableWidget* TDlgSearchReplace::ReplaceGrammar() const
{
    return replaceGrammar_->Table();
}

QTableWidget* TDlgSearchReplace::WordElements() const
{
    return wordElements_->Table();
}

// Starts a new round on the given article, which may be null and is not owned. Emptying changed_
// means that the count in OkClicked and the reload in CancelClicked cover only what Apply writes
// from here on.
void TDlgSearchReplace::SetCurrentArticle(NormaliserArticle* article)
{
    current_ = article;
    changed_.clear();
    previewPending_ = true;
    UpdatePreview();
}

// Several headwords are searched and shown as one text: "a" and "b" become "a, b". Such an article
// can match, but Apply refuses one that has more than one form in the database.
QString TDlgSearchReplace::HeadwordText(const NormaliserArticle* article) const
{
    return article->headwords.join(QStringLiteral(", "));
}

// Reads the search fields afresh on each call, so the answer follows what is on screen now. As a
// side effect it puts the error text of the search, or an empty text, in regExpError_.
bool TDlgSearchReplace::Matches(NormaliserArticle* article)
{
    zylleksmetaordbok::ReplaceSearch search;
    search.text = textToFind_->currentText();
    search.grammar = grammarToFind_->currentText();
    search.ignoreAnalysed = ignoreAnalysed_->isChecked();
    search.splitChar = normaliser_->SplitChar();
    QString error;
    const bool matches =
        zylleksmetaordbok::ReplaceMatches(search, HeadwordText(article), article->grammar.join(QStringLiteral(", ")), error);
    // FindNext calls this for article after article, so the label is touched only when its text
    // really changes.
    if (regExpError_->text() != error)
        regExpError_->setText(error);
    return matches;
}

// The null test must come first, since Matches dereferences the article.
bool TDlgSearchReplace::CanReplace()
{
    return current_ && Matches(current_);
}

// "&Neste" is left out on purpose of use: it must work when the current article does not match, or
// when there is none.
void TDlgSearchReplace::UpdateActions()
{
    const bool can = CanReplace();
    replaceButton_->setEnabled(can);
    replaceAllButton_->setEnabled(can);
}

// Rebuilds the new word and its elements from the search fields, but only when something has
// marked them as stale. The early return is what keeps hand edits: a grammar chosen in the element
// table would be overwritten if Replace rebuilt the table each time.
void TDlgSearchReplace::UpdatePreview()
{
    if (!previewPending_)
        return;
    originalWord_->clear();
    changeToWord_->clear();
    WordElements()->setRowCount(0);
    if (current_) {
        // Outside a run runShown_ is null and the article is shown each time. In a run it is shown
        // only once kRunShowMs has passed since the last time, so that drawing does not slow down
        // the replacing.
        if (!runShown_ || runShown_->hasExpired(kRunShowMs))
            ShowRunArticle();
        const QString headword = HeadwordText(current_);
        originalWord_->setText(headword);
        QString error;
        QString changed = headword;
        // An empty pattern matches at every position and would put the replacement between all the
        // letters. A search on grammar alone therefore leaves the headword as it is, and only the
        // elements and their grammar can change.
        if (Matches(current_) && !textToFind_->currentText().isEmpty())
            changed = zylleksmetaordbok::RegexReplaceAll(textToFind_->currentText(), headword,
                                                         replaceWith_->currentText(), error);
        changeToWord_->setText(zylleksmetaordbok::CleanSplitCharacters(changed));
        BuildWordElements();
        if (!error.isEmpty())
            regExpError_->setText(error);
    }
    previewPending_ = false;
    UpdateActions();
}

// Splits the new word into elements and finds a grammar for each, in this order: what
// ReplaceElements took from the replacement rows, then the article's stored analysis, and for the
// last element the article's own grammar. The result goes into the table that Apply writes from.
void TDlgSearchReplace::BuildWordElements()
{
    QList<zylleksmetaordbok::GrammarRow> rows;
    for (int r = 0; r < ReplaceGrammar()->rowCount(); ++r)
        rows.append({elementCell(ReplaceGrammar(), r, 0), elementCell(ReplaceGrammar(), r, 1)});
    // The number tells ReplaceElements how to pair rows with elements: 0 from the first, 1 from
    // the last, 2 by the grammar table.
    const int sync = syncFirst_->isChecked() ? 0 : syncLast_->isChecked() ? 1 : syncGrid_->isChecked() ? 2 : -1;
    QList<zylleksmetaordbok::ReplaceElement> elements =
        zylleksmetaordbok::ReplaceElements(changeToWord_->text(), normaliser_->SplitChar(), rows, sync);
    if (current_) {
        // An element without grammar keeps the one it had in the article's analysis. An
        // article read without one has none to look up (a division added since is refused
        // when the article is written).
        for (zylleksmetaordbok::ReplaceElement& e : elements) {
            if (e.form.isEmpty() || !e.grammar.isEmpty() || !current_->divided)
                continue;
            // The lookup goes by the element's spelling, so an element whose form was changed by
            // the replacement finds nothing here. If the stored element has several grammars, only
            // the first by rowid is used. The query runs on the normaliser's session and so sees
            // changes already applied but not yet committed.
            ReplaceStatement q(normaliser_->DBServices().get(),
                    QStringLiteral("select t1.grammatikk from v_leddanalyse_grammatikk t1, v_leddanalyse t2, "
                                   "v_oppslagsform t3 where t1.ledd_id = t2.ledd_id and t2.forelder_id = t3.ledd_id and "
                                   "t3.artikkel = :ARTIKKEL and t2.ordform = :ORDFORM order by t1.rowid"));
            q.bind(QStringLiteral("ARTIKKEL"), current_->id, platform::otInteger)
                .bind(QStringLiteral("ORDFORM"), e.form, platform::otString)
                .run();
            if (!q.q.eof())
                e.grammar = q.q.fieldAsString(0);
        }
        // Apply saves the last element's grammar as that of the headword. For an undivided word
        // the only row is also the last, so an article with grammar "a" and "b" gets "a, b" here,
        // and Apply then finds it unchanged and leaves it alone.
        if (!elements.isEmpty() && elements.constLast().grammar.isEmpty())
            elements.last().grammar = current_->grammar.join(QStringLiteral(", "));
    }
    WordElements()->setRowCount(int(elements.size()));
    // The number of elements means "none found". With the grammars "a", "", "" the loop stops at 1
    // and keeps it, and the cursor is placed in the second row, ready for the missing value.
    int firstWithout = int(elements.size());
    for (int r = 0; r < elements.size(); ++r) {
        const zylleksmetaordbok::ReplaceElement& e = elements.at(r);
        setElementCell(WordElements(), r, ElementForm, e.form);
        setElementCell(WordElements(), r, ElementDropped, e.dropped);
        setElementCell(WordElements(), r, ElementJoint, e.joint);
        setElementCell(WordElements(), r, ElementGrammar, e.grammar);
        if (e.grammar.isEmpty() && firstWithout == elements.size())
            firstWithout = r;
    }
    if (firstWithout < elements.size())
        WordElements()->setCurrentCell(firstWithout, ElementGrammar);
}

// Moves through the normaliser's articles in the chosen direction until one matches. Anything but
// a checked backward_ means forward. The texts used are first put at the top of their lists,
// unless empty or already there.
void TDlgSearchReplace::FindNext()
{
    for (QComboBox* history : {textToFind_, replaceWith_})
        if (!history->currentText().isEmpty() && history->findText(history->currentText()) < 0)
            history->insertItem(0, history->currentText());
    // Stays null when no further article matches. UpdatePreview then leaves the fields blank and
    // both replace buttons disabled, and the loop in ReplaceAll ends on it.
    current_ = nullptr;
    for (NormaliserArticle* a = backward_->isChecked() ? normaliser_->PreviousArticle() : normaliser_->NextArticle(); a;
         a = backward_->isChecked() ? normaliser_->PreviousArticle() : normaliser_->NextArticle()) {
        if (Matches(a)) {
            current_ = a;
            break;
        }
    }
    // The article is new even though no search field has changed, so the preview must be marked as
    // stale by hand.
    previewPending_ = true;
    UpdatePreview();
}

// Writes the new word and the element table for current_, which must not be null; both callers
// check this through CanReplace. Returns false only when the user declines to go on without
// grammar. A failure undoes this article's changes and is thrown on to the caller.
bool TDlgSearchReplace::Apply()
{
    for (int r = 0; r < WordElements()->rowCount(); ++r)
        if (elementCell(WordElements(), r, ElementGrammar).isEmpty()) {
            // Answer 0 is "&Ok". The question is asked once per article, however many elements
            // lack grammar, because of the break below.
            if (ZylMessageDlgEx(QStringLiteral("Søk/Erstatt"), ZylMessageType::Warning,
                                QStringLiteral("Mangler grammatikk for ett ledd. Vil du likevel fortsette?"), {},
                                {QStringLiteral("&Ok"), QStringLiteral("&Avbryt")}, 0, 1, kReplaceHiddenMessages) != 0)
                return false;
            break;
        }
    IZylDBServices* services = normaliser_->DBServices().get();
    const QString splitChar = normaliser_->SplitChar();
    // A full rollback on failure would also lose the articles replaced earlier in the dialog, as
    // they wait uncommitted in the same transaction. The savepoint limits the undoing to this one.
    services->Savepoint(kReplaceSavepoint);
    try {
        QString word = changeToWord_->text();
        // The split character only marks the division on screen and is not stored in the form. If
        // it were "|", "sol|skinn" would be saved as "solskinn". Removing it before the blank test
        // also refuses a word made up of split characters alone.
        if (!splitChar.isEmpty())
            word.remove(splitChar);
        if (word.isEmpty())
            throw platform::Exception(QStringLiteral("Kan ikkje registrere blankt ord (trykk Esc for å avbryte)"));
        // The update below selects by article and not by form, so with two forms both would be
        // given the same word. Exactly one form must exist before it runs.
        ReplaceStatement count(services, QStringLiteral("select count(*) from v_oppslagsform where artikkel = :ARTIKKEL"));
        count.bind(QStringLiteral("ARTIKKEL"), current_->id, platform::otInteger).run();
        const long long forms = count.q.fieldAsInteger(0);
        if (forms > 1)
            throw platform::Exception(QStringLiteral("Kan ikkje redigere multiple oppslag (trykk Esc for å avbryte)"));
        if (forms == 0)
            throw platform::Exception(QStringLiteral("Finner ingen ord"));
        // What the dialog took the article to be must still stand, else another's change is lost.
        zylleksmetaordbok::CheckShownArticle(services, *current_, splitChar, normaliser_->GrammarShown());
        ReplaceStatement update(services, QStringLiteral("update v_oppslagsform set oppslagsform = :ORD where artikkel = :ARTIKKEL "
                                              "returning oppslag"));
        update.bind(QStringLiteral("ORD"), word, platform::otString)
            .bind(QStringLiteral("ARTIKKEL"), current_->id, platform::otInteger)
            .run();
        ZYL_ASSERT_MSG(update.q.rowsProcessed() == 1, "Feil antall artikler");
        // The key of the updated form, which the grammar and division statements below use.
        const long long oppslag = update.q.fieldAsInteger(0);
        const int rows = WordElements()->rowCount();
        const QString lastGrammar = rows > 0 ? elementCell(WordElements(), rows - 1, ElementGrammar) : QString();
        // Compares with the same joined text that BuildWordElements fills in. If the article has
        // "a" and "b" and the row still says "a, b", both stay; if it was changed to "a", both are
        // deleted and "a" alone is inserted. An empty row just deletes them.
        if (rows > 0 && lastGrammar != current_->grammar.join(QStringLiteral(", "))) {
            ReplaceStatement(services, QStringLiteral("delete from v_oppslagsform_grammatikk where oppslag = :OPPSLAG"))
                .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
                .run();
            if (!lastGrammar.isEmpty())
                ReplaceStatement(services, QStringLiteral("insert into v_oppslagsform_grammatikk (oppslag, gram_id) values (:OPPSLAG, "
                                               "metaordboka_pkg.finn_grammatikk(:GRAMMATIKK))"))
                    .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
                    .bind(QStringLiteral("GRAMMATIKK"), lastGrammar, platform::otString)
                    .run();
        }
        // The old division goes with the form's root (and so does any analysis the form
        // pointed to when a new root takes its place below).
        if (!splitChar.isEmpty() && HeadwordText(current_).contains(splitChar))
            ReplaceStatement(services, QStringLiteral("update v_oppslagsform set ledd_id = NULL where oppslag = :OPPSLAG"))
                .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
                .run();
        // A single row is an undivided word and gets no analysis. Otherwise a root holding the
        // whole word is stored first with order 0, since the elements need its id as parent; two
        // elements then follow with order 1 and 2.
        if (rows > 1) {
            ReplaceStatement root(services,
                       QStringLiteral("insert into v_leddanalyse (ordform, rekkefolge) values (:ORDFORM, 0) returning ledd_id"));
            root.bind(QStringLiteral("ORDFORM"), word, platform::otString).run();
            const long long rootId = root.q.fieldAsInteger(0);
            ReplaceStatement(services, QStringLiteral("update v_oppslagsform set ledd_id = :LEDD_ID where oppslag = :OPPSLAG"))
                .bind(QStringLiteral("LEDD_ID"), rootId, platform::otInteger)
                .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
                .run();
            for (int r = 0; r < rows; ++r) {
                ReplaceStatement element(services, QStringLiteral("insert into v_leddanalyse (ordform, rekkefolge, forelder_id, fuge, "
                                                       "bortfall) values (:ORDFORM, :REKKEFOLGE, :FORELDER_ID, :FUGE, "
                                                       ":BORTFALL) returning ledd_id"));
                element.bind(QStringLiteral("ORDFORM"), elementCell(WordElements(), r, ElementForm), platform::otString)
                    .bind(QStringLiteral("REKKEFOLGE"), r + 1, platform::otInteger)
                    .bind(QStringLiteral("FORELDER_ID"), rootId, platform::otInteger)
                    .bind(QStringLiteral("FUGE"), replaceTextOrNull(elementCell(WordElements(), r, ElementJoint)), platform::otString)
                    .bind(QStringLiteral("BORTFALL"), replaceTextOrNull(elementCell(WordElements(), r, ElementDropped)), platform::otString)
                    .run();
                const QString grammar = elementCell(WordElements(), r, ElementGrammar);
                // Empty when the user chose to go on without grammar; the element is then stored
                // with no grammar row.
                if (!grammar.isEmpty())
                    ReplaceStatement(services, QStringLiteral("insert into v_leddanalyse_grammatikk (ledd_id, gram_id) values "
                                                   "(:LEDD_ID, metaordboka_pkg.finn_grammatikk(:GRAMMATIKK))"))
                        .bind(QStringLiteral("LEDD_ID"), element.q.fieldAsInteger(0), platform::otInteger)
                        .bind(QStringLiteral("GRAMMATIKK"), grammar, platform::otString)
                        .run();
            }
        }
    } catch (const zylleksmetaordbok::ChangedSinceRead&) {
        services->RollbackToSavepoint(kReplaceSavepoint);
        // The rollback must come first, so that the reload does not read this method's own
        // half-finished changes. Afterwards the article holds what the database has now.
        normaliser_->ReloadArticle(current_);
        throw;
    } catch (...) {
        services->RollbackToSavepoint(kReplaceSavepoint);
        throw;
    }
    normaliser_->ReloadArticle(current_);
    // Each article is listed once, so replacing twice in the same one counts as one change in
    // OkClicked and is reloaded once in CancelClicked. The stored pointers must stay valid through
    // ReloadArticle.
    if (!changed_.contains(current_))
        changed_.append(current_);
    return true;
}

// Replaces in the current article and goes to the next match. If the user declines the grammar
// question, or saving fails, the dialog stays on the same article so that the entry can be
// corrected.
void TDlgSearchReplace::Replace()
{
    UpdatePreview();
    if (!CanReplace())
        return;
    try {
        if (Apply())
            FindNext();
    } catch (const platform::Exception& e) {
        ZylShowError(e.message());
    }
}

// Replaces from the current article onwards until FindNext finds no more. Declining the grammar
// question counts as an error here and stops the run. Articles written before a stop remain in the
// transaction, to be kept with "&Ok" or undone with "&Avbryt".
void TDlgSearchReplace::ReplaceAll()
{
    UpdatePreview();
    if (!CanReplace())
        return;
    QElapsedTimer shown;
    shown.start();
    // current_ is null after a complete run, so the last article worked on is remembered
    // separately for showing at the end or after an error.
    NormaliserArticle* last = current_;
    {
        // Puts runShown_ back on every way out of the block, also the return in the catch;
        // otherwise it would point to a local timer that no longer exists.
        const QScopedValueRollback running(runShown_, &shown);
        try {
            while (current_) {
                last = current_;
                if (!Apply())
                    throw platform::Exception(QStringLiteral("Kan ikke lagre endringer for gjeldende artikkel"));
                FindNext();
            }
        } catch (const platform::Exception& e) {
            normaliser_->ShowArticle(last);
            ZylShowError(e.message());
            return;
        }
    }
    normaliser_->ShowArticle(last);
}

void TDlgSearchReplace::ShowRunArticle()
{
    normaliser_->ShowArticle(current_);
    if (!runShown_)
        return;
    // The run keeps the event loop waiting: what it has come to is painted here.
    normaliser_->Tree()->viewport()->repaint();
    repaint();
    // Restarted after the painting, so the time spent drawing is not taken from the next interval.
    runShown_->restart();
}

// Empties the form but keeps current_ and the changes already applied.
void TDlgSearchReplace::Reset()
{
    textToFind_->setEditText(QString());
    replaceWith_->setEditText(QString());
    grammarToFind_->setEditText(QString());
    ReplaceGrammar()->setRowCount(0);
    ignoreAnalysed_->setChecked(false);
    forward_->setChecked(true);
    syncGrid_->setChecked(true);
    // These must come last: the setters above trigger the preview when they change a value, and
    // that fills the fields again from the current article.
    originalWord_->clear();
    changeToWord_->clear();
    WordElements()->setRowCount(0);
}

// Makes the replacements permanent. Any answer but "&Lagre" returns to the dialog with the changes
// still uncommitted, so the user can go on or cancel.
void TDlgSearchReplace::OkClicked()
{
    const int answer = ZylMessageDlgEx(QStringLiteral("Søk/Erstatt"), ZylMessageType::Warning,
                                       QStringLiteral("Du har gjort %d endringer. Denne operasjonen kan ikke gjøres om. "
                                                      "Vil du lagre endringene?"),
                                       {int(changed_.size())}, {QStringLiteral("&Lagre"), QStringLiteral("&Avbryt")}, 0, 1,
                                       kReplaceHiddenMessages);
    if (answer != 0)
        return;
    normaliser_->DBServices()->Commit();
    changed_.clear();
    accept();
}

void TDlgSearchReplace::CancelClicked()
{
    // The rollback has to come before the reloads, which would otherwise read the replaced words
    // back in.
    normaliser_->DBServices()->Rollback();
    progress_->SetMin(0);
    // At least 1, so the progress bar has a real range even when nothing was changed.
    progress_->SetMax(std::max(1, int(changed_.size())));
    progress_->SetPosition(0);
    progress_->SetVisible(true);
    for (NormaliserArticle* article : std::as_const(changed_)) {
        normaliser_->ReloadArticle(article);
        progress_->StepIt();
    }
    changed_.clear();
    normaliser_->Tree()->viewport()->update();
    progress_->SetVisible(false);
    // Calls the base class directly, because the override below calls this method and the two
    // would otherwise call each other without end.
    QDialog::reject();
}

void TDlgSearchReplace::reject()
{
    // Esc and the close button leave as "&Avbryt" does.
    CancelClicked();
}
