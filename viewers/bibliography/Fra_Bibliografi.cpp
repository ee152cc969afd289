#include "viewers/bibliography/Fra_Bibliografi.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/TreeList.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "viewers/bibliography/Fra_BibliografiHoved.h"
#include "viewers/bibliography/U_BibliografiInit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>

TZylTreeNodeBibliografiFeltObject::TZylTreeNodeBibliografiFeltObject(QObject* owner, qint64 biblId,
                                                                     const QString& feltkode, int lpnrFelt,
                                                                     const QString& feltText)
    : TZylBasicTreeNodeObject(nullptr, owner), biblId_(biblId), feltkode_(feltkode), lpnrFelt_(lpnrFelt),
      feltText_(feltText)
{
    ImageIndex = 2;
    SetCaptionText(QStringLiteral("[%1] %2").arg(feltkode, feltText));
}

TBibliographyViewer::TBibliographyViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylObjectViewerFrame(owner, metaController, tableId, QStringLiteral("Bibliography")),
      cardStructure_(new platform::TreeList(this)),
      recordQuery_(new platform::Query(this)),
      fieldQuery_(new platform::Query(this))
{
    treeImages_.AddStrip(QImage(QStringLiteral(":/bibliography/images/bibliografi.png")), Qt::transparent);
    cardStructure_->setObjectName(QStringLiteral("CardStructure"));
    cardStructure_->setHeaderHidden(true);
    cardStructure_->setImages([this](int index) { return treeImages_.Icon(index); });
    // Freeing a row frees its object, children first.
    cardStructure_->OnDeletingNode = [](platform::TreeListNode* node) { delete ZylNodeObject(node); };
    cardStructure_->OnChangeNode = [](platform::TreeListNode*, platform::TreeListNode* node) {
        TZylBasicTreeNodeObject* object = ZylNodeObject(node);
        if (object && object->Viewer())
            object->Show();
    };
    cardStructure_->OnError = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            ZylShowError(e.message());
        }
    };

    // The frames share one cell; the one shown is raised above the others.
    auto* frames = new QWidget(this);
    auto* cell = new QGridLayout(frames);
    cell->setContentsMargins(0, 0, 0, 0);
    frameHoved_ = new TFrameBibliografiHoved(frames);
    cell->addWidget(frameHoved_, 0, 0);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(cardStructure_);
    splitter->addWidget(frames);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    recordQuery_->setSql(QStringLiteral(
        "select bibl_id, forfattar_tittel from zyl_leks_setlark.v_bibliografi where bibl_id = :bibl_id"));
    recordQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    fieldQuery_->setSql(QStringLiteral(
        "select bibl_id, t1.feltkode, lpnr_felt, delfelt_tekst from zyl_leks_setlark.v_bibl_litt_delfelt_forste t1,"
        " zyl_leks_setlark.v_bibl_normarc_feltkode t2 where bibl_id = :bibl_id and t1.feltkode = t2.feltkode"
        " order by sortering, lpnr_felt"));
    fieldQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
}

TBibliographyViewer::~TBibliographyViewer()
{
    // The handlers reach back into this viewer.
    cardStructure_->clearHandlers();
    L1DebugWindow().Print(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" dør"));
}

void TBibliographyViewer::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&)
{
    const qint64 id = ZylStrToInt(objectId);
    ClearTree();
    currentBiblId_ = id;
    LoadRecord();
}

void TBibliographyViewer::ClearObject(bool newObject)
{
    if (newObject) {
        TZylObjectViewerFrame::ClearObject(newObject);
        return;
    }
    ClearTree();
}

void TBibliographyViewer::ClearTree()
{
    cardStructure_->clear();
    frameHoved_->hide();
    currentBiblId_ = -1;
}

void TBibliographyViewer::LoadRecord()
{
    platform::TreeListNode* recordNode = nullptr;
    TZylTreeNodeBibliografiHovedObject* record = nullptr;
    cardStructure_->beginUpdate();
    try {
        cardStructure_->clear();
        recordQuery_->setVariable(QStringLiteral("bibl_id"), currentBiblId_);
        recordQuery_->execute();
        if (!recordQuery_->eof()) {
            record = new TZylTreeNodeBibliografiHovedObject(frameHoved_, this, currentBiblId_,
                                                            recordQuery_->field(1).toString());
            recordNode = cardStructure_->addChild(nullptr);
            record->SetNode(recordNode);
            fieldQuery_->setVariable(QStringLiteral("bibl_id"), currentBiblId_);
            fieldQuery_->execute();
            for (; !fieldQuery_->eof(); fieldQuery_->next()) {
                auto* field = new TZylTreeNodeBibliografiFeltObject(
                    this, currentBiblId_, fieldQuery_->field(1).toString(), int(fieldQuery_->fieldAsInteger(2)),
                    fieldQuery_->field(3).toString());
                field->SetNode(cardStructure_->addChild(recordNode));
                field->UpdateNode();
            }
            fieldQuery_->close();
        }
        recordQuery_->close();
    } catch (...) {
        cardStructure_->endUpdate();
        throw;
    }
    cardStructure_->endUpdate();
    if (record) {
        record->UpdateNode();
        cardStructure_->setExpanded(recordNode, true);
        cardStructure_->setFocusedNode(recordNode);
        record->Show();
    }
}

void TBibliographyViewer::BrowserChanged()
{
    TZylObjectViewerFrame::BrowserChanged();
    const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
    if (services)
        services->AssignConnectionToAll(this);
}

void RegisterBibliographyViewer()
{
    zylbibliografi::PackageInit().RegisterViewer(ZylViewerClass<TBibliographyViewer>());
}
