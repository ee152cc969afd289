#pragma once
// The sense-block sub-editor: one sense block of an article with its full number, its
// definition texts and its quotations (each in a definition-and-example frame) and its
// compound series, with the block shown as HTML below. Any node below a sense block binds
// the block itself; the datasets follow the bound node's path and the tree follows the
// focused grid's row. Renumbering the block moves it on the server, in the editor's
// transaction.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexIdleErrorGate.h"

#include <QList>

class ILeksBrimlexTableObjectList;
class QAction;
class TZylActionHandler;
class QLineEdit;
class QTabWidget;
class TZylDataSource;
class TZylFrameTydingDoeme;
class TZylGrid;
class TZylLeksBrimlexHtmlView;

class TZylLeksBrimlexDefinisjonViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexDefinisjonViewer(QWidget* owner);
    ~TZylLeksBrimlexDefinisjonViewer() override;

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }

    void DoTreeNodeChanged() override;
    bool GetReadOnly() override;
    void SetReadOnly(bool value) override;
    void DeleteNode(const zyl::Ref<IZylTreeNode>& node) override;
    void HideFieldGroup(quint8 group) override;
    void ShowFieldGroup(quint8 group) override;

    // For the frames.
    QString GetArtikkeltype();
    QString GetDefinisjonId();
    zyl::Ref<IZylTreeNode> SenseBlockNode() const { return senseBlockNode_; }
    void RefreshPreview();
    // Refreshes asked for between these are joined into one at the outermost release
    // (a paste or drop posts a row per object, each asking for one).
    void HoldPreview() { ++previewHeld_; }
    void ReleasePreview();

    void LoadDefinisjon();
    // Positions the datasets on a node path (deepest node first, the sense block last).
    void LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path);
    void SyncTreeWithCurrentRecord();
    // Moves the block to the number typed into the number edit, when it was changed.
    void MoveSenseBlock();
    bool Locating() const { return locating_; }

    // Whether the compound grid takes a drag of the table's objects (any number).
    bool CompoundAcceptsDrag(int tableId);
    // Compounds: a drop appends and posts one reference per object, numbered on; a paste
    // inserts the clipboard's references after turning meta-dictionary articles into
    // references to their articles (CreateArticlesForMetaArticles).
    void DropCompounds(int tableId, const QStringList& objectKeys);
    void PasteCompounds();
    void CreateArticlesForMetaArticles(ILeksBrimlexTableObjectList* objects);
    // The clipboard holds a table of the compound paste list or the meta-dictionary's.
    bool CompoundPasteOffered();

    platform::DataSet* const DataSetDefinisjonsdel;
    platform::DataSet* const DataSetDefSamansettingsrekkje;
    platform::DataSet* const DataSetDefSamansettingsrekkjeTilvisingar;
    TZylDataSource* const DataSourceDefinisjonsdel;
    TZylDataSource* const DataSourceDefSamansettingsrekkje;
    TZylDataSource* const DataSourceDefSamansettingsrekkjeTilvisingar;
    QLineEdit* DBEditFulltDefNr = nullptr;
    QTabWidget* PageControlDefDelar = nullptr;
    QWidget* TabSheetTydingstekst = nullptr;
    QWidget* TabSheetSitat = nullptr;
    QWidget* TabSheetSamansetting = nullptr;
    TZylFrameTydingDoeme* FrameTyding = nullptr;
    TZylFrameTydingDoeme* FrameDoeme = nullptr;
    TZylGrid* DBGridSms = nullptr;
    TZylGrid* DBGridSmsKryssref = nullptr;
    TZylLeksBrimlexHtmlView* HTMLViewerDefTekst = nullptr;
    QAction* ActionReloadHtml = nullptr;
    QAction* ActionCopyHTML = nullptr;
    QAction* ActionPrintHTML = nullptr;
    QAction* ActionDisplayHierarcy = nullptr;
    TZylActionHandler* const ZylActionHandlerSamansettingKrysstilvising;

private:
    void buildDataSets();
    void buildLayout();
    void buildSeriesGrids();
    void buildPreview();
    void buildCompoundHandler();
    int NextCompoundOrder();
    void Idle(QObject* sender, bool& done);
    void SeriesNewRecord(platform::DataSet* dataSet);
    void CompoundNewRecord(platform::DataSet* dataSet);
    void BeforePost(platform::DataSet* dataSet);
    void AfterPost(platform::DataSet* dataSet);
    zyl::Ref<IZylTreeNode> SeriesNode();
    void SetSeriesPageEnabled(bool enabled);

    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylTreeNode> senseBlockNode_;
    zyl::Ref<IZylTreeNode> artikkelNode_;
    QString compoundPasteList_;
    bool locating_ = false;
    int stateBeforePost_ = 0;
    int previewHeld_ = 0;
    bool previewPending_ = false;
    TZylIdleErrorGate idleGate_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZylLeksBrimlexDefinisjonViewer::Idle)};
};

// Holds the sense-block preview for a scope: its refreshes are joined into one at the end.
class TZylPreviewBatch {
public:
    explicit TZylPreviewBatch(TZylLeksBrimlexDefinisjonViewer* viewer) : viewer_(viewer) { viewer_->HoldPreview(); }
    ~TZylPreviewBatch();
    TZylPreviewBatch(const TZylPreviewBatch&) = delete;
    TZylPreviewBatch& operator=(const TZylPreviewBatch&) = delete;

private:
    TZylLeksBrimlexDefinisjonViewer* viewer_;
};
