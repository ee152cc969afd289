/*
 * Fetches the document of a report run and shows it in a widget suited to its type. Load queries
 * the database and hands the result to Take, which a caller holding the bytes may also use
 * directly. Take clears the tab, stores the document and calls the Display of the subclass. The
 * base class keeps the bytes and the mark of which run is loaded, while subclasses own the widgets
 * and extend Clear to empty them. The PDF tab also manages a temporary file and listens for the
 * end of window moves.
 */
#include "viewers/reports/ZYLV_RapportTabsheet.h"

#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/HtmlFormView.h"
#include "platform/PdfView.h"
#include "platform/Query.h"
#include "schema/ZYL_SQLText.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"

#include <QFile>
#include <QFrame>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QVBoxLayout* tabsheetLayout(QWidget* tab) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A vanished file counts as deleted.
bool removeTabsheetFile(const QString& fileName) { return QFile::remove(fileName) || !QFile::exists(fileName); }

} // namespace

TZYLRapportTabsheet::TZYLRapportTabsheet(QWidget* parent, const QString& caption, const QStringList& mimeTypes)
    : QWidget(parent), caption_(caption), mimeTypes_(mimeTypes), query_(new platform::Query) {
    setObjectName(QStringLiteral("TabSheet") + caption);
}

// The query is no QObject child of the tab, so it is deleted by hand.
TZYLRapportTabsheet::~TZYLRapportTabsheet() { delete query_; }

void TZYLRapportTabsheet::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    if (services)
        services->AssignConnectionTo(query_);
}

void TZYLRapportTabsheet::Clear() {
    bytes_.clear();
    mimeType_.clear();
    // runId_ keeps its old value, so this flag alone makes the next Load of the same run read
    // again.
    loaded_ = false;
}

bool TZYLRapportTabsheet::Load(qint64 runId) {
    if (loaded_ && runId == runId_)
        return false;
    // The MIME types are put into the text because their number varies by tab; the run id is
    // bound. An empty type list would give "in ()", which is not valid SQL, so a tab that loads
    // needs at least one type.
    query_->setSql(QStringLiteral("select dokument, mimetype from v_zylrpt_dokument where rapport_gen_id = :rapport_gen_id "
                                  "and mimetype in (%1) order by lopenummer")
                       .arg(MimeTypeList()));
    query_->declareVariable(QStringLiteral("rapport_gen_id"), platform::otInteger);
    query_->setVariable(QStringLiteral("rapport_gen_id"), runId);
    query_->execute();
    QByteArray bytes;
    QString mimeType;
    for (; !query_->eof(); query_->next()) {
        // Rows without a document are passed over, so they do not displace an earlier one: A,
        // null, B, null ends with B.
        if (query_->fieldIsNull(0))
            continue;
        bytes = query_->field(0).toByteArray();
        mimeType = query_->fieldAsString(1);
    }
    query_->close();
    // The tab changes only here, after the rows are read. A run without documents is taken too,
    // with empty bytes, and is therefore not queried again.
    return Take(runId, bytes, mimeType);
}

bool TZYLRapportTabsheet::Take(qint64 runId, const QByteArray& bytes, const QString& mimeType) {
    if (loaded_ && runId == runId_)
        return false;
    // Virtual, so the subclass empties its display as well. It must come before the assignments,
    // since it resets the bytes and the loaded mark.
    Clear();
    bytes_ = bytes;
    mimeType_ = mimeType;
    runId_ = runId;
    loaded_ = true;
    Display();
    return true;
}

QString TZYLRapportTabsheet::MimeTypeList() const {
    QStringList quoted;
    for (const QString& type : mimeTypes_)
        quoted << ZylQuotedSQLText(type);
    return quoted.join(QStringLiteral(", "));
}

TZYLRapportTabsheetMemo::TZYLRapportTabsheetMemo(QWidget* parent, const QString& caption, const QStringList& mimeTypes)
    : TZYLRapportTabsheet(parent, caption, mimeTypes), memo_(new QPlainTextEdit(this)) {
    memo_->setObjectName(QStringLiteral("Memo") + caption);
    memo_->setReadOnly(true);
    // Unwrapped lines keep the document's own line layout; long ones are reached by scrolling
    // sideways.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tabsheetLayout(this)->addWidget(memo_);
}

void TZYLRapportTabsheetMemo::Clear() {
    TZYLRapportTabsheet::Clear();
    memo_->clear();
}

void TZYLRapportTabsheetMemo::Display() { memo_->setPlainText(AsText()); }

TZYLRapportTabsheetText::TZYLRapportTabsheetText(QWidget* parent)
    : TZYLRapportTabsheetMemo(parent, QStringLiteral("Tekst"), {QStringLiteral("text/plain")}) {}

TZYLRapportTabsheetXML::TZYLRapportTabsheetXML(QWidget* parent)
    : TZYLRapportTabsheetMemo(parent, QStringLiteral("XML"), {QStringLiteral("text/xml"), QStringLiteral("application/xml")}) {}

TZYLRapportTabsheetHTML::TZYLRapportTabsheetHTML(QWidget* parent)
    : TZYLRapportTabsheet(parent, QStringLiteral("HTML"), {QStringLiteral("text/html")}) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelHTML"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    view_ = new platform::HtmlFormView(panel);
    view_->setObjectName(QStringLiteral("HtmlViewHTML"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: white"));
    tabsheetLayout(panel)->addWidget(view_);
    tabsheetLayout(this)->addWidget(panel);
}

void TZYLRapportTabsheetHTML::Clear() {
    TZYLRapportTabsheet::Clear();
    view_->clear();
}

// The view gets the raw bytes, not the UTF-8 decoding that AsText gives the memo tabs.
void TZYLRapportTabsheetHTML::Display() { view_->setHtml(bytes_); }

TZYLRapportTabsheetPDF::TZYLRapportTabsheetPDF(QWidget* parent)
    : TZYLRapportTabsheet(parent, QStringLiteral("PDF"), {QStringLiteral("application/pdf")}) {
    // The layout is made now and stays empty until Display creates the view and adds it through
    // layout().
    tabsheetLayout(this);
    if (const zyl::Ref<IZylApplication> application = ZylViewerApplication()) {
        application->GetApplicationEvents()->AddExitSizeMoveHandler(
            TZylNotifyHandler(this, &TZYLRapportTabsheetPDF::ExitSizeMove));
        // Remembers that the handler was added, since there may be no application at construction.
        sizeMoveHandled_ = true;
    }
}

TZYLRapportTabsheetPDF::~TZYLRapportTabsheetPDF() {
    // The handler refers to this tab, so it must not outlive it. The application is asked for
    // again because it may be gone by now.
    if (sizeMoveHandled_)
        if (const zyl::Ref<IZylApplication> application = ZylViewerApplication())
            application->GetApplicationEvents()->RemoveExitSizeMoveHandler(
                TZylNotifyHandler(this, &TZYLRapportTabsheetPDF::ExitSizeMove));
    if (fileName_.isEmpty())
        return;
    if (view_)
        view_->load(QString());
    // Unlike Clear, the destructor ignores a failed deletion. The view lets go of the file first,
    // here as there.
    removeTabsheetFile(fileName_);
}

void TZYLRapportTabsheetPDF::Clear() {
    TZYLRapportTabsheet::Clear();
    if (fileName_.isEmpty())
        return;
    if (view_)
        view_->load(QString());
    // Forgotten first, so a file that cannot be deleted is reported once.
    const QString fileName = std::exchange(fileName_, QString());
    if (!removeTabsheetFile(fileName))
        ZylInternalError(QStringLiteral("Kan ikkje slette midlertidig PDF-fil"), QStringLiteral("TZYLRapportTabsheet.Clear"));
}

void TZYLRapportTabsheetPDF::Display() {
    // Created with the first document, then reused for later ones.
    if (!view_) {
        view_ = new platform::PdfView(this);
        view_->setObjectName(QStringLiteral("PdfView"));
        layout()->addWidget(view_);
    }
    const QString fileName = ZylGetTempFileName();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size()) {
        // fileName_ is not set yet, so Clear would not find this partly written file; it is
        // removed here.
        file.remove();
        ZylInternalError(QStringLiteral("Kan ikkje skrive midlertidig PDF-fil"), QStringLiteral("TZYLRapportTabsheetPDF.Load"));
    }
    // Closing flushes the buffered bytes, so the view reads a complete file.
    file.close();
    // Set before the view loads, so the file of a refused document is still deleted by Clear or
    // the destructor.
    fileName_ = fileName;
    // A document the reader refuses would otherwise leave an empty page without a word.
    if (!view_->load(fileName_))
        throw platform::Exception(QStringLiteral("Kan ikkje vise PDF-dokumentet: lesaren opnar det ikkje"));
}

void TZYLRapportTabsheetPDF::ExitSizeMove(QObject* sender) {
    const auto* form = qobject_cast<QWidget*>(sender);
    // A sender that is no widget counts only through the maximised case. Before the first document
    // there is no view and nothing to render.
    if (view_ && ((form && form->isAncestorOf(this)) || FormMaximised()))
        view_->refresh();
}

// The tab's form is the workspace window holding it, or else its top-level window.
bool TZYLRapportTabsheetPDF::FormMaximised() const {
    // The nearest match decides. A QMdiSubWindow is no window to Qt, so isWindow() alone would
    // walk past it and report the state of the main window instead.
    for (const QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(widget) || widget->isWindow())
            return widget->isMaximized();
    return false;
}
