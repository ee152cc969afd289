/*
 * Edits one row of v_setel through controls bound to source_, and finds the registrant's name with
 * a query of its own, since the row holds only the id. Showing a node puts its id into dataSet_
 * and reopens it; the data source then signals the change, and that signal refreshes the name
 * beside the id. Leaving the registrant field refreshes it too. Deletion goes through deleteQuery_
 * after a question, not through the dataset. SetDBServices() gives the queries their connection,
 * so it has to come before a node is shown or deleted.
 */
#include "viewers/slips/Fra_LeksSetelBasis.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Builds statements, bindings and layout once; no row is read here. Later calls only change the
// values of the declared variables.
TFrameLeksSetelBasis::TFrameLeksSetelBasis(QObject* owner)
    : TFrameLeksSetelEdit(owner),
      nameQuery_(new platform::Query(this)),
      setelId_(new QLabel(this)),
      kontekst_(new QPlainTextEdit(this)),
      aar_(new QLineEdit(this)),
      registrant_(new QLineEdit(this)),
      registrantName_(new QLabel(this)),
      informant_(new QPlainTextEdit(this)),
      kommentar_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelBasis"));
    dataSet_->setSql(QStringLiteral("select setel_id, status, registrant_id, informant, kontekst, kommentar, aar, rowid "
                                    "from v_setel where setel_id = :setel_id"));
    dataSet_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    // "strict" makes anything but exactly one matching row an error, so an unknown id arrives in
    // ShowRegistrantName() as an exception and not as an empty result.
    nameQuery_->setSql(QStringLiteral(
        "begin select personnamn into strict :personnamn from v_registrant where registrant_id = :id; end;"));
    nameQuery_->declareVariable(QStringLiteral("personnamn"), platform::otString);
    nameQuery_->declareVariable(QStringLiteral("id"), platform::otInteger);
    deleteQuery_->setSql(QStringLiteral("delete from v_setel where setel_id = :SETEL_ID"));
    deleteQuery_->declareVariable(QStringLiteral("SETEL_ID"), platform::otInteger);

    setelId_->setObjectName(QStringLiteral("DBTextSetelId"));
    kontekst_->setObjectName(QStringLiteral("DBMemoKontekst"));
    kontekst_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A plain text edit would otherwise take Tab as text; with this the key moves on to the next
    // control, as it does in the single-line fields.
    kontekst_->setTabChangesFocus(true);
    aar_->setObjectName(QStringLiteral("DBEditAar"));
    registrant_->setObjectName(QStringLiteral("DBEditRegistrant"));
    registrantName_->setObjectName(QStringLiteral("LabelRegistrantNamn"));
    informant_->setObjectName(QStringLiteral("DBMemoInformant"));
    informant_->setTabChangesFocus(true);
    kommentar_->setObjectName(QStringLiteral("DBMemoKommentar"));
    kommentar_->setTabChangesFocus(true);
    ZylBindField(setelId_, source_, QStringLiteral("SETEL_ID"));
    ZylBindField(kontekst_, source_, QStringLiteral("KONTEKST"));
    ZylBindField(aar_, source_, QStringLiteral("AAR"));
    ZylBindField(registrant_, source_, QStringLiteral("REGISTRANT_ID"));
    ZylBindField(informant_, source_, QStringLiteral("INFORMANT"));
    ZylBindField(kommentar_, source_, QStringLiteral("KOMMENTAR"));
    // The frame watches the field's events from outside, so eventFilter() can react when focus
    // leaves it without a subclass of QLineEdit.
    registrant_->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    // The buddy makes the label's mnemonic work: Alt+R on "Å&r:" puts the focus in aar_. A label
    // without a buddy would only show the ampersand.
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(new QLabel(QStringLiteral("Setel-id:"), this), 0, 0);
    grid->addWidget(setelId_, 0, 1);
    grid->addWidget(caption(QStringLiteral("Å&r:"), aar_), 0, 2);
    grid->addWidget(aar_, 0, 3);
    grid->addWidget(caption(QStringLiteral("&Kontekst:"), kontekst_), 1, 0, Qt::AlignTop);
    grid->addWidget(kontekst_, 1, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Inn&samlar:"), registrant_), 2, 0);
    grid->addWidget(registrant_, 2, 1);
    grid->addWidget(registrantName_, 2, 2, 1, 2);
    grid->addWidget(caption(QStringLiteral("In&formant:"), informant_), 3, 0, Qt::AlignTop);
    grid->addWidget(informant_, 3, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Ko&mmentar:"), kommentar_), 4, 0, Qt::AlignTop);
    grid->addWidget(kommentar_, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // The memo rows share spare height 2:1:1, so of 400 pixels the context gets about 200 and
    // informant and comment about 100 each. Rows 0 and 2 have no stretch and stay at their natural
    // height.
    grid->setRowStretch(1, 2);
    grid->setRowStretch(3, 1);
    grid->setRowStretch(4, 1);

    // These are the changes after which another id can be current without the registrant field
    // losing focus: a newly opened row, a move to another row, and a cancelled edit that brings
    // the old id back. Other changes run no lookup.
    connect(source_, &TZylDataSource::dataChanged, this, [this](platform::DataSetChange change, int) {
        if (change == platform::DataSetChange::Opened || change == platform::DataSetChange::Scrolled
            || change == platform::DataSetChange::Cancelled)
            ShowRegistrantName();
    });
}

// The base class connects dataSet_ and deleteQuery_, so only nameQuery_ is left to do here. Null
// services leave its connection as it was.
void TFrameLeksSetelBasis::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TFrameLeksSetelEdit::SetDBServices(services);
    if (services)
        services->AssignConnectionTo(nameQuery_);
}

// The dataset is closed before the variable changes and then opened, so the row is read anew each
// time, even for the node already shown. The opening also triggers the name lookup through the
// dataChanged connection.
void TFrameLeksSetelBasis::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TFrameLeksSetelEdit::ShowNodeObject(obj);
    auto* slip = qobject_cast<TZylTreeNodeLeksSetelObject*>(obj);
    ZYL_ASSERT(slip);
    dataSet_->close();
    dataSet_->setVariable(QStringLiteral("setel_id"), slip->SetelId());
    dataSet_->open();
}

void TFrameLeksSetelBasis::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TFrameLeksSetelEdit::DeleteNodeObject(obj);
    // The answer is the index of the chosen caption: 0 is "&Slett", 1 is "&Avbryt". Only 0 may go
    // on. The delete follows directly below, so the abort call is relied on to leave this method.
    const int answer = ZylMessageDlgEx(
        QStringLiteral("Slett setel"), ZylMessageType::Confirmation,
        QStringLiteral("Denne operasjonen vil slette setelen frå databasen. Vil du slette setelen?"), {},
        {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1, QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    // Cancelled: the viewer keeps slip and tree.
    if (answer != 0)
        ZylAbortOperation();
    deleteQuery_->setVariable(QStringLiteral("SETEL_ID"), qobject_cast<TZylTreeNodeLeksSetelObject*>(obj)->SetelId());
    deleteQuery_->execute();
    // Closed so that the bound controls do not keep showing a row that has been deleted.
    dataSet_->close();
}

// The id comes from the dataset's field, not from the text in registrant_. The name starts out
// empty, so a closed dataset, an empty one and a null id all blank the label without running the
// query.
void TFrameLeksSetelBasis::ShowRegistrantName()
{
    QString name;
    // The name is only an aid to the reader, so a failed lookup must not disturb the editing or a
    // change of focus. An id that matches no registrant simply gives an empty label.
    try {
        platform::Field* id = dataSet_->isActive() ? dataSet_->findField(QStringLiteral("REGISTRANT_ID")) : nullptr;
        if (id && !dataSet_->isEmpty() && !id->isNull()) {
            nameQuery_->setVariable(QStringLiteral("id"), id->asInteger());
            nameQuery_->execute();
            name = nameQuery_->getVariable(QStringLiteral("personnamn")).toString();
        }
    } catch (const std::exception&) {
        name.clear();
    }
    registrantName_->setText(name);
}

// The event is only observed: it goes on to the base class, whose answer is returned, so the line
// edit's own focus handling is not cut off.
bool TFrameLeksSetelBasis::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == registrant_ && event->type() == QEvent::FocusOut)
        ShowRegistrantName();
    return TFrameLeksSetelEdit::eventFilter(watched, event);
}
