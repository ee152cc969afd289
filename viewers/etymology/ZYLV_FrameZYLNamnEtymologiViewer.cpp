/*
 * Shows and edits one slip through three data sets: the slip, the list of archives, and the names
 * as a detail of the slip. LoadObject opens the slip for the current object id, and the slip's
 * data source then refreshes the category edit, which is filled by hand because its text must pass
 * a search dialog before it reaches the field. Changes to the slip stay pending until Commit or
 * the post of a name row; locking posts without committing, while unlocking goes through Commit.
 * BrowserChanged has to hand over the database services before the dialogs, the document and the
 * lock can work.
 */
#include "viewers/etymology/ZYLV_FrameZYLNamnEtymologiViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/Zyl_Actions.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylViewHtmlSettings.h"
#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"
#include "viewers/etymology/ZYLV_NamnEtymologiLockImages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The value of the lock column that means locked; ToggleLock writes N to release the slip.
const QString lockedFlag = QStringLiteral("J");

QAction* makeAction(QObject* parent, const char* name, bool checkable = false) {
    auto* action = new QAction(parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    return action;
}

void setTexts(QAction* action, const QString& caption, const QString& hint) {
    action->setText(caption);
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

} // namespace

TZYLNamnEtymologiViewer::TZYLNamnEtymologiViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId,
                                  QStringLiteral("ZYLV_FrameZYLNamnEtymologiViewer")),
      slip_(new platform::DataSet(this)),
      archives_(new platform::DataSet(this)),
      names_(new platform::DataSet(this)),
      slipSource_(new TZylDataSource(this)),
      archiveSource_(new TZylDataSource(this)),
      namesSource_(new TZylDataSource(this)),
      deleteAction_(new TZylActionDelete(this)),
      lockAction_(makeAction(this, "ActionLock", true)) {
    slip_->setObjectName(QStringLiteral("OracleDataSet"));
    // The quotes keep the lower-case names with their # intact for the database. The code below
    // asks for these fields in capitals, so it relies on a field lookup that ignores case.
    slip_->setSql(QStringLiteral("SELECT SETEL_ID, ARKIV, KATEGORI, PERSON_ID, DATO, \"logg#laast\", \"logg#bruker\", "
                                 "\"logg#dato\", ROWID FROM  V_SETEL WHERE  SETEL_ID = :ID"));
    slip_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    // "Lagre" commits; locking keeps its change in the open transaction.
    slip_->setCommitOnPost(false);
    slipSource_->setDataSet(slip_);

    archives_->setObjectName(QStringLiteral("OracleDataSetArkivLookup"));
    archives_->setSql(QStringLiteral("select arkiv, arkivnamn from v_arkiv order by arkivnamn"));
    archives_->setReadOnly(true);
    archiveSource_->setDataSet(archives_);

    names_->setObjectName(QStringLiteral("OracleDataSetOppslag"));
    names_->setSql(QStringLiteral("select SETEL_ID, OPPSLAG_ID, NAMN, NORMALISERT, SPRAK_KODE, ARSTAL, ROWID "
                                  "from v_oppslag where setel_id = :SETEL_ID"));
    // The master link supplies :SETEL_ID from the slip's row, so no code here sets that variable.
    names_->setMaster(slip_);
    names_->setDetailFields(QStringLiteral("SETEL_ID"));
    // A name row's post commits the session, the slip's pending changes with it.
    names_->setCommitOnPost(true);
    namesSource_->setDataSet(names_);

    recordActions_ = new TZylRecordActions(this, slip_);
    setTexts(deleteAction_, QStringLiteral("Slett"), QStringLiteral("Slett gjeldende post"));
    connect(lockAction_, &QAction::triggered, this, [this] { ToggleLock(); });

    categoryDialog_ = CreateSearchDialog("ZylSearchDialogKategori", QStringLiteral("Finn kategori"),
                                         QStringLiteral("KATEGORI"), QStringLiteral("v_kategori"));
    categoryDialog_->Headers().append({QStringLiteral("KATEGORI"), QStringLiteral("Kategori")});
    languageDialog_ = CreateSearchDialog("ZylSearchDialogSprak", QStringLiteral("Finn språk"),
                                         QStringLiteral("SPRAK_KODE"), QStringLiteral("v_sprak"));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->addAction(recordActions_->NewAction);
    bar->addSeparator();
    bar->addAction(recordActions_->SaveAction);
    bar->addAction(recordActions_->UndoAction);
    bar->addSeparator();
    bar->addAction(deleteAction_);
    bar->addSeparator();
    bar->addAction(recordActions_->PreviousAction);
    bar->addAction(recordActions_->NextAction);
    bar->addSeparator();
    bar->addAction(lockAction_);
    layout->addWidget(bar);
    layout->addWidget(CreateTopPanel());

    // Must exist before CreateNamesPage runs, since that method parents its splitter to pages_.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    html_ = new TZylObjectViewHTML(pages_);
    html_->setObjectName(QStringLiteral("ZylObjectViewHTML"));
    // The common HTML viewer's look, and its font key: one choice of font serves both.
    ZylApplyViewHtmlSettings(html_);
    pages_->addTab(html_, QStringLiteral("Tekst"));
    pages_->addTab(CreateNamesPage(), QStringLiteral("Oppslag"));
    for (const char* empty : {"LItteraturhenvisninger", "Sted", "Tilvisninger", "Kommentar"})
        pages_->addTab(new QWidget(pages_), QString::fromUtf8(empty));
    // Connected after the tabs are in, so the change of page that the first addTab causes does not
    // reach ShowDocument.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { ShowDocument(); });
    layout->addWidget(pages_, 1);

    // The category edit has no field binding, so both signals, for changed data and for a changed
    // data set, have to copy the field into it.
    connect(slipSource_, &TZylDataSource::dataChanged, this, [this] { ShowCategory(); });
    connect(slipSource_, &TZylDataSource::dataSetChanged, this, [this] { ShowCategory(); });
    // Gives the lock button its picture and text before the first idle cycle; no slip is open yet,
    // so it comes out unlocked and disabled.
    UpdateLockAction();
}

// Builds a dialog that searches one key column of one view; the category and language dialogs
// share all settings but the name, caption, column and view.
TZylSearchDialog* TZYLNamnEtymologiViewer::CreateSearchDialog(const char* name, const QString& caption,
                                                                const QString& keyField, const QString& view) {
    auto* dialog = new TZylSearchDialog(this);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->SetCaption(caption);
    dialog->SetKeyField(keyField);
    dialog->SetAutoSearch(true);
    dialog->SetAutoReturn(true);
    dialog->SetSearchTextLabel(QStringLiteral("Søke&tekst"));
    dialog->SetButtonPosition(bpBottom);
    dialog->SetButtonWidth(75);
    dialog->SetHeigth(280);
    // Captured by value together with the view, because the query handler runs long after this
    // method has returned.
    const QString column = keyField.toLower();
    // The typed text is a pattern: "%" and "_" stay wildcards, a quote is only a quote.
    dialog->OnQueryRequest = [column, view](QString& searchText, QString& query) {
        // The added % turns the typed text into a prefix: for the category dialog, "elv" gives
        // select kategori from v_kategori where kategori like, followed by the quoted pattern
        // elv%. Empty text leaves a bare %, which matches every value that is not null.
        query = QStringLiteral("select %1 from %2 where %1 like ").arg(column, view)
                + ZylQuotedLikePattern(searchText + u'%');
    };
    return dialog;
}

QWidget* TZYLNamnEtymologiViewer::CreateTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelTop"));
    auto* grid = new QGridLayout(panel);

    idEdit_ = new QLineEdit(panel);
    idEdit_->setObjectName(QStringLiteral("DBEditSetelId"));
    idEdit_->setReadOnly(true);
    idEdit_->setFocusPolicy(Qt::NoFocus);
    // Read-only alone does not change the edit's background, so the window colour is used as its
    // base to show that the id cannot be typed.
    QPalette grey = idEdit_->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    idEdit_->setPalette(grey);
    ZylBindField(idEdit_, slipSource_, QStringLiteral("SETEL_ID"));

    archiveEdit_ = new QComboBox(panel);
    archiveEdit_->setObjectName(QStringLiteral("DBLookupComboBoxArkiv"));
    ZylBindLookup(archiveEdit_, slipSource_, QStringLiteral("ARKIV"), archiveSource_, QStringLiteral("ARKIV"),
                  QStringLiteral("ARKIVNAMN"));

    categoryEdit_ = new QLineEdit(panel);
    categoryEdit_->setObjectName(QStringLiteral("DBEditKategori"));
    // The data-aware controls' property: the shared actions find the slip through it.
    categoryEdit_->setProperty("DataSource", QVariant::fromValue(static_cast<QObject*>(slipSource_)));
    // The filter catches Enter and the loss of focus, the two events that start CheckCategory for
    // the typed text.
    categoryEdit_->installEventFilter(this);

    const struct {
        const char* caption;
        QWidget* editor;
    } rows[] = {{"Setel-id", idEdit_}, {"Arkiv", archiveEdit_}, {"Kategori", categoryEdit_}};
    // Each row of the table takes two grid columns, label then editor: Kategori, at index 2, gets
    // columns 4 and 5.
    for (int column = 0; column < 3; ++column) {
        auto* label = new QLabel(QString::fromUtf8(rows[column].caption), panel);
        label->setBuddy(rows[column].editor);
        grid->addWidget(label, 0, column * 2);
        grid->addWidget(rows[column].editor, 0, column * 2 + 1);
    }
    return panel;
}

QWidget* TZYLNamnEtymologiViewer::CreateNamesPage() {
    auto* splitter = new QSplitter(Qt::Vertical, pages_);
    splitter->setObjectName(QStringLiteral("TabSheetOppslag"));
    namesGrid_ = new TZylGrid(splitter);
    namesGrid_->setObjectName(QStringLiteral("ZylDBGridOppslag"));
    namesGrid_->setDataSource(namesSource_);
    namesGrid_->setEditing(true);
    // A new name would lack its id and normalised form, which the grid has no place for.
    namesGrid_->setAllowAppend(false);
    namesGrid_->setAllowInsert(false);
    // A null caption hides the column: both ids and the normalised form are in the grid but not
    // shown, which leaves Navn, Tolvek and Årstall.
    const struct {
        const char* field;
        const char* caption;
    } columns[] = {{"SETEL_ID", nullptr},       {"OPPSLAG_ID", nullptr}, {"NAMN", "Navn"},
                   {"NORMALISERT", nullptr},    {"SPRAK_KODE", "Tolvek"}, {"ARSTAL", "Årstall"}};
    for (const auto& c : columns) {
        TZylGridColumn* column = namesGrid_->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(c.caption ? QString::fromUtf8(c.caption) : QString::fromLatin1(c.field));
        column->setVisible(c.caption != nullptr);
        // Only the language code is checked. The typed text opens the language dialog as its
        // search text; a cancelled dialog throws and so refuses the value, and a chosen code
        // replaces the typed one through the text reference.
        if (qstrcmp(c.field, "SPRAK_KODE") == 0)
            column->setOnValidate([this](TZylGridColumn&, QString& text) {
                languageDialog_->SetSearchText(text);
                if (!languageDialog_->Execute())
                    throw platform::Exception(QStringLiteral("Ugyldig språkkode"));
                text = languageDialog_->GetFieldValue(QStringLiteral("SPRAK_KODE")).toString();
            });
    }
    auto* lower = new QTabWidget(splitter);
    lower->addTab(new QWidget(lower), QStringLiteral("Gamle formar"));
    lower->addTab(new QWidget(lower), QStringLiteral("Leddanalyse"));
    return splitter;
}

void TZYLNamnEtymologiViewer::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts();
    // May be null. The helpers are given it all the same, so they do not go on with services the
    // viewer no longer has; only the queries below are left out.
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    categoryDialog_->SetDBServices(services);
    languageDialog_->SetDBServices(services);
    html_->SetDBServices(services);
    html_->SetMetaData(MetaController());
    html_->SetTableID(TableID());
    if (!services)
        return;
    // Closed first, so that opening runs the query anew instead of keeping rows read through the
    // earlier services.
    archives_->close();
    archives_->open();
    // This is the only place that opens the names; LoadObject opens just the slip and leaves it to
    // the master link to bring in the matching names.
    names_->close();
    names_->open();
}

void TZYLNamnEtymologiViewer::LoadObject() {
    // Closed before the id is looked at, so an empty or invalid id leaves no slip open rather than
    // the previous one.
    slip_->close();
    if (CurrentObjectID().isEmpty())
        return;
    bool isNumber = false;
    // The whole text must be a number that fits an int: "12" gives 12, while "12a" or a value too
    // large clears isNumber and ends in the exception.
    const int id = CurrentObjectID().toInt(&isNumber);
    if (!isNumber)
        throw platform::Exception(QStringLiteral("'%1' er ikke et gyldig heltall").arg(CurrentObjectID()));
    slip_->setVariable(QStringLiteral("ID"), id);
    slip_->open();
    ShowDocument();
}

QString TZYLNamnEtymologiViewer::GetNewObjectId() {
    ZylShowMessage(QStringLiteral("Metoden er ikke implementert"));
    return {};
}

void TZYLNamnEtymologiViewer::Commit() {
    TZylCommonBasicObjectViewer::Commit();
    // The key is emptied so that setting the same id again counts as a change. If another page is
    // in front, ShowDocument does nothing and the key stays empty until the text page is chosen.
    html_->SetPrimaryKey(QString());
    ShowDocument();
}

// Called after loading, after a commit and on a change of page; without an id or services it does
// nothing, so the callers need not check.
void TZYLNamnEtymologiViewer::ShowDocument() {
    // The document is asked for only while its page is shown.
    if (pages_->currentWidget() == html_ && !CurrentObjectID().isEmpty() && GetDBServices())
        html_->SetPrimaryKey(CurrentObjectID());
}

// Gives an empty text when no slip is open, which looks the same as an empty field;
// UpdateLockAction therefore tests for a slip separately.
QString TZYLNamnEtymologiViewer::SlipText(const char* fieldName) const {
    if (!slip_->isActive() || slip_->isEmpty())
        return {};
    return slip_->fieldByName(QString::fromLatin1(fieldName))->asString();
}

void TZYLNamnEtymologiViewer::ShowCategory() {
    // While CheckCategory runs, signals from the slip's data source could put the old category
    // back over the typed text, so they are ignored until it is done.
    if (!checkingCategory_)
        categoryEdit_->setText(SlipText("KATEGORI"));
}

bool TZYLNamnEtymologiViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == categoryEdit_) {
        // A popup such as the context menu, or a switch to another window, takes the focus without
        // the user having left the field, so neither counts.
        const bool left = event->type() == QEvent::FocusOut
                          && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
                          && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason;
        const bool entered = event->type() == QEvent::KeyPress
                             && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                                 || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // Leaving is checked once the focus has moved, so the search window and the box
        // do not interrupt a focus change half done; only a move to another control of
        // the window counts (not a window closing or going to the back).
        if (left && !checkingCategory_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The queued call is bound to the viewer, so Qt drops it if the viewer is
                    // destroyed first. focusWidget is null when no widget of the program has the
                    // focus.
                    const QWidget* now = QApplication::focusWidget();
                    if (now && now != categoryEdit_ && now->window() == categoryEdit_->window()
                        && categoryEdit_->isVisible())
                        CheckCategory();
                },
                Qt::QueuedConnection);
        else if (entered && !checkingCategory_)
            CheckCategory();
    }
    // The event goes on to the base class in either case, so the edit still handles Enter and the
    // focus change itself.
    return TZylCommonBasicObjectViewer::eventFilter(watched, event);
}

bool TZYLNamnEtymologiViewer::CheckCategory() {
    const QString typed = categoryEdit_->text();
    // Text equal to the field needs no search, and without a slip there is no field to write; both
    // count as accepted.
    if (!slip_->isActive() || slip_->isEmpty() || typed == SlipText("KATEGORI"))
        return true;
    // Stays set for the whole check: the dialog takes the focus from the edit, which would
    // otherwise start a second check, and ShowCategory has to keep its hands off the text.
    checkingCategory_ = true;
    // Clears the flag on each way out, also when the dialog or the data set throws; a flag left
    // set would stop all later checks from the edit and freeze its text.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{checkingCategory_};
    categoryDialog_->SetSearchText(typed);
    if (!categoryDialog_->Execute()) {
        ZylShowError(QStringLiteral("Ugyldig kategori"));
        // Back to the edit once the search window has handed the activation back.
        QTimer::singleShot(0, categoryEdit_, [edit = categoryEdit_] {
            // The edit is the timer's context object, so this does not run if the edit has been
            // destroyed meanwhile.
            edit->activateWindow();
            edit->setFocus();
        });
        return false;
    }
    // The chosen value is stored, not the typed one: "elv" may come back as "elvenamn".
    const QString chosen = categoryDialog_->GetFieldValue(QStringLiteral("KATEGORI")).toString();
    // A slip already being edited or inserted keeps its state and its other unsaved changes;
    // edit() is called only when neither holds.
    if (slip_->state() != platform::dsEdit && slip_->state() != platform::dsInsert)
        slip_->edit();
    slip_->fieldByName(QStringLiteral("KATEGORI"))->setValue(chosen);
    // Set by hand, since ShowCategory is held back while the flag is set.
    categoryEdit_->setText(chosen);
    return true;
}

void TZYLNamnEtymologiViewer::Idle(QObject*, bool&) { UpdateLockAction(); }

void TZYLNamnEtymologiViewer::UpdateLockAction() {
    const bool hasSlip = slip_->isActive() && !slip_->isEmpty();
    const bool locked = SlipText("LOGG#LAAST") == lockedFlag;
    const QString holder = SlipText("LOGG#BRUKER");
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Stays false if the services are missing or the user name cannot be read, and a locked slip
    // then leaves the button disabled.
    bool mine = false;
    if (locked && services) {
        try {
            // Case is ignored because ToggleLock stores the name in capitals: the logon name demo
            // has to match the holder DEMO.
            mine = holder.compare(services->GetLogonUsername(), Qt::CaseInsensitive) == 0;
        } catch (const std::exception&) {
            // A lost connection: the lock cannot be changed now anyway.
        }
    }
    // The row decides the checked state, not the click that toggled the action. setChecked emits
    // toggled but not triggered, so it does not call ToggleLock again.
    lockAction_->setChecked(locked);
    // A free slip can be locked, a locked one only released by its holder: for demo, a slip held
    // by KARI gives locked true and mine false, so the button is disabled.
    lockAction_->setEnabled(hasSlip && (!locked || mine));
    lockImage_ = locked ? LockedImage : UnlockedImage;
    lockAction_->setIcon(NamnEtymologiLockImage(lockImage_));
    if (locked)
        setTexts(lockAction_, QStringLiteral("Låst av %1").arg(holder),
                 QStringLiteral("Navneseddel er låst av %1").arg(holder));
    else
        setTexts(lockAction_, QStringLiteral("Lås"), QStringLiteral("Klikk for å låse navneseddel"));
}

void TZYLNamnEtymologiViewer::ToggleLock() {
    if (!slip_->isActive() || slip_->isEmpty())
        return;
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    // What the user saw decides; editing reads the row again, and a lock another user set
    // meanwhile makes the database refuse the post.
    const bool locking = SlipText("LOGG#LAAST") != lockedFlag;
    // Stands outside the try: if edit() itself throws, there is no begun change to cancel.
    slip_->edit();
    try {
        if (locking) {
            slip_->fieldByName(QStringLiteral("LOGG#LAAST"))->setValue(lockedFlag);
            slip_->fieldByName(QStringLiteral("LOGG#BRUKER"))->setValue(services->GetLogonUsername().toUpper());
        } else {
            // The user name is left as it is on release; UpdateLockAction shows it only while the
            // flag says locked.
            slip_->fieldByName(QStringLiteral("LOGG#LAAST"))->setValue(QStringLiteral("N"));
        }
        slip_->post();
    } catch (...) {
        // A refused lock leaves no half-written row behind.
        slip_->cancel();
        // The click has already toggled the checkable action, so it is set back from the row
        // before the exception goes on to the caller.
        UpdateLockAction();
        throw;
    }
    // After locking, the row is read again so that values the database sets on the write are seen.
    // Unlocking commits, which also saves the slip's other pending changes and renews the
    // document.
    if (locking)
        slip_->refreshRecord();
    else
        Commit();
    UpdateLockAction();
}

namespace zylnamnetymologi {

// Handed to InitializeOnce by InitializePackage.
void RegisterViewerClasses() { PackageInit().RegisterViewer(ZylViewerClass<TZYLNamnEtymologiViewer>()); }

} // namespace zylnamnetymologi
