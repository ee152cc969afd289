/*
 * Shows the change log of one slip as a splitter with a grid of entries and a read-only memo for
 * the current entry's text. Grid and memo hang on the same TZylDataSource, so moving in the grid
 * moves the memo too. SetDBServices hands the dataset its connection and has to come before
 * ShowNodeObject, which reruns the select for the node's slip. Nothing here writes: the dataset is
 * read-only and DeleteNodeObject ends in an exception.
 */
#include "viewers/slips/Fra_LeksSetelLogg.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>

TFrameLeksSetelLogg::TFrameLeksSetelLogg(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      grid_(nullptr),
      tekst_(nullptr)
{
    setObjectName(QStringLiteral("FrameLeksSetelLogg"));
    dataSet_->setObjectName(QStringLiteral("DataSet"));
    dataSet_->setSql(QStringLiteral("select setel_id, \"logg#status\", \"logg#bruker\", \"logg#dato\", \"logg#tekst\" "
                                    "from \"v_logg#setel\" where setel_id = :setel_id order by \"logg#dato\" desc"));
    dataSet_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    dataSet_->setReadOnly(true);
    source_->setDataSet(dataSet_);

    auto* splitter = new QSplitter(this);
    grid_ = new TZylGrid(splitter);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setDataSource(source_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    const struct {
        const char* field;
        const char* caption;
        TZylGridColumnClass kind;
    } columns[] = {{"SETEL_ID", nullptr, TZylGridColumnClass::Mask},
                   {"LOGG#STATUS", "Status", TZylGridColumnClass::Mask},
                   {"LOGG#BRUKER", "Brukar", TZylGridColumnClass::Mask},
                   {"LOGG#DATO", "Dato", TZylGridColumnClass::Date}};
    // A null caption marks a field that is fetched but not shown: SETEL_ID gets its own field name
    // as caption and stays hidden, while LOGG#STATUS becomes a visible "Status" column.
    for (const auto& c : columns) {
        TZylGridColumn* column = grid_->createColumn(c.kind);
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(c.caption ? QString::fromUtf8(c.caption) : QString::fromLatin1(c.field));
        column->setVisible(c.caption != nullptr);
    }
    tekst_ = new QPlainTextEdit(splitter);
    tekst_->setObjectName(QStringLiteral("DBMemoTekst"));
    tekst_->setReadOnly(true);
    tekst_->setLineWrapMode(QPlainTextEdit::NoWrap);
    ZylBindField(tekst_, source_, QStringLiteral("LOGG#TEKST"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void TFrameLeksSetelLogg::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (services)
        services->AssignConnectionTo(dataSet_);
}

void TFrameLeksSetelLogg::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* log = qobject_cast<TZylTreeNodeLeksSetelLoggObjekt*>(obj);
    ZYL_ASSERT(log);
    // The variable is set while the dataset is closed, so the open runs the select with the new
    // slip's id; without the close the rows of the slip shown before could remain.
    dataSet_->close();
    dataSet_->setVariable(QStringLiteral("setel_id"), log->SetelId());
    dataSet_->open();
}

void TFrameLeksSetelLogg::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    // The base class has run by now, but the throw means a caller never sees this method return
    // normally.
    throw platform::Exception(QStringLiteral("Kan ikkje slette logg"));
}
