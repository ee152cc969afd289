/*
 * Shows and edits one name card from an Oracle database with its detail rows, status history and
 * pictures. The constructor chains the data sets as master and detail from the card down and
 * builds the tabs on them; BrowserChanged opens the details once there is a connection, and
 * LoadObject opens the card, which the details then follow. Write access is asked per card and
 * kept in readOnly_. Apart from localisations, which commit as they are posted, edits, saved turns
 * and status changes wait in the session until Commit.
 */
#include "viewers/namecards/ZYLV_FrameZYLNamnKortarkiv.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylPicturePopup.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivFaksimileInnlasting.h"
#include "viewers/namecards/ZYLV_NamnKortarkivStatusOperasjon.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace {

// The parent owns the action. Nothing is connected here: the callers attach the slots, and a
// checkable action starts unchecked.
QAction* makeAction(QObject* parent, const char* name, const QString& caption, bool checkable = false) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    return action;
}

// A check box that shows and toggles the action.
QCheckBox* boundCheckBox(QWidget* parent, const char* name, QAction* action) {
    auto* box = new QCheckBox(action->text(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(action->isChecked());
    // The action drives the box on toggled, the box drives the action on clicked, which Qt emits
    // for a click but not for setChecked. A change therefore does not echo, and two boxes on one
    // action, as on the quick page and the card page, stay in step.
    QObject::connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
    QObject::connect(box, &QCheckBox::clicked, action, [action](bool on) { action->setChecked(on); });
    return box;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // A read-only line edit keeps the look of an editable one, so the window colour is copied into
    // its base to set it apart.
    QPalette grey = edit->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    edit->setPalette(grey);
    return edit;
}

// The key a shortcut text names when it is exactly one known key, else none.
QKeySequence shortcutOf(const QString& text) {
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    // An empty text gives count 0 and a chord such as "Ctrl+K, Ctrl+S" gives count 2; both end
    // with no shortcut, as does a text that Qt reads as Key_unknown.
    if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown || keys[0].key() == 0)
        return {};
    return keys;
}

// Look-up items from a list's first column, shown as its last column.
TZylLookupItems listItems(platform::DataSet* list) {
    // A function is returned and nothing is read yet, so columns can be set up while the lists are
    // still closed. A call walks the whole list afresh and leaves its cursor at the end. The
    // captured pointer must stay valid as long as the function is in use.
    return [list] {
        QList<QPair<QVariant, QString>> items;
        if (!list->isActive())
            return items;
        // With one column, as for fylke, field(0) is both value and text. With two, as for
        // loktypekode, the code is the value and the "code: explanation" text is shown.
        for (list->first(); !list->eof(); list->next())
            items.append({list->field(0)->value(), list->field(list->fieldCount() - 1)->asString()});
        return items;
    };
}

// The picture turned counter-clockwise by the angle, on white where the turn leaves corners.
QImage turned(const QImage& image, int angle) {
    // Whole turns such as 0 and 360 hand back the image as it is. So does a null image, which lets
    // ShowPicture use the same call when there is no picture.
    if (image.isNull() || angle % 360 == 0)
        return image;
    // QTransform turns clockwise for positive angles on an image, where y runs downwards, hence
    // the minus sign: 90 becomes rotate(-90). ARGB32 leaves the uncovered corners transparent, so
    // the white canvas shows through them.
    const QImage rotated = image.convertToFormat(QImage::Format_ARGB32).transformed(QTransform().rotate(-angle),
                                                                                    Qt::SmoothTransformation);
    QImage white(rotated.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, rotated);
    // The painter must let go of the image before it is changed further and returned.
    painter.end();
    white.setDotsPerMeterX(image.dotsPerMeterX());
    white.setDotsPerMeterY(image.dotsPerMeterY());
    return white;
}

} // namespace

// The order of the steps matters. The parts and lists come before the pages, which look them up by
// index or by name, and ApplyWriteAccess comes last because it needs the grids and the headword
// note. Opening the data sets is left to BrowserChanged and LoadObject.
TZYLNamnKortarkiv::TZYLNamnKortarkiv(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLV_FrameZYLNamnKortarkiv")),
      card_(new platform::DataSet(this)),
      archives_(new platform::DataSet(this)),
      history_(new platform::DataSet(this)),
      pictures_(new platform::DataSet(this)),
      pictureSource_(new TZylDataSource(this)),
      cardSource_(new TZylDataSource(this)),
      archiveSource_(new TZylDataSource(this)),
      historySource_(new TZylDataSource(this)),
      nextOnStatusChange_(
          makeAction(this, "ActionStatusNextOnStatusChange", QStringLiteral("Gå til neste setel ved statusendring"), true)),
      reserveAction_(makeAction(this, "ActionReserverSetlar", QStringLiteral("Reserver setlar"))),
      addFacsimiles_(makeAction(this, "ActionLeggTilFaksimiler", QStringLiteral("Legg til faksimiler"))),
      statusMenu_(new QMenu(this)),
      statusGroup_(new QActionGroup(this)) {
    setMinimumSize(0, 0);
    card_->setObjectName(QStringLiteral("OracleDataSet"));
    card_->setSql(QStringLiteral(
        "SELECT stadnamn_id, arkivnamn, informant_etternamn, informant_førenamn, registrant_etternamn, "
        "registrant_førenamn, registreringsdato_streng, registreringsdato, merknad, status_id, ROWID "
        "FROM v_stadnamn WHERE stadnamn_id = :ID"));
    // LoadObject gives :ID its value before it opens the card. With no current object the card
    // stays closed.
    card_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    // A post reaches the session without being committed, so Commit decides over the card and its
    // waiting details together.
    card_->setCommitOnPost(false);
    cardSource_->setDataSet(card_);

    archives_->setObjectName(QStringLiteral("OracleDataSetArkivnamn"));
    archives_->setSql(QStringLiteral("select arkivnamn from v_arkiv order by arkivnamn"));
    archives_->setReadOnly(true);
    archiveSource_->setDataSet(archives_);

    // The pages use parts_ by number, so the order of the AddPart calls is fixed: 0 is oppslag, 1
    // gamal form, 2 lokalisering, 3 gard, 4 bruk, 5 alternativt namn, 6 loktype, 7 kartfesting.
    // Add a new part at the end, or adjust the indexes in the pages. A master must also come
    // before its details, since BrowserChanged opens the parts in this order.
    headwords_ = AddPart("OracleDataSetOppslag",
                         QStringLiteral("select oppslag_id, stadnamn_id, oppslagsform, uttale, utmerkingsledd, bindeledd, "
                                        "hovudledd, bunden_artikkel, normert, merknad, preposisjon, dativform, spraak, "
                                        "stadnamn_formater.splitta_oppslag(oppslag_id) oppslag_split, rowid from v_oppslag "
                                        "where stadnamn_id = :stadnamn_id order by oppslag_id"),
                         card_, "STADNAMN_ID", "OPPSLAG_ID", "ActionNyttOppslag", "ActionSlettOppslag")
                     .dataSet;
    // The master is the headwords and not the card, so these rows are the old forms of the
    // headword that is current.
    AddPart("OracleDataSetGamalForm",
            QStringLiteral("select gamalform_id, oppslag_id, oppslag, dato, kjelde, rowid from v_gamal_form "
                           "where oppslag_id = :oppslag_id"),
            headwords_, "OPPSLAG_ID", "GAMALFORM_ID", "ActionNyGamalForm", "ActionSlettGamalForm");
    platform::DataSet* localisations =
        AddPart("OracleDataSetLokalisering",
                QStringLiteral("select lokalisering_id, stadnamn_id, merknad, fylke, herred, bygd, gardbruk_tekst, rowid "
                               "from v_lokalisering where stadnamn_id = :stadnamn_id order by lokalisering_id"),
                card_, "STADNAMN_ID", "LOKALISERING_ID", "ActionNyLokalisering", "ActionSlettLokalisering")
            .dataSet;
    // A posted localisation is committed at once, with every pending change of the session.
    localisations->setCommitOnPost(true);
    // The chain is card, localisation, farm, and OracleDataSetBruk adds a fourth level. Moving to
    // another localisation changes the farms and, through them, the holdings.
    platform::DataSet* farms =
        AddPart("OracleDataSetGaard",
                QStringLiteral("select gard_id, lokalisering_id, gardnummer, gardnamn, rowid from v_gard "
                               "where lokalisering_id = :lokalisering_id order by gardnummer, gardnamn"),
                localisations, "LOKALISERING_ID", "GARD_ID", "ActionNyttGardsnamn", "ActionSlettGardsnamn")
            .dataSet;
    AddPart("OracleDataSetBruk",
            QStringLiteral("select bruk_id, gard_id, bruknummer, bruknamn, rowid from v_bruk where gard_id = :gard_id "
                           "order by bruknummer, bruknamn"),
            farms, "GARD_ID", "BRUK_ID", "ActionNyttBruk", "ActionSlettBruk");
    AddPart("OracleDataSetAlternativeNamn",
            QStringLiteral("select alternativtnamn_id, lokalisering_id, alternativt_namn, spraak, rowid "
                           "from v_alternativt_namn where lokalisering_id = :lokalisering_id order by alternativt_namn"),
            localisations, "LOKALISERING_ID", "ALTERNATIVTNAMN_ID", "ActionNyttAlternativtNamn",
            "ActionSlettAlternativtNamn");
    // There is no sequence field because the row has no number of its own: it only pairs a
    // lokalisering_id with a loktypekode.
    AddPart("OracleDataSetLokalitetstype",
            QStringLiteral("select lokalisering_id, loktypekode, rowid from v_lokalisering_loktyper "
                           "where lokalisering_id = :lokalisering_id order by loktypekode"),
            localisations, "LOKALISERING_ID", nullptr, "ActionNyLoktype", "ActionSlettLoktype");
    AddPart("OracleDataSetKartfesting",
            QStringLiteral("select kartfesting_id, stadnamn_id, kartreftype, kartreferanse, merknad, rowid "
                           "from v_kartfesting where stadnamn_id = :stadnamn_id order by kartreftype"),
            card_, "STADNAMN_ID", "KARTFESTING_ID", "ActionKartfestingAppend", "ActionKartfestingDelete");
    // The look-up lists have no master, so their rows are the same for every card. The pages fetch
    // them by these object names.
    AddList("OracleDataSetFylkerLookup", QStringLiteral("select fylke from v_fylker order by fylke"));
    AddList("OracleDataSetHerredLookup", QStringLiteral("select herred from v_herred order by herred"));
    AddList("OracleDataSetLoktypeLookup",
            QStringLiteral("select loktypekode, loktypekode || ': ' || loktype_forklaring loktype_forklaring "
                           "from v_lokalitetstyper order by loktypekode"));
    AddList("OracleDataSetKartreftypeLookup", QStringLiteral("select kartreftype from v_kartref_typar order by kartreftype"));

    history_->setObjectName(QStringLiteral("OracleDataSetStatusHistorie"));
    // Rows of the same second keep the order they were made in.
    history_->setSql(QStringLiteral("select status_id, stadnamn_id, dato, status, brukarnamn, merknad, rowid "
                                    "from v_status_historie where stadnamn_id = :stadnamn_id "
                                    "order by dato desc, status_id desc"));
    history_->setMaster(card_);
    history_->setDetailFields(QStringLiteral("STADNAMN_ID"));
    history_->setReadOnly(true);
    historySource_->setDataSet(history_);

    pictures_->setObjectName(QStringLiteral("OracleDataSetBilete"));
    // The image bytes are left out here and fetched by ShowPicture for the one picture on display,
    // so listing a card's pictures does not load them all. Rows without a format are skipped.
    pictures_->setSql(QStringLiteral("select bilete_id, stadnamn_id, biletetype, roter_grader, media_objekt_id, format, hogde, "
                                     "bredde, standard from v_bilete where stadnamn_id = :stadnamn_id and format is not null "
                                     "order by rekkefolge, standard desc"));
    pictures_->setMaster(card_);
    pictures_->setDetailFields(QStringLiteral("STADNAMN_ID"));
    pictures_->setReadOnly(true);
    pictureSource_->setDataSet(pictures_);
    // Both signals may arrive for the same row. ShowPicture compares ids before it reads, so the
    // extra calls cost no query.
    connect(pictureSource_, &TZylDataSource::dataSetChanged, this, [this] { ShowPicture(); });
    connect(pictureSource_, &TZylDataSource::dataChanged, this, [this] { ShowPicture(); });

    recordActions_ = new TZylRecordActions(this, card_);
    nextOnStatusChange_->setChecked(true);
    connect(reserveAction_, &QAction::triggered, this, [this] { ReserveCards(); });
    addFacsimiles_->setToolTip(QStringLiteral("Legg til nye faksimiler frå fil eller skanner"));
    connect(addFacsimiles_, &QAction::triggered, this, [this] { OpenFacsimileLoading(); });
    statusMenu_->setObjectName(QStringLiteral("PopupMenuStatus"));
    // ExclusiveOptional allows one ticked entry or none. None is what CheckCurrentStatus sets for
    // a card without a status.
    statusGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    connect(statusMenu_, &QMenu::aboutToShow, this, [this] { CheckCurrentStatus(); });
    // One statusMenu_ serves both the right-click and the Status button below, so BuildStatusMenu
    // fills it for both. The click comes in the viewer's coordinates, while popup wants those of
    // the screen.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { statusMenu_->popup(mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    bars->addWidget(recordActions_->CreateToolBar(this));
    auto* cardBar = new QToolBar(this);
    cardBar->setObjectName(QStringLiteral("ToolBarKort"));
    cardBar->addAction(addFacsimiles_);
    auto* statusButton = new QToolButton(cardBar);
    statusButton->setObjectName(QStringLiteral("ToolButtonStatus"));
    statusButton->setText(QStringLiteral("Status"));
    statusButton->setMenu(statusMenu_);
    statusButton->setPopupMode(QToolButton::InstantPopup);
    cardBar->addWidget(statusButton);
    bars->addWidget(cardBar);
    bars->addStretch(1);
    layout->addLayout(bars);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    pages_->addTab(CreateQuickPage(), QStringLiteral("Hurtigregistrering"));
    pages_->addTab(CreateCardPage(), QStringLiteral("Namnekort"));
    pages_->addTab(CreateHeadwordPage(), QStringLiteral("Oppslag"));
    pages_->addTab(CreateLocalisationPage(), QStringLiteral("Lokalisering"));
    pages_->addTab(CreateMapPage(), QStringLiteral("Kartfesting"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("SplitterBilete"));
    split->addWidget(pages_);
    split->addWidget(CreatePicturePanel());
    layout->addWidget(split, 1);
    ApplyWriteAccess();
}

// Columns are created in the order given. A null caption makes a hidden column, used for the key
// fields. Captions are read as UTF-8 because of letters such as the ø in "Høgde", while the field
// names passed here are plain ASCII.
TZylGrid* TZYLNamnKortarkiv::CreateGrid(QWidget* parent, const char* name, TZylDataSource* source,
                                        const QList<QPair<const char*, const char*>>& columns) {
    auto* grid = new TZylGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataSource(source);
    for (const auto& [field, caption] : columns) {
        // The column class is chosen by field name alone: NORMERT becomes a check box in whatever
        // grid lists it, and other fields get an ordinary text cell.
        TZylGridColumn* column =
            grid->createColumn(qstrcmp(field, "NORMERT") == 0 ? TZylGridColumnClass::Check : TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(field));
        column->setCaption(caption ? QString::fromUtf8(caption) : QString::fromLatin1(field));
        column->setVisible(caption != nullptr);
    }
    return grid;
}

// Sets up one editable detail: a data set that follows its master through keyField, a source for
// the controls, and the + and - actions. keyField must match the bind variable in the SQL, as
// STADNAMN_ID matches :stadnamn_id. Part holds plain pointers to objects the viewer owns, so the
// returned copy and the one in parts_ name the same objects.
TZYLNamnKortarkiv::Part TZYLNamnKortarkiv::AddPart(const char* name, const QString& sql, platform::DataSet* master,
                                                   const char* keyField, const char* sequenceField, const char* addName,
                                                   const char* deleteName) {
    Part part{new platform::DataSet(this), new TZylDataSource(this), makeAction(this, addName, QStringLiteral("+")),
              makeAction(this, deleteName, QStringLiteral("-"))};
    part.dataSet->setObjectName(QString::fromLatin1(name));
    part.dataSet->setSql(sql);
    part.dataSet->setMaster(master);
    part.dataSet->setDetailFields(QString::fromLatin1(keyField));
    // OPPSLAG_ID, for example, gets its numbers from SEQ_OPPSLAG_ID. A null sequenceField means no
    // numbering.
    if (sequenceField)
        part.dataSet->setSequenceField(QString::fromLatin1(sequenceField),
                                       QStringLiteral("SEQ_") + QString::fromLatin1(sequenceField));
    // The rows wait for "Lagre" with the card.
    part.dataSet->setCommitOnPost(false);
    part.source->setDataSet(part.dataSet);
    platform::DataSet* rows = part.dataSet;
    // The data set is the context object, so the connections end with it. The slots check nothing
    // themselves: UpdateActions disables both actions while the rows are closed or read-only, and
    // the delete action also when there are no rows.
    connect(part.add, &QAction::triggered, rows, [rows] { rows->append(); });
    connect(part.remove, &QAction::triggered, rows, [rows] { rows->deleteRecord(); });
    parts_ << part;
    return part;
}

platform::DataSet* TZYLNamnKortarkiv::AddList(const char* name, const QString& sql) {
    auto* list = new platform::DataSet(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setSql(sql);
    list->setReadOnly(true);
    lists_ << list;
    return list;
}

// Looks through the parts first and then the look-up lists, by exact object name. An unknown name
// gives null, which listItems does not expect, so renaming a list means changing the name in the
// pages as well.
platform::DataSet* TZYLNamnKortarkiv::PartDataSet(const QString& name) const {
    for (const Part& part : parts_)
        if (part.dataSet->objectName() == name)
            return part.dataSet;
    for (platform::DataSet* list : lists_)
        if (list->objectName() == name)
            return list;
    return nullptr;
}

// The pairs come in parts_ order with the add action first. The actions still belong to the
// viewer.
QList<QPair<QAction*, QAction*>> TZYLNamnKortarkiv::PartActions() const {
    QList<QPair<QAction*, QAction*>> actions;
    for (const Part& part : parts_)
        actions.append(qMakePair(part.add, part.remove));
    return actions;
}

// Moves the grid into a new box with the part's + and - buttons at its side. The buttons use the
// actions as default actions, so their text and enabled state follow. The headword actions have
// buttons on two pages, and one UpdateActions call switches them in both places.
QWidget* TZYLNamnKortarkiv::GridWithButtons(QWidget* parent, TZylGrid* grid, const Part& part) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    grid->setParent(box);
    layout->addWidget(grid, 1);
    auto* buttons = new QVBoxLayout;
    for (QAction* action : {part.add, part.remove}) {
        auto* button = new QToolButton(box);
        button->setDefaultAction(action);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

// The upper grid is the master of everything below it: farms with their holdings, alternative
// names and locality types all belong to the localisation selected there.
QWidget* TZYLNamnKortarkiv::CreateLocalisationPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetLokalisering"));
    auto* layout = new QVBoxLayout(page);
    const Part& localisations = parts_[2];
    TZylGrid* grid = CreateGrid(page, "ZylDBGridLokalisering", localisations.source,
                                {{"LOKALISERING_ID", nullptr}, {"STADNAMN_ID", nullptr}, {"BYGD", "Bygd/Sokn"},
                                 {"HERRED", "Herred"}, {"FYLKE", "Fylke"}, {"MERKNAD", "Merknad"},
                                 {"GARDBRUK_TEKST", "Gard/bruk (fritekst)"}});
    // The two look-ups are independent of each other: choosing a fylke does not narrow the herred
    // list.
    grid->columnByFieldName(QStringLiteral("HERRED"))
        ->setLookup(QStringLiteral("HERRED"), listItems(PartDataSet(QStringLiteral("OracleDataSetHerredLookup"))));
    grid->columnByFieldName(QStringLiteral("FYLKE"))
        ->setLookup(QStringLiteral("FYLKE"), listItems(PartDataSet(QStringLiteral("OracleDataSetFylkerLookup"))));
    layout->addWidget(GridWithButtons(page, grid, localisations), 1);
    auto* lower = new QHBoxLayout;
    auto* farmsAndHoldings = new QVBoxLayout;
    farmsAndHoldings->addWidget(GridWithButtons(
        page, CreateGrid(page, "ZylDBGridGaard", parts_[3].source,
                         {{"GARD_ID", nullptr}, {"LOKALISERING_ID", nullptr}, {"GARDNUMMER", "Gnr"}, {"GARDNAMN", "Gardsnamn"}}),
        parts_[3]));
    farmsAndHoldings->addWidget(GridWithButtons(
        page, CreateGrid(page, "ZylDBGridBruk", parts_[4].source,
                         {{"BRUK_ID", nullptr}, {"GARD_ID", nullptr}, {"BRUKNUMMER", "Bnr"}, {"BRUKNAMN", "Bruksnamn"}}),
        parts_[4]));
    lower->addLayout(farmsAndHoldings, 1);
    lower->addWidget(GridWithButtons(page,
                                     CreateGrid(page, "ZylDBGridAlternativtNamn", parts_[5].source,
                                                {{"ALTERNATIVTNAMN_ID", nullptr}, {"LOKALISERING_ID", nullptr},
                                                 {"ALTERNATIVT_NAMN", "Alternativt namn"}, {"SPRAAK", "Tolvek"}}),
                                     parts_[5]),
                     1);
    TZylGrid* types = CreateGrid(page, "ZylDBGridLokalitetstype", parts_[6].source,
                                 {{"LOKALISERING_ID", nullptr}, {"LOKTYPEKODE", "Lokalitetstype"}});
    TZylGridColumn* typeColumn = types->columnByFieldName(QStringLiteral("LOKTYPEKODE"));
    typeColumn->setLookup(QStringLiteral("LOKTYPEKODE"), listItems(PartDataSet(QStringLiteral("OracleDataSetLoktypeLookup"))));
    // Many codes: twenty show before the list scrolls.
    typeColumn->setDropDownRows(20);
    lower->addWidget(GridWithButtons(page, types, parts_[6]), 1);
    layout->addLayout(lower, 1);
    return page;
}

// The map references hang on the card itself, so selecting another localisation leaves them as
// they are.
QWidget* TZYLNamnKortarkiv::CreateMapPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetKartfesting"));
    auto* layout = new QVBoxLayout(page);
    TZylGrid* grid = CreateGrid(page, "ZylDBGridKartfesting", parts_[7].source,
                                {{"KARTFESTING_ID", nullptr}, {"STADNAMN_ID", nullptr}, {"KARTREFTYPE", "Karttype"},
                                 {"KARTREFERANSE", "Kartreferanse"}, {"MERKNAD", "Merknad"}});
    grid->columnByFieldName(QStringLiteral("KARTREFTYPE"))
        ->setLookup(QStringLiteral("KARTREFTYPE"), listItems(PartDataSet(QStringLiteral("OracleDataSetKartreftypeLookup"))));
    layout->addWidget(GridWithButtons(page, grid, parts_[7]), 1);
    return page;
}

// The list stands to the left and the current picture to the right. Moving to another row reaches
// ShowPicture through pictureSource_, so the grid and the view have no direct connection.
QWidget* TZYLNamnKortarkiv::CreatePicturePanel() {
    auto* panel = new QSplitter(Qt::Horizontal, this);
    panel->setObjectName(QStringLiteral("SplitterBileteliste"));
    pictureGrid_ = CreateGrid(panel, "ZylDBGridBilete", pictureSource_,
                              {{"BILETE_ID", nullptr}, {"BILETETYPE", "Type"}, {"FORMAT", "Format"}, {"HOGDE", "Høgde"},
                               {"BREDDE", "Breidd"}});
    pictureGrid_->setMinimumWidth(160);
    panel->addWidget(pictureGrid_);
    pictureView_ = new ZylImageView(panel);
    pictureView_->setObjectName(QStringLiteral("ImageEnViewBilete"));
    pictureView_->SetZoomFilter(ZylImageView::Filter::Lanczos3);
    pictureView_->SetFitMode(ZylImageView::FitWindow);
    panel->addWidget(pictureView_);
    // Index 1 is the view, which takes the extra width when the panel grows.
    panel->setStretchFactor(1, 1);

    picturePopup_ = new ZylPicturePopup(pictureView_, this);
    rotateAction_ = picturePopup_->InsertFront(QStringLiteral("Roter"));
    rotateAction_->setObjectName(QStringLiteral("ActionRoter"));
    connect(rotateAction_, &QAction::triggered, this, [this] { RotatePicture(); });
    return panel;
}

// Reads the current picture only when its MEDIA_OBJEKT_ID differs from shownPicture_. This saves
// loading the image again on repeated signals, and it keeps a turn that was made on screen only.
// LoadObject clears shownPicture_ to force a new read.
void TZYLNamnKortarkiv::ShowPicture() {
    const bool any = pictures_->isActive() && !pictures_->isEmpty();
    const QString id = any ? pictures_->fieldByName(QStringLiteral("MEDIA_OBJEKT_ID"))->asString() : QString();
    if (id == shownPicture_)
        return;
    // The state is reset before the query, so if no row is found or the read fails, the former
    // picture's image and angle are not taken for the new one's.
    shownPicture_ = id;
    shownImage_ = {};
    shownAngle_ = 0;
    if (any && GetDBServices()) {
        platform::Query content;
        content.setSession(zyl::queryInterface<IZylOracleDOADBServices>(GetDBServices())->GetSession());
        // The angle is read with the bytes and not taken from pictures_, whose rows may have been
        // read before a turn.
        content.setSql(QStringLiteral("select bilete_id, data, roter_grader from v_bilete where media_objekt_id = :media_objekt_id"));
        content.declareVariable(QStringLiteral("media_objekt_id"), platform::otInteger);
        content.setVariable(QStringLiteral("media_objekt_id"), id.toLongLong());
        content.execute();
        if (!content.eof()) {
            // Bytes that Qt cannot decode give a null image. The view then gets that null image,
            // and RotatePicture does nothing.
            shownImage_ = QImage::fromData(content.field(1).toByteArray());
            shownAngle_ = int(content.fieldAsInteger(2));
        }
    }
    // shownImage_ stays as it was read and is turned from scratch by the full angle each time, so
    // repeated turns do not blur the picture or add to its margins.
    pictureView_->SetImage(turned(shownImage_, shownAngle_));
}

// Turns the picture by half a turn: 0 becomes 180, 90 becomes 270, and 270 becomes (270 + 180) %
// 360 = 90. With write access the new angle is also written in the session, where it waits for
// Commit. An image that is not null means ShowPicture had a picture row and database services when
// it read it.
void TZYLNamnKortarkiv::RotatePicture() {
    if (shownImage_.isNull())
        return;
    // Without write access the turn is on screen only, and no lock is taken. Loading the card
    // again brings back the stored angle.
    if (readOnly_) {
        shownAngle_ = (shownAngle_ + 180) % 360;
        pictureView_->SetImage(turned(shownImage_, shownAngle_));
        return;
    }
    platform::Session* session = zyl::queryInterface<IZylOracleDOADBServices>(GetDBServices())->GetSession();
    const QVariant id = pictures_->fieldByName(QStringLiteral("BILETE_ID"))->value();
    // The row stays locked until the card is saved or undone; another user's turn is
    // refused here rather than overwritten at the write.
    platform::Query lock;
    lock.setSession(session);
    lock.setSql(QStringLiteral("select stadnamn_rediger.laas_bilete(:id)"));
    lock.declareVariable(QStringLiteral("id"), platform::otInteger);
    lock.setVariable(QStringLiteral("id"), id);
    lock.execute();
    // Say the view shows 0 while someone else has saved 180. Half a turn from 0 would write 180,
    // which is already stored, so the user is shown 180 instead and can decide anew.
    const int stored = int(lock.fieldAsInteger(0));
    if (stored != shownAngle_) {
        // Turned and saved by someone else since it was read: show theirs, write nothing.
        shownAngle_ = stored;
        pictureView_->SetImage(turned(shownImage_, shownAngle_));
        ZylShowMessage(QString::fromUtf8(PictureTurnedElsewhere));
        return;
    }
    // The angle the viewer shows decides, not the row read before a write of its own.
    const int angle = (shownAngle_ + 180) % 360;
    platform::Query write;
    write.setSession(session);
    write.setSql(QStringLiteral("update v_bilete_registrer set roter_grader = :grader where bilete_id = :id"));
    write.declareVariable(QStringLiteral("grader"), platform::otInteger);
    write.declareVariable(QStringLiteral("id"), platform::otInteger);
    write.setVariable(QStringLiteral("grader"), angle);
    write.setVariable(QStringLiteral("id"), id);
    write.execute();
    // Changed only after the write has gone through, so an exception leaves shownAngle_ and the
    // picture on display in agreement.
    shownAngle_ = angle;
    pictureView_->SetImage(turned(shownImage_, shownAngle_));
}

// Gathers the fields for registering a card without changing tabs. The headword grid has the same
// source as the one on the Oppslag tab, so both stand on the same row and an edit in one belongs
// to the other too.
QWidget* TZYLNamnKortarkiv::CreateQuickPage() {
    quickPage_ = new QWidget(this);
    quickPage_->setObjectName(QStringLiteral("TabSheetHurtigregistrering"));
    auto* layout = new QHBoxLayout(quickPage_);
    auto* left = new QVBoxLayout;
    quickHeadwords_ = CreateGrid(quickPage_, "ZylDBGridHurtigregOppslag", parts_[0].source,
                                 {{"OPPSLAG_ID", nullptr}, {"STADNAMN_ID", nullptr}, {"OPPSLAGSFORM", "Oppslagsform"}});
    left->addWidget(GridWithButtons(quickPage_, quickHeadwords_, parts_[0]), 1);
    layout->addLayout(left, 1);

    auto* form = new QFormLayout;
    // This local box edits the card's own MERKNAD. It is not the member cardNote_, which takes the
    // status note on the card page.
    auto* cardNote = new QPlainTextEdit(quickPage_);
    cardNote->setObjectName(QStringLiteral("dxMemoHurtigregSetelmerknad"));
    ZylBindField(cardNote, cardSource_, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Setelmerknad"), cardNote);
    // Bound to no field: SetStatus sends the text along through GetStatusNote, and LoadObject
    // empties it.
    quickNote_ = new QPlainTextEdit(quickPage_);
    quickNote_->setObjectName(QStringLiteral("dxMemoHurtigreg2Statusmerknad"));
    form->addRow(QStringLiteral("Ny Statusmerknad"), quickNote_);
    form->addRow(boundCheckBox(quickPage_, "CheckBoxHurtigreg2NesteVedStatusendring", nextOnStatusChange_));
    currentStatus_ = readOnlyEdit(quickPage_, "DBEditGjeldandeStatus");
    // Shows the row that history_ stands on. That is the current status only while the cursor is
    // on the first row, hence the first() in SetStatus.
    ZylBindField(currentStatus_, historySource_, QStringLiteral("STATUS"));
    form->addRow(QStringLiteral("Status"), currentStatus_);
    currentStatusNote_ = readOnlyEdit(quickPage_, "DBEditGjeldandeStatusmerknad");
    ZylBindField(currentStatusNote_, historySource_, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Statusmerknad"), currentStatusNote_);
    auto* reserve = new QPushButton(reserveAction_->text(), quickPage_);
    reserve->setObjectName(QStringLiteral("ButtonReserverSetlar"));
    // The click goes through the action, so the button and the action share one slot, and
    // disabling the action stops the button's effect as well.
    connect(reserve, &QPushButton::clicked, reserveAction_, &QAction::trigger);
    form->addRow(reserve);
    layout->addLayout(form, 1);
    return quickPage_;
}

// The card's own fields are to the left, the status note and the history to the right. The MERKNAD
// box here and the one on the quick page are bound to the same field, so they edit one text.
QWidget* TZYLNamnKortarkiv::CreateCardPage() {
    cardPage_ = new QWidget(this);
    cardPage_->setObjectName(QStringLiteral("TabSheetNamnekort"));
    auto* layout = new QHBoxLayout(cardPage_);
    auto* form = new QFormLayout;
    QLineEdit* id = readOnlyEdit(cardPage_, "DBEditStadnamnId");
    ZylBindField(id, cardSource_, QStringLiteral("STADNAMN_ID"));
    form->addRow(QStringLiteral("Kort-id"), id);
    auto* archive = new QComboBox(cardPage_);
    archive->setObjectName(QStringLiteral("DBLookupComboBoxArkiv"));
    // The archive name is both key and shown text, so the card holds the name itself and no id.
    ZylBindLookup(archive, cardSource_, QStringLiteral("ARKIVNAMN"), archiveSource_, QStringLiteral("ARKIVNAMN"),
                  QStringLiteral("ARKIVNAMN"));
    form->addRow(QStringLiteral("Arkiv"), archive);
    // Some field names contain Ø, so names and captions are read as UTF-8. Read as Latin-1, the Ø
    // would become two characters and the field would not be found.
    const struct {
        const char* field;
        const char* caption;
    } edits[] = {{"INFORMANT_FØRENAMN", "Informant, førenamn"},   {"INFORMANT_ETTERNAMN", "Informant, etternamn"},
                 {"REGISTRANT_FØRENAMN", "Registrant, førenamn"}, {"REGISTRANT_ETTERNAMN", "Registrant, etternamn"},
                 {"REGISTRERINGSDATO_STRENG", "Registreringsdato"}};
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(cardPage_);
        edit->setObjectName(QStringLiteral("DBEdit") + QString::fromUtf8(e.field));
        ZylBindField(edit, cardSource_, QString::fromUtf8(e.field));
        form->addRow(QString::fromUtf8(e.caption), edit);
    }
    auto* note = new QPlainTextEdit(cardPage_);
    note->setObjectName(QStringLiteral("dxMemoMerknad"));
    ZylBindField(note, cardSource_, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Merknad"), note);
    layout->addLayout(form, 1);

    auto* status = new QVBoxLayout;
    status->addWidget(boundCheckBox(cardPage_, "CheckBoxNesteVedStatusendring", nextOnStatusChange_));
    status->addWidget(new QLabel(QStringLiteral("Statusmerknad (legges til ved statusendring)"), cardPage_));
    cardNote_ = new QPlainTextEdit(cardPage_);
    cardNote_->setObjectName(QStringLiteral("dxMemoNyStatusMerknad"));
    status->addWidget(cardNote_);
    historyGrid_ = CreateGrid(cardPage_, "ZylDBGridStatusHistorie", historySource_,
                              {{"STATUS_ID", nullptr},
                               {"STADNAMN_ID", nullptr},
                               {"DATO", "Dato"},
                               {"STATUS", "Status"},
                               {"BRUKARNAMN", "Brukarnamn"},
                               {"MERKNAD", "Merknad"}});
    // Shown once the user's roles are known.
    historyGrid_->setVisible(false);
    status->addWidget(historyGrid_, 1);
    layout->addLayout(status, 1);
    return cardPage_;
}

// The edits below the grid share its source, so they show and change the headword row selected
// there. The old forms at the bottom follow the same row.
QWidget* TZYLNamnKortarkiv::CreateHeadwordPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetOppslag"));
    auto* layout = new QVBoxLayout(page);
    headwordGrid_ = CreateGrid(page, "ZylDBGridOppslag", parts_[0].source,
                               {{"OPPSLAG_ID", nullptr},
                                {"STADNAMN_ID", nullptr},
                                {"OPPSLAGSFORM", "Oppslagsform"},
                                {"UTMERKINGSLEDD", "Utmerkingsledd"},
                                {"BINDELEDD", "Bindeledd"},
                                {"HOVUDLEDD", "Hovudledd"},
                                {"BUNDEN_ARTIKKEL", "Bunden artikkel"},
                                {"NORMERT", "Normert"}});
    layout->addWidget(GridWithButtons(page, headwordGrid_, parts_[0]), 1);
    auto* details = new QFormLayout;
    const struct {
        const char* field;
        const char* caption;
    } edits[] = {{"UTTALE", "Uttale"}, {"PREPOSISJON", "Preposisjon"}, {"DATIVFORM", "Dativform"}, {"SPRAAK", "Tolvek"}};
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("DBEditOppslag") + QString::fromLatin1(e.field));
        ZylBindField(edit, parts_[0].source, QString::fromLatin1(e.field));
        details->addRow(QString::fromUtf8(e.caption), edit);
    }
    // Kept as a member because ApplyWriteAccess sets its read-only state directly.
    headwordNote_ = new QPlainTextEdit(page);
    headwordNote_->setObjectName(QStringLiteral("dxMemoOppslagMerknad"));
    ZylBindField(headwordNote_, parts_[0].source, QStringLiteral("MERKNAD"));
    details->addRow(QStringLiteral("Merknad"), headwordNote_);
    layout->addLayout(details);
    layout->addWidget(GridWithButtons(page,
                                      CreateGrid(page, "ZylDBGridGamalForm", parts_[1].source,
                                                 {{"GAMALFORM_ID", nullptr}, {"OPPSLAG_ID", nullptr},
                                                  {"OPPSLAG", "Gamal form"}, {"DATO", "Dato"}, {"KJELDE", "Kjelde"}}),
                                      parts_[1]),
                      1);
    return page;
}

// Prepares what depends on the connection but not on a particular card: look-up lists, details,
// the history's visibility and the status menu. Without database services it stops after the
// action texts and leaves the data sets as they were.
void TZYLNamnKortarkiv::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    // The lists, and the details, which follow their masters from now on.
    QList<platform::DataSet*> opened = lists_ + QList<platform::DataSet*>{archives_, history_, pictures_};
    for (const Part& part : parts_)
        opened << part.dataSet;
    // Closing first makes a second call read the rows again. Among the parts a master is opened
    // ahead of its details. card_ is not in the list, as LoadObject opens it.
    for (platform::DataSet* dataSet : opened) {
        dataSet->close();
        dataSet->open();
    }
    // Users without this role do not get the history grid but still see the current status on the
    // quick page.
    historyGrid_->setVisible(services->HasRole(QStringLiteral("ZYLR_NAMN_KORTARKIV_ANSVARLEG")));
    BuildStatusMenu();
}

// Needs database services, which BrowserChanged has checked before the call. A status row becomes
// a checkable action owned by statusGroup_, and being created with the group as parent also makes
// it a member of the group.
void TZYLNamnKortarkiv::BuildStatusMenu() {
    // A second connect builds the menu anew, never twice over.
    for (QAction* action : statusGroup_->actions()) {
        // actions() hands out a copy of the list, so deleting inside the loop does not disturb it.
        // A deleted action leaves the group by itself.
        removeAction(action);
        delete action;
    }
    statusMenu_->clear();
    const std::unique_ptr<platform::DataSet> statuses =
        GetDBServices()->OpenDataSet(QStringLiteral("select status, hurtigtast from v_status order by rekkefolge"));
    for (; !statuses->eof(); statuses->next()) {
        const QString status = statuses->fieldByName(QStringLiteral("STATUS"))->asString();
        // A single & marks an access key in a menu text, so it is doubled: "A & B" is set as "A &&
        // B" and shown as "A & B". The unchanged status goes into data() and the lambda, because
        // the database and CheckCurrentStatus compare the real text.
        auto* action = new QAction(QString(status).replace(u'&', QStringLiteral("&&")), statusGroup_);
        action->setCheckable(true);
        action->setData(status);
        action->setShortcut(shortcutOf(statuses->fieldByName(QStringLiteral("HURTIGTAST"))->asString()));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // triggered follows a choice by the user and not setChecked, so ticking the current status
        // in CheckCurrentStatus does not set that status again.
        connect(action, &QAction::triggered, this, [this, status] { SetStatus(status); });
        statusMenu_->addAction(action);
        // The shortcuts work while the focus is inside the viewer.
        addAction(action);
    }
}

// Asks the database for the status each time the menu is about to open, so a tick left over from a
// click, a shortcut or another card is put right then. With no object, no services or no row,
// current stays empty and every tick is removed.
void TZYLNamnKortarkiv::CheckCurrentStatus() {
    QString current;
    if (!CurrentObjectID().isEmpty() && GetDBServices()) {
        platform::Query query;
        query.setSession(zyl::queryInterface<IZylOracleDOADBServices>(GetDBServices())->GetSession());
        query.setSql(QStringLiteral("select status from v_status_gjeldande where stadnamn_id = :id"));
        query.declareVariable(QStringLiteral("id"), platform::otInteger);
        query.setVariable(QStringLiteral("id"), CurrentObjectID().toLongLong());
        query.execute();
        if (!query.eof())
            current = query.fieldAsString(0);
    }
    for (QAction* action : statusGroup_->actions())
        action->setChecked(!current.isEmpty() && action->data().toString() == current);
}

// The quick page has its own note box. On any other tab the card page's box counts, even when the
// card page is not the one in front.
QString TZYLNamnKortarkiv::GetStatusNote() const {
    return (pages_->currentWidget() == quickPage_ ? quickNote_ : cardNote_)->toPlainText();
}

// Both boxes are set, so clearing the note in LoadObject leaves no text behind on the tab that is
// not in front.
void TZYLNamnKortarkiv::SetStatusNote(const QString& note) {
    quickNote_->setPlainText(note);
    cardNote_->setPlainText(note);
}

// Posts open edits, has the database set the status together with the note, and reads the history
// again. If the user has ticked it, the change is then committed and the next card is shown. The
// id comes from the open card's own row and not from CurrentObjectID.
void TZYLNamnKortarkiv::SetStatus(const QString& status) {
    // No card: nothing to change.
    if (!card_->isActive() || card_->isEmpty())
        return;
    if (readOnly_) {
        ZylShowError(QString::fromUtf8(NoWriteAccess));
        return;
    }
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Posting comes before the status change, so that edits in progress are in the session when
    // the commit below stores it.
    services->PostEdits(this);
    {
        // The wait cursor lives as long as this reference, so the inner block ends it when the
        // query is done.
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        platform::Query query;
        query.setSession(zyl::queryInterface<IZylOracleDOADBServices>(services)->GetSession());
        query.setSql(QStringLiteral("select stadnamn_rediger.sett_status(:id, :status, :merknad)"));
        query.declareVariable(QStringLiteral("id"), platform::otInteger);
        query.declareVariable(QStringLiteral("status"), platform::otString);
        query.declareVariable(QStringLiteral("merknad"), platform::otString);
        query.setVariable(QStringLiteral("id"), card_->fieldByName(QStringLiteral("STADNAMN_ID"))->value());
        query.setVariable(QStringLiteral("status"), status);
        query.setVariable(QStringLiteral("merknad"), GetStatusNote());
        query.execute();
    }
    // The new row is the history's first: the current status shows it.
    history_->refresh();
    history_->first();
    // Without the tick nothing is committed here, and the note stays in its box. With it, the
    // commit comes before BrowseNext so that the move starts with this card's changes stored. A
    // viewer without a browser commits and stays on its card.
    if (nextOnStatusChange_->isChecked()) {
        Commit();
        if (GetBrowser())
            BrowseNext();
    }
}

// Has the database function reserve cards, with 200 as its argument, and commits at once instead
// of waiting for the user to save. It does not depend on the open card, so it also works with
// none.
void TZYLNamnKortarkiv::ReserveCards() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    {
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        services->ExecSQL(QStringLiteral("select stadnamn_rediger.reserver_for_registrering(200)"), true);
    }
    // Goes straight to the services and not through the viewer's Commit, whose write check
    // concerns the open card and would refuse when that card is read-only.
    services->Commit();
}

// Opens the window for loading facsimiles and returns it, or null without a connection. The window
// gets the table id of V_BILETE in the session's current schema. The current card is not passed
// on, so none has to be open.
QWidget* TZYLNamnKortarkiv::OpenFacsimileLoading() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return nullptr;
    const QString schema = zyl::queryInterface<IZylOracleDBServices>(services)->GetCurrentSchema();
    TZylMetaData_Table* pictures = Table()->GetMetaData()->TableByName(QStringLiteral("V_BILETE"), schema);
    auto* window = new TZYLNamnKortarkivFaksimileInnlasting(services, pictures->TableID(), schema);
    // Without the main window's area (a viewer shown alone) a window of its own.
    if (!ZylShowMdiChild(window))
        window->show();
    return window;
}

// Refuses to save while a read-only card is open; with no card open the base class goes ahead.
// There is no return after ZylAbortOperation, so keeping the base Commit from running rests on
// that call not coming back.
void TZYLNamnKortarkiv::Commit() {
    if (card_->isActive() && !card_->isEmpty() && readOnly_) {
        ZylShowError(QString::fromUtf8(NoWriteAccess));
        ZylAbortOperation();
    }
    TZylCommonBasicObjectViewer::Commit();
}

// Closes the old card, empties the notes, asks for write access to the new card and only then
// opens it. An empty CurrentObjectID leaves the card closed and the viewer read-only. The details
// are not mentioned because they follow card_ as their master.
void TZYLNamnKortarkiv::LoadObject() {
    card_->close();
    SetStatusNote(QString());
    // The pictures are read anew with the card, a rolled-back turn included.
    shownPicture_.clear();
    // Read-only is the starting point, and only the database's answer below lifts it. If the id is
    // invalid or the query fails, readOnly_ stays true and the card stays closed.
    readOnly_ = true;
    if (!CurrentObjectID().isEmpty()) {
        bool isNumber = false;
        const qlonglong id = CurrentObjectID().toLongLong(&isNumber);
        // The bind variable is an integer, so an id such as "12a" is stopped here with a message
        // instead of being read as 0.
        if (!isNumber)
            throw platform::Exception(QStringLiteral("'%1' er ikke et gyldig heltall").arg(CurrentObjectID()));
        platform::Query access;
        access.setSession(zyl::queryInterface<IZylOracleDOADBServices>(GetDBServices())->GetSession());
        access.setSql(QStringLiteral("select stadnamn_rediger.har_skrivetilgang(:id)"));
        access.declareVariable(QStringLiteral("id"), platform::otInteger);
        access.setVariable(QStringLiteral("id"), id);
        access.execute();
        // Only the value 1 gives write access; any other number keeps the card read-only.
        readOnly_ = access.fieldAsInteger(0) != 1;
        card_->setVariable(QStringLiteral("ID"), id);
    }
    // Comes before the open, so the card's data set already has the right read-only state when its
    // row arrives.
    ApplyWriteAccess();
    if (!CurrentObjectID().isEmpty())
        card_->open();
}

// Carries readOnly_ over to the card, the parts, the grids and the headword note. Call it whenever
// readOnly_ changes, since the data sets and controls keep their own copies of the state.
void TZYLNamnKortarkiv::ApplyWriteAccess() {
    card_->setReadOnly(readOnly_);
    for (const Part& part : parts_)
        part.dataSet->setReadOnly(readOnly_);
    // findChildren searches all levels, so grids on any tab are found and a new one is covered
    // without being listed here. The history grid is left out because its rows are never edited by
    // hand.
    for (TZylGrid* grid : findChildren<TZylGrid*>())
        if (grid != historyGrid_)
            grid->setEditing(!readOnly_);
    headwordNote_->setReadOnly(readOnly_);
    UpdateActions();
}

// Adding needs open rows that may be written; deleting also needs at least one row. An open,
// writable but empty part therefore has + enabled and - disabled.
void TZYLNamnKortarkiv::UpdateActions() {
    for (const Part& part : parts_) {
        const bool modifiable = part.dataSet->isActive() && !part.dataSet->readOnly();
        part.add->setEnabled(modifiable);
        part.remove->setEnabled(modifiable && !part.dataSet->isEmpty());
    }
}

// Rows come and go without UpdateActions being called, so the + and - actions are brought up to
// date here again.
void TZYLNamnKortarkiv::Idle(QObject*, bool&) { UpdateActions(); }

QString TZYLNamnKortarkiv::GetNewObjectId() {
    ZylShowMessage(QStringLiteral("Metoden er ikke implementert"));
    return {};
}

namespace zylnamnkortarkiv {

// Makes the viewer class known to the package and registers the handler for status operations. No
// viewer is created here.
void InitializeViewerUnit() {
    PackageInit().RegisterViewer(ZylViewerClass<TZYLNamnKortarkiv>());
    RegisterStatusOperationHandler();
}

} // namespace zylnamnkortarkiv
