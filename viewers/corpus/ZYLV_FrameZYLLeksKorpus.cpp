/*
 * Shows one saved excerpt: a data set reads its row by ID, and a second query turns that row's
 * TEXTID and REF into two HTML panes. A browser change assigns the connections and loads the row;
 * a change of level repeats only the detail query. A delete is posted without a commit, so Commit
 * has to find out afterwards whether the row really went before it empties the viewer and the
 * browser's list.
 */
#include "viewers/corpus/ZYLV_FrameZYLLeksKorpus.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/Zyl_Actions.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/common/ZYLV_LeksKorpusVelKorpusbelegg.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylTextViewActions.h"
#include "viewers/corpus/ZYLP_InitZYLLeksKorpus.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

TZYLLeksKorpus::TZYLLeksKorpus(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLLeksKorpus")),
      excerpt_(new platform::DataSet(this)),
      details_(new platform::Query(this)),
      recordActions_(new TZylRecordActions(this, excerpt_)),
      searchCorpus_(new QAction(QStringLiteral("Søk i korpus"), this)) {
    excerpt_->setObjectName(QStringLiteral("OracleDataSet"));
    excerpt_->setSql(QStringLiteral("SELECT id, textid, sgml_id, corpus, searchstr, ref, text, username, timestamp, ROWID\n"
                                    "FROM excerpta\n"
                                    "WHERE ID = :ID"));
    excerpt_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    // A delete waits for "Lagre".
    excerpt_->setCommitOnPost(false);
    // The server refuses an excerpt the dictionary cites; its reason shows, the excerpt stays.
    recordActions_->SetDeleteHandler([this] { ZylHandled([this] { excerpt_->deleteRecord(); }); });
    searchCorpus_->setObjectName(QStringLiteral("ActionSokIKorpus"));
    connect(searchCorpus_, &QAction::triggered, this, [this] { ZylHandled([this] { SearchCorpus(); }); });

    auto* layout = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    bars->addWidget(recordActions_->CreateToolBar(this));
    auto* levelBar = new QToolBar(this);
    levelBar->setObjectName(QStringLiteral("ToolBarNivaa"));
    levelBar->addWidget(new QLabel(QStringLiteral("Nivå:"), levelBar));
    level_ = new QSpinBox(levelBar);
    level_->setObjectName(QStringLiteral("SpinEditNivaa"));
    // A new viewer starts at 0; the number goes unchanged into :levels.
    level_->setRange(0, 5);
    levelBar->addWidget(level_);
    levelBar->addSeparator();
    levelBar->addAction(searchCorpus_);
    bars->addWidget(levelBar);
    bars->addStretch(1);
    layout->addLayout(bars);

    auto* views = new QSplitter(Qt::Horizontal, this);
    context_ = new QTextBrowser(views);
    context_->setObjectName(QStringLiteral("HTMLKontekst"));
    literature_ = new QTextBrowser(views);
    literature_->setObjectName(QStringLiteral("HTMLLitteratur"));
    // The context, at index 0, takes the extra width when the viewer grows.
    views->setStretchFactor(0, 1);
    layout->addWidget(views, 1);
    for (QTextBrowser* view : {context_, literature_})
        ZylServeCopyAndSelectAll(this, view);

    // Connected last, once both views exist, because ShowDetails writes to them. With no excerpt
    // open, a new level is merely kept for the next load.
    connect(level_, &QSpinBox::valueChanged, this, [this] { ZylHandled([this] { ShowDetails(); }); });
}

TZYLLeksKorpus::~TZYLLeksKorpus() { ReleaseActionHandlers(this); }

void TZYLLeksKorpus::SetActionTexts() { recordActions_->SetActionTexts(); }

// The connections have to be assigned before LoadObject, which opens excerpt_ and runs details_.
// Without services it stops after the texts and opens nothing.
void TZYLLeksKorpus::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    SetActionTexts();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    services->AssignConnectionToAll(this);
    LoadObject();
}

// Closes and blanks everything before it looks at the ID, so an empty ID leaves a closed data set
// and two empty views. Commit relies on that to clear the screen.
void TZYLLeksKorpus::LoadObject() {
    excerpt_->close();
    context_->clear();
    literature_->clear();
    if (CurrentObjectID().isEmpty())
        return;
    excerpt_->setVariable(QStringLiteral("ID"), ZylStrToInt(CurrentObjectID()));
    excerpt_->open();
    ShowDetails();
}

void TZYLLeksKorpus::Commit() {
    // Read before the base class commits: an open data set without rows, while an ID is still set,
    // is what a posted delete leaves. For ID 42 the row is gone but the ID is still "42", so this
    // is true; after a plain save the row is there and it is false.
    const bool deleting = excerpt_->isActive() && excerpt_->isEmpty() && !CurrentObjectID().isEmpty();
    TZylCommonBasicObjectViewer::Commit();
    if (!deleting)
        return;
    // Read again: a refused delete (ignored in the error box) still shows its excerpt.
    LoadObject();
    if (!excerpt_->isEmpty())
        return;
    // The ID is emptied first, so this second load takes the empty-ID path and closes the data
    // set. The list row goes last, and only if the browser offers the remove interface.
    SetCurrentObjectID(QString());
    LoadObject();
    if (const auto remover = zyl::queryInterface<IZYLObjectViewerBrowser_WithRemoveMethod>(GetBrowser())) {
        try {
            remover->RemoveCurrentObject();
        } catch (const std::exception&) {
            // A list without the row has nothing to remove.
        }
    }
}

// The empty ID means that no object was made, so "Ny" leaves the viewer without one.
QString TZYLLeksKorpus::GetNewObjectId() {
    ZylShowMessage(QStringLiteral("Metoden er ikke implementert"));
    return {};
}

// Lower case comes before the quoting because PostgreSQL takes a quoted name literally, while
// unquoted names are stored in lower case: ZYL_LEKS_KORPUS has to become zyl_leks_korpus to be
// found.
QString TZYLLeksKorpus::QuotedSchema() const {
    // The schema is a name, never SQL text.
    return details_->session()->quoteIdentifier(Table()->Schema().toLower());
}

void TZYLLeksKorpus::ShowDetails() {
    if (!excerpt_->isActive() || excerpt_->isEmpty())
        return;
    // Plain selects with bound values, as the corpus window asks them.
    details_->deleteVariables();
    // The schema is part of the text because a bound variable can stand for a value but not for a
    // name.
    details_->setSql(QStringLiteral("select %1.corpus_getcontextfromtextid(:textid, :levels)").arg(QuotedSchema()));
    details_->declareVariable(QStringLiteral("textid"), platform::otInteger);
    details_->declareVariable(QStringLiteral("levels"), platform::otInteger);
    details_->setVariable(QStringLiteral("textid"), excerpt_->fieldByName(QStringLiteral("TEXTID"))->value());
    details_->setVariable(QStringLiteral("levels"), level_->value());
    details_->execute();
    context_->setHtml(details_->fieldAsString(0));

    // The same query object serves both calls, so :textid and :levels are dropped before the text
    // that knows only :refid.
    details_->deleteVariables();
    details_->setSql(QStringLiteral("select bibliografi.litt_html_from_ref(:refid)"));
    details_->declareVariable(QStringLiteral("refid"), platform::otString);
    details_->setVariable(QStringLiteral("refid"), excerpt_->fieldByName(QStringLiteral("REF"))->value());
    details_->execute();
    literature_->setHtml(details_->fieldAsString(0));
}

// Unlike BrowserChanged, which returns quietly without services, this needs them and asserts.
void TZYLLeksKorpus::SearchCorpus() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    OpenCorpusWindow(services, GetZylApplication()->GetMetaData());
}

// InitializePackage calls this inside InitializeOnce, which keeps the class from being added at
// each call.
void RegisterExcerptViewer() { zyllekskorpus::PackageInit().RegisterViewer(ZylViewerClass<TZYLLeksKorpus>()); }
