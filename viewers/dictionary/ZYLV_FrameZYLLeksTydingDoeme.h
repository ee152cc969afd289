#pragma once
// The definition-and-example frame of a sense block: with panel type 0 its definition
// texts, with panel type 1 its quotations and examples, and for the current text record
// its usage labels, cross references, literature and places, with the inline tags of the
// texts. The sense-block sub-editor owns two of them and gives them their master, the
// tree and the preview; like the sub-editors the frame keeps the tree on its rows.

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QList>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TZylActionHandler;
class TZylDataSource;
class TZylDropdownMenuButton;
class TZylGrid;
class TZylLeksBrimlexDefinisjonViewer;
class TZylLeksBrimlexSearchColumn;
class TZylSearchDialog;
class ILeksBrimlexTableObjectList;

namespace platform {
class DataSet;
class DatabaseError;
}

class TZylFrameTydingDoeme : public QWidget {
    Q_OBJECT
public:
    explicit TZylFrameTydingDoeme(TZylLeksBrimlexDefinisjonViewer* owner);
    ~TZylFrameTydingDoeme() override;

    int PanelType() const { return panelType_; }
    void SetPanelType(int panelType);
    // The node type of the frame's text records; an unknown panel type raises.
    QString GetBasisNodetype() const;
    void SetMasterDataSet(platform::DataSet* master);
    void OpenDataSets();
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    void HideFieldGroup(quint8 group);
    void ShowFieldGroup(quint8 group);

    zyl::Ref<IZylTreeNode> LocateTydingNode();
    zyl::Ref<IZylTreeNode> FindNodeForCurrentRecord();
    // Positions the datasets on a node path (deepest node first).
    void LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path);
    void DeleteNode(const zyl::Ref<IZylTreeNode>& node);
    // Makes sure details have a text record to belong to.
    void EnsureTextRecord();
    void ApplyArticleTypeRules();
    // Enables the four tag actions for the focused grid cell (run at idle time).
    void UpdateTagActions();
    void SetInlineTag(QAction* action);
    bool IsOlderSource(const QVariant& biblId);

    // Cross references of the text records.
    QString CrossReferencePasteList() const { return pasteList_; }
    bool InCrossReferencePasteList(int tableId) const;
    bool AcceptsDrag(int tableId) const;
    // Appends and posts one separate reference per object, numbered on.
    void DropReferences(int tableId, const QStringList& objectKeys);
    // Pastes the clipboard's references into the grid (the cross-reference grid or, as
    // inline markers, the text grid).
    void PasteReferences(TZylGrid* target);
    void DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(int button);

    platform::DataSet* const DataSetTyding;
    platform::DataSet* const DataSetTydingBruksmarkering;
    platform::DataSet* const DataSetBruksmarkeringLookup;
    platform::DataSet* const DataSetTydingKrysstilvising;
    platform::DataSet* const DataSetTydingLitteratur;
    platform::DataSet* const DataSetTydingHeimfesting;
    platform::DataSet* const DataSetAltHeimfestingLookup;
    TZylDataSource* const DataSourceTyding;
    TZylDataSource* const DataSourceTydingBruksmarkering;
    TZylDataSource* const DataSourceTydingKrysstilvising;
    TZylDataSource* const DataSourceTydingLitteratur;
    TZylDataSource* const DataSourceTydingHeimfesting;
    TZylDropdownMenuButton* ButtonSettInnTagg = nullptr;
    QMenu* MenuTagg = nullptr;
    QAction* ActionOrdform = nullptr;
    QAction* ActionMaal = nullptr;
    QAction* ActionOrgKursiv = nullptr;
    QAction* ActionSitatInnskot = nullptr;
    TZylGrid* DBGridTyding = nullptr;
    TZylGrid* DBGridBruksmarkering = nullptr;
    TZylGrid* DBGridDefTydingKrysstilvising = nullptr;
    TZylGrid* DBGridLitteratur = nullptr;
    TZylGrid* DBGridHeimfesting = nullptr;
    QComboBox* DBLookupEditAltHeimfesting = nullptr;
    QLabel* DBTextAltHeimfesting = nullptr;
    TZylSearchDialog* const ZylSearchDialogLitteratur;
    TZylSearchDialog* const ZylSearchDialogHeimfesting;
    TZylActionHandler* const ZylActionHandlerKrysstilvising;
    TZylActionHandler* const ZylActionHandlerTyding;

private:
    BrimlexNode BasisNode() const;
    void buildDataSets();
    void buildCrossReferenceDataSet();
    void buildLayout();
    void buildCrossReferenceGrid();
    void buildTagActions();
    void buildSearchDialogs();
    void buildPasteHandlers();
    void buildDropTargets();
    void InitConnections();
    void FillAltHeimfesting();
    void DataSetTydingNewRecord(platform::DataSet* dataSet);
    void NumberNewText(platform::DataSet* dataSet);
    bool DataSetTydingInsertRefused(platform::DataSet* dataSet, const platform::DatabaseError& error, int attempt);
    void DataSetTydingLitteraturNewRecord(platform::DataSet* dataSet);
    void DataSetTydingKrysstilvisingNewRecord(platform::DataSet* dataSet);
    void BeforePost(platform::DataSet* dataSet);
    void AfterPost(platform::DataSet* dataSet);
    // The first free order number of the current text record's cross references.
    int NextCrossReferenceOrder();
    bool CanPaste() const;
    zyl::Ref<IZylTreeNode> FindDetailNode(platform::DataSet* dataSet);
    QString DetailNodeId(platform::DataSet* dataSet) const;
    zyl::Ref<IZylTreeview> Treeview() const;

    TZylLeksBrimlexDefinisjonViewer* owner_;
    int panelType_ = 0;
    zyl::Ref<IZylDBServices> services_;
    QString pasteList_;
    int stateBeforePost_ = 0;
    bool readOnly_ = false;
    bool fillingAltHeimfesting_ = false;
    bool numberingRows_ = false;   // a paste or drop sets the rows' order numbers
    TZylLeksBrimlexSearchColumn* searchLitteratur_ = nullptr;
    TZylLeksBrimlexSearchColumn* searchHeimfesting_ = nullptr;
};
