/*
 * Turns a list of article ids into a PDF on screen, in steps that hand over through the event
 * loop: GenerateXML fetches the XML on a query thread, XmlFinished queues TransformToPDF, that
 * renders on the server or with a local program, and ShowPdf loads the resulting file. The handler
 * at the end starts a run by calling Prepare and then StartGeneration on its one window, and only
 * while that window is idle. The steps share xml_, pdfFile_ and error_, and IsBusy keeps a second
 * run from starting over them. A new style sheet reuses xml_ and repeats only the rendering.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftGenerer.h"

#include "foundation/L1Utils.h"
#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDOABackgroundThreadListener.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DatabaseError.h"
#include "platform/PdfView.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjects.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexConsoleRunner.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexStilarkMappe.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftInnstillingar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftKommandolinje.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kBusy = QStringLiteral("Ei anna generering er i gong. Vent, eller avbryt genereringa.");

// The button takes its text, tooltip, enabled and checked state from the action, so UpdateActions
// needs to touch only the action.
QToolButton* toolButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    return button;
}

// A box with OK and Cancel; either answer only closes it.
void showError(const QString& caption, const QString& message) {
    // The message goes in as an argument, not as the format string, since database error texts may
    // hold percent signs.
    ZylMessageDlgEx(caption, ZylMessageType::Error, QStringLiteral("%s"), {message}, {ZylButtonOK(), ZylButtonCancel()},
                    0, 1, QString());
}

} // namespace

// ------------------------------------------------------------------ the window

TZYLLeksBrimlexPrintGenerator::TZYLLeksBrimlexPrintGenerator(QWidget* parent)
    : QWidget(parent, Qt::Window),
      listener_(new TZylDOADBBackgroundThreadListener(this)),
      xmlQuery_(new platform::Query(this)),
      pdfQuery_(new platform::Query(this)) {
    setWindowTitle(QStringLiteral("Generer utskrift"));
    // Everything below uses the widgets: the listener callbacks write to them and the stored
    // settings are put into them, so they must exist first.
    CreateControls();
    listener_->OnPercent = [this](TZylDOADBBackgroundThreadListener* l) { ProgressBar->setValue(int(l->LastPercent())); };
    listener_->OnStatus = [this](TZylDOADBBackgroundThreadListener* l) { LabelStatus->setText(l->LastStatus()); };
    listener_->OnMessageLine = [this](TZylDOADBBackgroundThreadListener* l) { LogLine(l->LastMessageLine()); };
    connect(xmlQuery_, &platform::Query::threadFinished, this, &TZYLLeksBrimlexPrintGenerator::XmlFinished);
    connect(xmlQuery_, &platform::Query::threadError, this,
            [this](const platform::DatabaseError& e) { ThreadError(e, QStringLiteral("Feil i henting av data")); });
    connect(pdfQuery_, &platform::Query::threadFinished, this, &TZYLLeksBrimlexPrintGenerator::PdfFinished);
    connect(pdfQuery_, &platform::Query::threadError, this,
            [this](const platform::DatabaseError& e) { ThreadError(e, QStringLiteral("Feil ved transformering av data")); });

    const zylleksbrimlex::TZYLLeksBrimlexFORendering settings = zylleksbrimlex::TZYLLeksBrimlexFORendering::Read();
    CheckBoxLocal->setChecked(settings.active);
    EditProgram->setText(settings.application);
    MemoCommandLine->setPlainText(settings.commandLine);
    // Nothing runs yet, so this leaves Cancel disabled and the style-sheet box enabled.
    UpdateActions();
}

// The settings are read from the widgets, which are still alive here: QWidget deletes its children
// only after this body has run.
TZYLLeksBrimlexPrintGenerator::~TZYLLeksBrimlexPrintGenerator() {
    zylleksbrimlex::TZYLLeksBrimlexFORendering settings;
    settings.active = CheckBoxLocal->isChecked();
    settings.application = EditProgram->text();
    settings.commandLine = MemoCommandLine->toPlainText();
    settings.Write();
    // The queries stop (and wait for their threads) before the clone goes.
    delete std::exchange(xmlQuery_, nullptr);
    // The member is null before the delete begins, so an IsBusy call made while the query is going
    // away sees null instead of a half-destroyed object.
    delete std::exchange(pdfQuery_, nullptr);
    // The listener stops before its pipe is closed. RemovePipe still needs session_, which lives
    // as long as services_, and that member is released after this body.
    listener_->SetActive(false);
    RemovePipe();
    try {
        ClosePDF();
    } catch (const std::exception&) {
        // Reported already when it first failed; a destructor raises nothing.
    }
}

void TZYLLeksBrimlexPrintGenerator::CreateControls() {
    ActionCancel = new QAction(QStringLiteral("Avbryt"), this);
    ActionCancel->setToolTip(QStringLiteral("Avbryt"));
    // This only asks the running query to break. The controls change back in XmlFinished,
    // PdfFinished or ThreadError, once the query reports.
    connect(ActionCancel, &QAction::triggered, this, [this] {
        if (xmlQuery_->threadRunning())
            xmlQuery_->breakThread();
        if (pdfQuery_->threadRunning())
            pdfQuery_->breakThread();
    });
    ActionSettings = new QAction(QStringLiteral("Innstillingar"), this);
    ActionSettings->setToolTip(QStringLiteral("Innstillingar"));
    ActionSettings->setCheckable(true);
    connect(ActionSettings, &QAction::toggled, this, [this](bool on) { PanelSettings->setVisible(on); });
    ActionChooseProgram = new QAction(QStringLiteral("..."), this);
    connect(ActionChooseProgram, &QAction::triggered, this, &TZYLLeksBrimlexPrintGenerator::ChooseProgram);

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("Stilark")));
    StyleSheetBox = new QComboBox;
    StyleSheetBox->setObjectName(QStringLiteral("StyleSheetBox"));
    // Wide enough for the longest sheet name: the names differ only at their ends.
    StyleSheetBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sheetRow->addWidget(StyleSheetBox, 1);
    sheetRow->addWidget(toolButton(ActionSettings, left));
    leftLayout->addLayout(sheetRow);
    // Connected before the box has any entries, so filling it fires this signal too;
    // StyleSheetChanged tells the two apart by fillingStyleSheets_.
    connect(StyleSheetBox, &QComboBox::currentIndexChanged, this, &TZYLLeksBrimlexPrintGenerator::StyleSheetChanged);

    Log = new QPlainTextEdit;
    Log->setObjectName(QStringLiteral("Log"));
    Log->setReadOnly(true);
    leftLayout->addWidget(Log, 1);

    PanelSettings = new QWidget;
    auto* settingsLayout = new QGridLayout(PanelSettings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    CheckBoxLocal = new QCheckBox(QStringLiteral("Bruk lokal FO-maskin"));
    settingsLayout->addWidget(CheckBoxLocal, 0, 0, 1, 3);
    settingsLayout->addWidget(new QLabel(QStringLiteral("Program")), 1, 0);
    EditProgram = new QLineEdit;
    settingsLayout->addWidget(EditProgram, 1, 1);
    settingsLayout->addWidget(toolButton(ActionChooseProgram, PanelSettings), 1, 2);
    settingsLayout->addWidget(new QLabel(QStringLiteral("Kommandolinje")), 2, 0, 1, 3);
    MemoCommandLine = new QPlainTextEdit;
    MemoCommandLine->setMaximumHeight(90);
    settingsLayout->addWidget(MemoCommandLine, 3, 0, 1, 3);
    // Hidden to match ActionSettings, which starts unchecked; its toggled signal keeps the two in
    // step from here on.
    PanelSettings->hide();
    leftLayout->addWidget(PanelSettings);

    PdfView = new platform::PdfView;
    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(PdfView);
    // Extra width goes to the PDF view when the window grows, while the left pane keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({285, 700});

    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    status->addWidget(toolButton(ActionCancel, status));
    LabelOperation = new QLabel;
    status->addWidget(LabelOperation, 1);
    ProgressBar = new QProgressBar;
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    status->addWidget(ProgressBar, 1);
    LabelStatus = new QLabel;
    status->addWidget(LabelStatus, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    resize(1000, 700);
}

// The local program has no query to ask, so localRunning_ stands in for it. The null checks serve
// the destructor, which clears both pointers.
bool TZYLLeksBrimlexPrintGenerator::IsBusy() const {
    return localRunning_ || (xmlQuery_ && xmlQuery_->threadRunning()) || (pdfQuery_ && pdfQuery_->threadRunning());
}

// Nothing calls this by itself: each place that starts or ends work must do so, or Cancel and the
// style-sheet box show the old state. The box is locked during work so that the choice can't
// change under a running transform.
void TZYLLeksBrimlexPrintGenerator::UpdateActions() {
    const bool busy = IsBusy();
    ActionCancel->setEnabled(busy);
    StyleSheetBox->setEnabled(!busy);
}

void TZYLLeksBrimlexPrintGenerator::LogLine(const QString& text) { Log->appendPlainText(text); }

void TZYLLeksBrimlexPrintGenerator::SetOperation(const QString& text, bool logged) {
    LabelOperation->setText(text);
    if (logged)
        LogLine(text);
}

void TZYLLeksBrimlexPrintGenerator::Prepare(const zyl::Ref<IZylDBServices>& services, const QString& schema,
                                            const QString& articleId,
                                            const zyl::Ref<IZylOperationArguments>& arguments) {
    // Compared before schema_ is overwritten, and without regard to case: "BRIMLEX" after
    // "brimlex" keeps the clone and the style-sheet list.
    const bool schemaChanged = schema.compare(schema_, Qt::CaseInsensitive) != 0;
    idList_.clear();
    schema_ = schema;
    arguments_ = arguments;
    articleId_ = articleId;

    if (!services_ || schemaChanged) {
        // The listener and both queries let go of the old session before services_ is replaced,
        // because that assignment drops this window's hold on the old clone. The pipe is closed
        // while the old session can still run a query.
        listener_->SetActive(false);
        listener_->SetDBServices(nullptr);
        RemovePipe();
        xmlQuery_->setSession(nullptr);
        pdfQuery_->setSession(nullptr);
        session_ = nullptr;
        services_ = services->CloneConnection();
        // A plain pointer into the clone, valid only while services_ holds it; the two must be
        // replaced together.
        session_ = zyl::queryInterface<IZylOracleDOADBServices>(services_)->GetSession();
        // The queries use this session from their own threads while the window's thread goes on.
        session_->setThreadSafe(true);
        // Roles are enabled once for each new clone, before the session is given to the two
        // queries that fetch and render.
        platform::Query roles;
        roles.setSession(session_);
        roles.setSql(QStringLiteral("select zyl_role_admin.enable_roles_for_schema(:skjema, true)"));
        roles.declareVariable(QStringLiteral("skjema"), platform::otString);
        roles.setVariable(QStringLiteral("skjema"), schema);
        roles.execute();
        xmlQuery_->setSession(session_);
        pdfQuery_->setSession(session_);
        listener_->SetDBServices(services_.get());
        // Switched on last, when the listener already has the new connection to listen on.
        listener_->SetActive(true);
    }

    // Ids are parsed and written out again, so " 0042 " becomes "42". Text that is no 64-bit
    // integer throws out of Prepare, and the callers then never reach StartGeneration. Duplicates
    // are kept.
    const auto addId = [this](const QString& text) {
        bool ok = false;
        const qlonglong id = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw platform::EConvertError(QStringLiteral("'%1' er ikkje ein gyldig artikkel-id").arg(text));
        idList_ << QString::number(id);
    };
    // Arguments take precedence over the single article id. Their source is tried first, then
    // their objects; with neither, or with an empty iterator, the id list stays empty and no
    // generation starts.
    if (arguments_) {
        zyl::Ref<IZylTableObjectIterator> objects = arguments_->GetSource();
        if (!objects)
            objects = arguments_->GetObjects();
        for (bool more = objects && objects->First(); more; more = objects->Next())
            addId(objects->GetObjectID());
    } else if (!articleId_.isEmpty()) {
        addId(articleId_);
    }
    // The ids have been copied, so the caller's arguments need not be held any longer.
    arguments_ = nullptr;

    // With the same schema the list stays as it is, and with it the user's chosen style sheet.
    if (!schemaChanged)
        return;
    // Clearing, adding and selecting all fire currentIndexChanged. Without the flag, XML left from
    // the previous request would be rendered with a sheet of the new schema.
    fillingStyleSheets_ = true;
    StyleSheetBox->clear();
    styleSheets_.clear();
    platform::Query sheets;
    sheets.setSession(session_);
    sheets.setSql(QStringLiteral("select namn, type, href from %1.v_stylesheet where type = 'XSL-FO' order by namn")
                      .arg(session_->quoteIdentifier(schema.toLower())));
    sheets.execute();
    for (; !sheets.eof(); sheets.next()) {
        // The struct's order is href, type, name, while the query selects namn, type, href; hence
        // columns 2, 1, 0. Each sheet's position here equals its row in the box, which
        // TransformToPDF relies on.
        const TZYLLeksBrimlexStyleSheet sheet{sheets.fieldAsString(2), sheets.fieldAsString(1), sheets.fieldAsString(0)};
        styleSheets_ << sheet;
        StyleSheetBox->addItem(sheet.name + QStringLiteral(" [") + sheet.type + u']');
    }
    // With no sheets the index is -1, which TransformToPDF answers with a line in the log.
    StyleSheetBox->setCurrentIndex(styleSheets_.isEmpty() ? -1 : 0);
    // The splitter gives the box's pane no less than the longest name needs.
    StyleSheetBox->setMinimumWidth(StyleSheetBox->sizeHint().width());
    fillingStyleSheets_ = false;
}

void TZYLLeksBrimlexPrintGenerator::RemovePipe() {
    // Before the first Prepare there is no clone, and so no pipe to close.
    if (!session_)
        return;
    // orafce keeps few pipes: the clone's progress pipe goes with the clone.
    try {
        platform::Query remove;
        remove.setSession(session_);
        remove.setSql(QStringLiteral("select zyl_background.close_pipe()"));
        remove.execute();
    } catch (const std::exception&) {
        // A lost connection took its pipe's reader along; nothing more to tidy.
    }
}

void TZYLLeksBrimlexPrintGenerator::StartGeneration() {
    show();
    raise();
    activateWindow();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested when the queued call runs, not when it was queued, because a generation may
            // have started in between.
            if (!idList_.isEmpty() && !IsBusy())
                GenerateXML();
        },
        Qt::QueuedConnection);
}

void TZYLLeksBrimlexPrintGenerator::GenerateXML() {
    if (IsBusy())
        return;
    Log->clear();
    ClosePDF();
    // Emptied before the fetch, so that if it fails, a change of style sheet finds no XML and
    // can't render the previous articles.
    xml_.clear();
    SetOperation(QStringLiteral("Genererer XML frå databasen"), true);
    ProgressBar->setValue(0);
    xmlQuery_->deleteVariables();
    xmlQuery_->setSql(
        QStringLiteral("begin perform xml.progresjon_paa(); :p_xml := xml.artiklar2xml(:p_id_list); end;"));
    // The collection type belongs to the dictionary's schema, so its name is qualified with the
    // same lower-case, quoted schema name as the style-sheet view.
    xmlQuery_->declareVariable(QStringLiteral("p_id_list"), platform::otCollection,
                               session_->quoteIdentifier(schema_.toLower()) + QStringLiteral(".artikkel_id_liste_type"));
    xmlQuery_->setVariable(QStringLiteral("p_id_list"), idList_);
    xmlQuery_->declareVariable(QStringLiteral("p_xml"), platform::otCLOB);
    // An output variable: the block assigns it, and XmlFinished reads it back under the same name.
    xmlQuery_->setVariable(QStringLiteral("p_xml"), QString());
    // Cleared before the thread starts; cleared afterwards, it could wipe out an error that had
    // already been reported.
    error_ = false;
    xmlQuery_->executeInThread();
    // Comes after the start, since IsBusy must already see the running thread for Cancel to be
    // enabled.
    UpdateActions();
}

void TZYLLeksBrimlexPrintGenerator::XmlFinished() {
    UpdateActions();
    // ThreadError has shown the message already, and there is no result to read.
    if (error_)
        return;
    try {
        xml_ = xmlQuery_->getVariable(QStringLiteral("p_xml")).toString();
        LabelOperation->clear();
        ProgressBar->setValue(100);
        // Queued, so the transform starts after this slot has returned. Its exceptions are
        // therefore not caught by the handler below, which covers only the reading of the result.
        QMetaObject::invokeMethod(this, &TZYLLeksBrimlexPrintGenerator::TransformToPDF, Qt::QueuedConnection);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Feil i henting av data"), QString::fromUtf8(e.what()));
    }
}

// Both queries end here on failure. The flag makes their finish slots stop early, and the controls
// are updated before the message box opens.
void TZYLLeksBrimlexPrintGenerator::ThreadError(const platform::DatabaseError& error, const QString& caption) {
    error_ = true;
    UpdateActions();
    showError(caption, error.message());
}

// Renders the XML already fetched, without asking the database for the articles again. Before a
// first fetch, choosing a sheet does nothing.
void TZYLLeksBrimlexPrintGenerator::StyleSheetChanged() {
    if (!fillingStyleSheets_ && !xml_.isEmpty() && !IsBusy())
        TransformToPDF();
}

void TZYLLeksBrimlexPrintGenerator::TransformToPDF() {
    if (IsBusy())
        return;
    const int index = StyleSheetBox->currentIndex();
    if (index < 0 || index >= styleSheets_.size()) {
        LogLine(QStringLiteral("Ingen XSL-FO-stilark er valt"));
        return;
    }
    const TZYLLeksBrimlexStyleSheet sheet = styleSheets_.at(index);
    // The wait cursor lasts as long as this object, so it covers the whole local run but only the
    // start of a server rendering.
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    // Done only once a sheet is known to be chosen; otherwise the PDF already shown would vanish
    // with nothing to replace it.
    ClosePDF();
    SetOperation(QStringLiteral("Transformerer XML til PDF"), true);
    // Read from the check box at each transform, so a change applies at once and not only after
    // the settings are saved.
    if (CheckBoxLocal->isChecked())
        RenderLocally(sheet);
    else
        RenderOnServer(sheet);
}

void TZYLLeksBrimlexPrintGenerator::RenderLocally(const TZYLLeksBrimlexStyleSheet& sheet) {
    // The href is a row of the database: the program reads only the sheets db/setup put
    // in place.
    if (!zylleksbrimlex::IsInStyleSheetDirectory(sheet.href)) {
        LogLine(QStringLiteral("Stilarket [%1] ligg ikkje i stilarkmappa, og blir ikkje brukt").arg(sheet.href));
        return;
    }
    localRunning_ = true;
    UpdateActions();
    const QString input = ZylGetTempFileName();
    try {
        // Stored before the program runs, so that the next ClosePDF removes whatever was written,
        // even by a run that failed.
        pdfFile_ = ZylGetTempFileName();
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml_.toUtf8()) < 0)
            throw platform::Exception(QStringLiteral("Kan ikkje skrive [%1]").arg(input));
        // Closing flushes the XML to disk before the other program opens the file.
        file.close();
        const zylleksbrimlex::TZylFOCommand command = zylleksbrimlex::FOCommand(
            EditProgram->text(), MemoCommandLine->toPlainText(), input, sheet.href, pdfFile_);
        LogLine(command.logLine);
        TZylProcessInformation information;
        quint32 exitCode = 0;
        // Three outcomes: the program didn't start, it ended with a nonzero code, or it ended with
        // 0. Only the last one shows the PDF; the others leave a line in the log.
        if (!RunProcessCapturingOutput(command.program, command.arguments, Log, information, exitCode))
            LogLine(QStringLiteral("Kunne ikkje starte programmet [") + EditProgram->text() + u']');
        else if (exitCode != 0)
            LogLine(QStringLiteral("Prosessen returnerte med feilkode ") + QString::number(exitCode));
        else
            QMetaObject::invokeMethod(this, &TZYLLeksBrimlexPrintGenerator::ShowPdf, Qt::QueuedConnection);
    } catch (...) {
        // The same tidying as after the block, repeated because the rethrow skips it. Without it
        // the window would stay busy and refuse to close.
        QFile::remove(input);
        localRunning_ = false;
        UpdateActions();
        throw;
    }
    QFile::remove(input);
    localRunning_ = false;
    UpdateActions();
}

void TZYLLeksBrimlexPrintGenerator::RenderOnServer(const TZYLLeksBrimlexStyleSheet& sheet) {
    LabelStatus->clear();
    ProgressBar->setValue(0);
    pdfQuery_->deleteVariables();
    pdfQuery_->setSql(QStringLiteral("select xep.xml2pdf(:p_xml, :p_url, :p_config, :p_logger)"));
    // The values are bound as variables and not put into the SQL text, so quotes in the XML or the
    // href need no escaping.
    const QList<std::pair<QString, QString>> values{{QStringLiteral("p_xml"), xml_},
                                                    {QStringLiteral("p_url"), sheet.href},
                                                    {QStringLiteral("p_config"), QStringLiteral("Brimlex")},
                                                    {QStringLiteral("p_logger"), QStringLiteral("ZYL_BACKGROUND")}};
    for (const auto& [name, value] : values) {
        pdfQuery_->declareVariable(name, platform::otString);
        pdfQuery_->setVariable(name, value);
    }
    error_ = false;
    pdfQuery_->executeInThread();
    UpdateActions();
}

void TZYLLeksBrimlexPrintGenerator::PdfFinished() {
    UpdateActions();
    if (error_)
        return;
    try {
        // The query returns one row with one column. The bytes are taken out before close gives up
        // the result.
        const QByteArray pdf = pdfQuery_->field(0).toByteArray();
        pdfQuery_->close();
        SetOperation(QStringLiteral("Fullført transformasjon til PDF"), true);
        // The renderer reports no progress of its own: the bar would stay where the
        // transform's start left it.
        ProgressBar->setValue(100);
        pdfFile_ = ZylGetTempFileName();
        QFile file(pdfFile_);
        // A short write counts as a failure too: with 5000 bytes to write, a result of 4096
        // throws, so a truncated PDF is never shown.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size())
            throw platform::Exception(QStringLiteral("Kan ikkje skrive [%1]").arg(pdfFile_));
        file.close();
        QMetaObject::invokeMethod(this, &TZYLLeksBrimlexPrintGenerator::ShowPdf, Qt::QueuedConnection);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Feil ved transformering av data"), QString::fromUtf8(e.what()));
    }
}

void TZYLLeksBrimlexPrintGenerator::ShowPdf() {
    // This runs from the event queue, and ClosePDF may have forgotten the file since the call was
    // queued.
    if (pdfFile_.isEmpty())
        return;
    LogLine(QStringLiteral("Opnar [") + pdfFile_ + u']');
    if (!PdfView->load(pdfFile_))
        LogLine(QStringLiteral("Kan ikkje vise [") + pdfFile_ + u']');
}

void TZYLLeksBrimlexPrintGenerator::ClosePDF() {
    if (pdfFile_.isEmpty())
        return;
    // The view lets go of the file before it is deleted.
    PdfView->load(QString());
    // Forgotten first: a file that cannot go is reported once, not before every later run.
    const QString file = std::exchange(pdfFile_, QString());
    // A file that was never written, such as after a failed local run, counts as gone and raises
    // no error.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        ZylInternalError(QStringLiteral("Kan ikkje slette midlertidig PDF-fil"),
                         QStringLiteral("TZYLLeksBrimlexPrintGenerator.ClosePDF"));
}

void TZYLLeksBrimlexPrintGenerator::ChooseProgram() {
    QFileDialog dialog(this, QStringLiteral("Velg programfil"), EditProgram->text());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Programfiler (*)"), QStringLiteral("Alle filer (*)")});
    // Matches the first name filter, because filterSelected fires only when the user picks one.
    // Both name filters accept every name; what differs is the Executable flag set here and in the
    // slot below. AllDirs keeps folders open for browsing.
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (!EditProgram->text().isEmpty())
        dialog.selectFile(EditProgram->text());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const QDir::Filters all = QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot;
        dialog.setFilter(filter.startsWith(QStringLiteral("Programfiler")) ? all | QDir::Executable : all);
    });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        EditProgram->setText(dialog.selectedFiles().constFirst());
}

void TZYLLeksBrimlexPrintGenerator::closeEvent(QCloseEvent* event) {
    // A refused close keeps the window up while its queries or local program still use its
    // members. When idle, closing only hides the window, and the handler uses it again for the
    // next request.
    if (IsBusy()) {
        event->ignore();
        ZylShowMessage(QStringLiteral("Avbryt prosesser før du lukker vindauget"));
        return;
    }
    QWidget::closeEvent(event);
}

void TZYLLeksBrimlexPrintGenerator::hideEvent(QHideEvent* event) {
    // Prepare normally lets go of the arguments itself; this releases those it still held when an
    // invalid id made it throw.
    arguments_ = nullptr;
    QWidget::hideEvent(event);
}

// ------------------------------------------------------------------ the handler

namespace {

// The registered handler, not owned: the package's registration holds it, and a second
// owner would keep the package file from ever being unloaded.
TZYLLeksBrimlexPrintOperations*& registeredPrintHandler() {
    static TZYLLeksBrimlexPrintOperations* handler = nullptr;
    return handler;
}

} // namespace

TZYLLeksBrimlexPrintOperations::TZYLLeksBrimlexPrintOperations() = default;

TZYLLeksBrimlexPrintOperations::~TZYLLeksBrimlexPrintOperations() {
    // Cleared only if it still points here, so a handler registered later isn't forgotten when an
    // older one goes.
    if (registeredPrintHandler() == this)
        registeredPrintHandler() = nullptr;
    if (window_)
        window_->hide();
    // The QPointer is null if the window has already been deleted, and deleting null does nothing.
    // Otherwise the window's destructor saves the settings and removes the PDF.
    delete window_.data();
}

bool TZYLLeksBrimlexPrintOperations::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLLeksBrimlexArticlePrinter>(this, iid, out)
           || TZylOperationBase::queryInterface(iid, out);
}

TZYLLeksBrimlexPrintGenerator* TZYLLeksBrimlexPrintOperations::Window() {
    if (!window_)
        window_ = new TZYLLeksBrimlexPrintGenerator;
    return window_;
}

// Asked before each Prepare, which replaces the session and ids that a running generation depends
// on. It creates the window if there is none yet.
bool TZYLLeksBrimlexPrintOperations::WindowFree() {
    TZYLLeksBrimlexPrintGenerator* window = Window();
    if (!window->IsBusy())
        return true;
    window->show();
    window->raise();
    window->activateWindow();
    ZylShowMessage(kBusy);
    return false;
}

void TZYLLeksBrimlexPrintOperations::Execute(const zyl::Ref<IZylOperationArguments>& arguments) {
    if (!WindowFree())
        return;
    // Operations on rows get their objects without a source.
    zyl::Ref<IZylTableObjectIterator> objects = arguments->GetSource();
    if (!objects)
        objects = arguments->GetObjects();
    ZYL_ASSERT(objects);
    // Without a single common table, the first object's table decides the connection and schema
    // for the whole request.
    TZylMetaData_Table* table = objects->GetSingleTable();
    if (!table && objects->First())
        table = objects->GetTable();
    if (!table)
        throw platform::Exception(QStringLiteral("Operasjonen fekk ingen artiklar frå ein tabell"));
    Window()->Prepare(table->GetDBServices(), table->Schema(), QString(), arguments);
    Window()->StartGeneration();
}

void TZYLLeksBrimlexPrintOperations::PrintArticle(const zyl::Ref<IZylDBServices>& services, const QString& schema,
                                                  const QString& articleId) {
    if (!WindowFree())
        return;
    // Null arguments make Prepare use the article id; Execute does the opposite, with an empty id
    // and its arguments.
    Window()->Prepare(services, schema, articleId, nullptr);
    Window()->StartGeneration();
}


namespace zylleksbrimlex {

// Gives an empty reference when no handler is registered.
zyl::Ref<IZylOperationHandler> PrintHandler() { return zyl::Ref<IZylOperationHandler>(registeredPrintHandler()); }

void RegisterPrintHandler() {
    const zyl::Ref<TZYLLeksBrimlexPrintOperations> handler(new TZYLLeksBrimlexPrintOperations);
    // The plain pointer outlives this local reference because the registration below takes its
    // own.
    registeredPrintHandler() = handler.get();
    PackageInit().RegisterOperationHandler(QStringLiteral("ZYL_LEKS_BRIMLEX_UTSKRIFT"),
                                           zyl::Ref<IZylOperationHandler>(handler.get()));
}

// Only forgets the pointer; the handler itself lives on until its last reference is released.
void ReleasePrintHandler() { registeredPrintHandler() = nullptr; }

} // namespace zylleksbrimlex
