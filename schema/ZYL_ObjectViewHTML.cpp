/*
 * Shows a database object as an HTML page that a database package writes, and answers the
 * browser's requests for linked pages and pictures. A navigation runs synchronously from navigate
 * through the browser's loadResource to answer, which hands it to DocumentRequest or ImageRequest
 * and catches what they throw. A document takes two steps: one call makes the package build its
 * text, then packageDocument fetches that text piece by piece, so both steps need the same
 * session. Documents and database pictures share one query object, so each request first closes it
 * and drops the previous variables. Fonts, colours and printing work on the browser's own document
 * and palette.
 */
#include "schema/ZYL_ObjectViewHTML.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylSettings.h"
#include "platform/FieldType.h"
#include "platform/HttpGet.h"
#include "platform/Query.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_ObjectViewHTMLRequest.h"
#include "schema/Zyl_Actions.h"

#include <QFontDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kStars = QStringLiteral("***********************");
// The SQL text in runDocumentCall spells out the same package name; the two must change together,
// or the text would be fetched from a package that did not build it.
const QString kPackage = QStringLiteral("zyl_objectpresentation");

// Norwegian for "cannot handle script, protocol". When the browser made the request, answer
// catches this and decides who gets to see it.
[[noreturn]] void cannotHandle(const TZylHTMLRequest& request) {
    throw platform::Exception(
        QStringLiteral("Kan ikke håndtere skript [%1], protokoll [%2]").arg(request.script, request.protocol));
}

// Drops the alpha byte: an opaque 0xFF336699 becomes 0x336699. With alpha kept, the int would be
// negative for opaque colours.
int rgbOf(const QColor& colour) { return int(colour.rgb() & 0xFFFFFF); }

} // namespace

// ---- source window ----

TZylObjectViewHTMLSource::TZylObjectViewHTMLSource(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), memo_(new QPlainTextEdit(this)) {
    // Qt::Tool makes this a floating window of its own, although the parent still owns and deletes
    // it.
    setObjectName(QStringLiteral("ObjectViewHTMLSource"));
    resize(300, 400);
    auto* top = new QWidget(this);
    // The strip has no layout of its own, so its height is fixed here and the button is placed by
    // hand.
    top->setFixedHeight(26);
    auto* clearButton = new QPushButton(QStringLiteral("&Tøm"), top);
    clearButton->setGeometry(0, 0, 50, 22);
    connect(clearButton, &QPushButton::clicked, this, &TZylObjectViewHTMLSource::clear);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(memo_);
}

// Appended as plain text, so the tags stay readable instead of being rendered. Documents pile up
// until clear.
void TZylObjectViewHTMLSource::appendDocument(const QString& html) {
    memo_->appendPlainText(kStars + u'\n' + html + u'\n' + kStars);
}

QString TZylObjectViewHTMLSource::text() const { return memo_->toPlainText(); }
void TZylObjectViewHTMLSource::clear() { memo_->clear(); }

// ---- browser ----

TZylObjectViewHTMLBrowser::TZylObjectViewHTMLBrowser(TZylObjectViewHTML* view) : QTextBrowser(view), view_(view) {
    // Otherwise QTextBrowser would load a clicked link itself, bypassing navigate and its handling
    // of errors.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, view, [view](const QUrl& url) {
        // A click on a link with another scheme, such as http, does nothing.
        if (url.scheme() == QLatin1String("internal"))
            view->navigate(url, false);
    });
}

// Pages and pictures come from the panel; other resources, such as style sheets, keep Qt's own
// lookup.
QVariant TZylObjectViewHTMLBrowser::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::HtmlResource || type == QTextDocument::ImageResource)
        return view_->answer(type, name);
    return QTextBrowser::loadResource(type, name);
}

// ---- the panel ----

const char* const TZylObjectViewHTML::clientWord = "QTEXTBROWSER";

TZylObjectViewHTML::TZylObjectViewHTML(QWidget* parent)
    : QFrame(parent), browser_(new TZylObjectViewHTMLBrowser(this)), source_(new TZylObjectViewHTMLSource(this)),
      query_(new platform::Query(this)), registryKey_(QStringLiteral("\\Software\\ZYL\\Viewers\\ZylViewHTML")) {
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    source_->hide();
    // Both calls need the browser: the menu connects to its signals, and the settings change its
    // font and palette. The settings are read from the default key, because SetRegistryKey can
    // only be called later and does not load anything.
    createPopupMenu();
    LoadFontSettings();
}

TZylObjectViewHTML::~TZylObjectViewHTML() = default;

// The actions are children of the menu and the menu is a child of the panel, so Qt deletes them
// all along with it.
void TZylObjectViewHTML::createPopupMenu() {
    popup_ = new QMenu(this);
    auto* copy = new TZylActionCopy(popup_);
    copy->setText(QStringLiteral("&Kopier"));
    auto* selectAll = new TZylActionSelectAll(popup_);
    selectAll->setText(QStringLiteral("Velg &alt"));
    popup_->addAction(copy);
    popup_->addAction(selectAll);
    // Their state follows the focus; a selection made under a steady focus tells them too.
    connect(browser_, &QTextEdit::selectionChanged, copy, &platform::TargetAction::updateForFocus);
    connect(browser_, &QTextEdit::textChanged, selectAll, &platform::TargetAction::updateForFocus);
    popup_->addSeparator();
    popup_->addAction(QStringLiteral("V&elg skrifttype ..."), this, &TZylObjectViewHTML::SelectFont);
    popup_->addAction(QStringLiteral("&Skriv ut..."), this, &TZylObjectViewHTML::Print);
    popup_->addSeparator();
    // The item only opens the source window; the user closes it by its own frame.
    viewSourceItem_ = popup_->addAction(QStringLiteral("&Vis kildekode"), this, [this] { SetViewSource(true); });
    // This policy replaces the browser's built-in menu by a signal. With viewPopupMenu_ off, a
    // right click therefore shows no menu at all.
    browser_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(browser_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (viewPopupMenu_)
            popup_->popup(browser_->mapToGlobal(at));
    });
}

// Null services detach the query from its session.
void TZylObjectViewHTML::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    if (services_)
        services_->AssignConnectionTo(query_);
    else
        query_->setSession(nullptr);
}

void TZylObjectViewHTML::SetMetaData(TZYL_MetaController* metaController) { metaController_ = metaController; }

// The new key triggers the load, so the table id has to be set before it. The key is stored before
// loading: after a failed load, setting the same key again does nothing, while ShowCurrentObject
// tries again.
void TZylObjectViewHTML::SetPrimaryKey(const QString& key) {
    if (key == primaryKey_)
        return;
    primaryKey_ = key;
    ShowCurrentObject();
}

// An empty key leaves the browser as it is. The key is percent-encoded so that its own separators
// do not split the query: for table 12 and key A&B the address ends in tabid=12&primarykey=A%26B.
// The encoded key goes in with the last arg call, because a later one could take its %26 for a
// place marker.
void TZylObjectViewHTML::ShowCurrentObject() {
    if (primaryKey_.isEmpty())
        return;
    navigate(QUrl(QStringLiteral("internal://database/objectviewer.cgi?tabid=%1&primarykey=%2")
                      .arg(tableId_)
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(primaryKey_))),
                  QUrl::StrictMode),
             true);
}

// A caller's navigation gets its document error back; a followed link's error is shown.
void TZylObjectViewHTML::navigate(const QUrl& url, bool raise) {
    // Set for followed links too: while it is true, answer parks a document error in pendingError_
    // instead of showing it. Loading happens inside reload or setSource, so the outcome is known
    // when they return.
    callerWaits_ = true;
    pendingError_ = nullptr;
    // The browser loads an address it already shows only when told to reload.
    if (url == browser_->source())
        browser_->reload();
    else
        browser_->setSource(url, QTextDocument::HtmlResource);
    callerWaits_ = false;
    // Emptied before anything is rethrown, so the error cannot turn up again in a later
    // navigation.
    const std::exception_ptr error = std::exchange(pendingError_, nullptr);
    if (!error)
        return;
    if (raise)
        std::rethrow_exception(error);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        showLater(QString::fromUtf8(e.what()));
    }
}

// The zero timer waits for the event loop, so the message does not open while the browser is still
// loading. With the panel as context, the message is dropped if the panel is destroyed first.
void TZylObjectViewHTML::showLater(const QString& message) {
    QTimer::singleShot(0, this, [message] { ZylShowError(message); });
}

QVariant TZylObjectViewHTML::answer(int type, const QUrl& name) {
    // Kept fully encoded, since the request parser must split at the separators before it decodes.
    const QString url = name.toString(QUrl::FullyEncoded);
    try {
        return type == QTextDocument::HtmlResource ? DocumentRequest(url) : ImageRequest(url);
    } catch (const std::exception& e) {
        if (type == QTextDocument::HtmlResource) {
            // Only the first document error of a navigation is kept. Outside navigate nobody waits
            // for it, so it is queued for the user.
            if (callerWaits_ && !pendingError_)
                pendingError_ = std::current_exception();
            else if (!callerWaits_)
                showLater(QString::fromUtf8(e.what()));
            return QVariant();
        }
        // The browser may ask for the same picture again, for instance after a reload. The set is
        // not emptied, so an address is reported once in the panel's lifetime.
        if (!failedImages_.contains(url)) {
            failedImages_.insert(url);
            showLater(QString::fromUtf8(e.what()));
        }
        return QByteArray();
    }
}

// Runs the call that builds the document, then collects its text. The package is handed back
// through the reference, and a script other than the two served here raises.
QString TZylObjectViewHTML::runDocumentCall(const TZylHTMLRequest& request, QString& package) {
    query_->close();
    query_->deleteVariables();
    if (request.script == QLatin1String("objectviewer.cgi")) {
        bool ok = false;
        int id = request.parameter(QStringLiteral("tabid")).toInt(&ok);
        // toInt gives 0 for text that is no number; -1 makes the message tell that case from a
        // real id 0.
        if (!ok)
            id = -1;
        TZylMetaData_Table* table =
            metaController_ && metaController_->MetaData() ? metaController_->MetaData()->FindTableByID(id) : nullptr;
        if (!table)
            ZylInternalError(QStringLiteral("Fant ikke tabell med id: %1").arg(id),
                             QStringLiteral("TZylObjectViewHTML.DocumentRequest"));
        package = kPackage;
        query_->setSql(QStringLiteral("select zyl_objectpresentation.ashtml(:tabell, :noekkel, :klient, :skjema)"));
        for (const char* name : {"tabell", "noekkel", "klient", "skjema"})
            query_->declareVariable(QLatin1String(name), platform::otString);
        // Name, key and schema are bound as variables, so a quote in a key cannot change the
        // statement.
        query_->setVariable(QStringLiteral("tabell"), table->Name());
        query_->setVariable(QStringLiteral("noekkel"), request.parameter(QStringLiteral("primarykey")));
        query_->setVariable(QStringLiteral("klient"), QLatin1String(clientWord));
        query_->setVariable(QStringLiteral("skjema"), table->Schema());
    } else if (request.script == QLatin1String("display.cgi")) {
        // The link carries a call as text. It is taken apart into names and literals, and only
        // those are used to build the statement.
        const std::optional<TZylHTMLCall> call = ZylParseDisplayCall(request.parameter(QStringLiteral("schema")),
                                                                     request.parameter(QStringLiteral("exec")));
        if (!call)
            cannotHandle(request);
        package = call->package;
        // Each argument becomes a string variable, numbers included: two arguments give the list
        // ":p1, :p2", and none gives empty parentheses.
        QStringList names;
        for (int i = 0; i < call->arguments.size(); ++i) {
            const QString name = QStringLiteral("p%1").arg(i + 1);
            names << u':' + name;
            query_->declareVariable(name, platform::otString);
            query_->setVariable(name, call->arguments.at(i));
        }
        // Names cannot be bound, so they are put into the text; the parser has limited both to
        // letters, digits and underscores.
        query_->setSql(QStringLiteral("select %1.%2(%3)").arg(package, call->routine, names.join(QStringLiteral(", "))));
    } else {
        cannotHandle(request);
    }
    // Executed for its effect in the package; the result row is not read.
    query_->execute();
    query_->close();
    return packageDocument(package);
}

// Asks firstbuffer once and then nextbuffer until a piece is empty. The pieces "<p>Hi", "</p>" and
// "" give "<p>Hi</p>"; an empty first piece gives an empty document without calling nextbuffer.
QString TZylObjectViewHTML::packageDocument(const QString& package) {
    // The statements below take no parameters, so the variables of the building call must go.
    query_->deleteVariables();
    QString document;
    for (const char* routine : {"firstbuffer", "nextbuffer"}) {
        query_->setSql(QStringLiteral("select %1.%2()").arg(package, QLatin1String(routine)));
        for (;;) {
            query_->execute();
            // No row counts as an empty piece and ends the document.
            const QString piece = query_->eof() ? QString() : query_->fieldAsString(0);
            query_->close();
            if (piece.isEmpty())
                return document;
            document += piece;
            // Leaves only the inner loop, to go on with nextbuffer.
            if (qstrcmp(routine, "firstbuffer") == 0)
                break;
        }
    }
    return document;
}

QVariant TZylObjectViewHTML::DocumentRequest(const QString& url) {
    const TZylHTMLRequest request = ZylParseHTMLRequest(url);
    if (request.protocol != QLatin1String("internal"))
        return QVariant();
    QString package;
    const QString document = runDocumentCall(request, package);
    // A hidden source window collects nothing, so once opened it shows only documents loaded from
    // then on.
    if (source_->isVisible())
        source_->appendDocument(document);
    return document;
}

// Database pictures come as the bytes of one query and http pictures from the network; another
// protocol gives a null QVariant.
QVariant TZylObjectViewHTML::ImageRequest(const QString& url) {
    const TZylHTMLRequest request = ZylParseHTMLRequest(url);
    if (request.protocol == QLatin1String("internal")) {
        if (request.script != QLatin1String("images.cgi"))
            cannotHandle(request);
        // The query is free to reuse here: a document's whole text has been read before the
        // browser can find pictures in it.
        query_->close();
        query_->deleteVariables();
        query_->setSql(QStringLiteral(
            "select zyl_lobconvert.retrievelob(:sql, :datatype, :mimein, :mimeout, :w, :h)"));
        // All six variables are bound on every call. The second value stands in when the address
        // leaves the parameter out or empty, so a request without mimeout asks for image/jpeg.
        const QPair<const char*, const char*> parameters[] = {{"sql", ""},     {"datatype", ""}, {"mimein", ""},
                                                              {"mimeout", "image/jpeg"}, {"w", "0"}, {"h", "0"}};
        for (const auto& [name, defaultValue] : parameters) {
            query_->declareVariable(QLatin1String(name), platform::otString);
            query_->setVariable(QLatin1String(name),
                                request.parameter(QLatin1String(name), QLatin1String(defaultValue)));
        }
        query_->execute();
        // Read before close, which ends access to the row; no row gives empty bytes.
        const QByteArray bytes = query_->eof() ? QByteArray() : query_->field(0).toByteArray();
        query_->close();
        return bytes;
    }
    if (request.protocol.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        try {
            return platform::httpGet(QUrl(url));
        } catch (const platform::Exception& e) {
            // Adds the address to the message, since the user sees it detached from the picture it
            // concerns.
            throw platform::Exception(QStringLiteral("Problemer med å hente ressursen: ") + url
                                      + QStringLiteral(" via HTTP\r\n\r\n") + e.message());
        }
    }
    return QVariant();
}

// ---- printing ----

int TZylObjectViewHTML::PageCount(QPrinter& printer) const {
    // Counts on a clone, because setting the paint device and page size on the shown document
    // would lay it out anew on screen. The page size is in device pixels to match the printer's
    // resolution.
    std::unique_ptr<QTextDocument> copy(browser_->document()->clone());
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    return copy->pageCount();
}

void TZylObjectViewHTML::Print() {
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintSelection);
    // Counted before the dialog opens, so that three pages give a range limited to 1 to 3 and
    // preset to all of them.
    const int pages = PageCount(printer);
    dialog.setMinMax(1, pages);
    dialog.setFromTo(1, pages);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void TZylObjectViewHTML::PrintTo(QPrinter& printer) {
    if (printer.printRange() == QPrinter::Selection)
        throw platform::Exception(QStringLiteral("Kan ikke skrive deler av dokumentet"));
    // In Qt, 0 to 0 means the whole document. Print presets 1 to the counted pages, and that range
    // would cut off the end if the chosen printer needs more pages.
    if (printer.printRange() == QPrinter::AllPages)
        printer.setFromTo(0, 0);
    browser_->document()->print(&printer);
}

// ---- fonts and colours ----

QString TZylObjectViewHTML::DefFontName() const { return browser_->document()->defaultFont().family(); }
// Qt gives -1 for a font sized in pixels; LoadFontSettings ignores such a stored size.
int TZylObjectViewHTML::DefFontSize() const { return browser_->document()->defaultFont().pointSize(); }
int TZylObjectViewHTML::DefFontColor() const { return rgbOf(browser_->palette().color(QPalette::Text)); }
int TZylObjectViewHTML::DefBackground() const { return rgbOf(browser_->palette().color(QPalette::Base)); }

// Changes a copy of the palette, so the text colour stays. The background is not among the saved
// settings.
void TZylObjectViewHTML::SetDefBackground(int rgb) {
    QPalette colours = browser_->palette();
    colours.setColor(QPalette::Base, QColor::fromRgb(QRgb(rgb)));
    browser_->setPalette(colours);
}

void TZylObjectViewHTML::SelectFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, browser_->document()->defaultFont(), this, QString(),
                                            QFontDialog::DontUseNativeDialog);
    // Cancelling changes nothing. The dialog chooses only a font, so the current text colour is
    // passed on unchanged.
    if (ok)
        ApplyFont(font, browser_->palette().color(QPalette::Text));
}

void TZylObjectViewHTML::ApplyFont(const QFont& font, const QColor& colour) {
    browser_->document()->setDefaultFont(font);
    QPalette colours = browser_->palette();
    colours.setColor(QPalette::Text, colour);
    browser_->setPalette(colours);
    // Reloads the object under the new font. An error of that load goes to the caller, so the
    // settings are written only after a load that raised nothing.
    ShowCurrentObject();
    SaveFontSettings();
}

// Stores what the browser now uses. An empty registry key turns both saving and loading off.
void TZylObjectViewHTML::SaveFontSettings() {
    if (registryKey_.isEmpty())
        return;
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(registryKey_);
    settings->setValue(QStringLiteral("DefFontName"), DefFontName());
    settings->setValue(QStringLiteral("DefFontColor"), DefFontColor());
    settings->setValue(QStringLiteral("DefFontSize"), DefFontSize());
}

void TZylObjectViewHTML::LoadFontSettings() {
    if (registryKey_.isEmpty())
        return;
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(registryKey_);
    // The font name tells whether settings were saved; without it, size and colour are not read
    // either.
    if (!settings->contains(QStringLiteral("DefFontName")))
        return;
    QFont font = browser_->document()->defaultFont();
    font.setFamily(settings->value(QStringLiteral("DefFontName")).toString());
    // A missing size keeps the current one, and zero or less is skipped because Qt accepts only
    // positive point sizes.
    const int size = settings->value(QStringLiteral("DefFontSize"), font.pointSize()).toInt();
    if (size > 0)
        font.setPointSize(size);
    browser_->document()->setDefaultFont(font);
    QPalette colours = browser_->palette();
    colours.setColor(QPalette::Text,
                     QColor::fromRgb(QRgb(settings->value(QStringLiteral("DefFontColor"), DefFontColor()).toInt())));
    browser_->setPalette(colours);
}

// ---- windows and menus ----

bool TZylObjectViewHTML::ViewSource() const { return source_->isVisible(); }
// Closing the window by its frame also makes ViewSource false, as no separate flag is kept.
void TZylObjectViewHTML::SetViewSource(bool on) { source_->setVisible(on); }
// This is the action's own flag, so it holds while the menu is closed.
bool TZylObjectViewHTML::ViewSourceOnPopup() const { return viewSourceItem_->isVisible(); }
void TZylObjectViewHTML::SetViewSourceOnPopup(bool on) { viewSourceItem_->setVisible(on); }
