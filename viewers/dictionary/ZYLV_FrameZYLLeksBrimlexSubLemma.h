#pragma once
// The lemma sub-editor: the article's headwords, for each its grammar (word class and
// state) and for each grammar entry its inflections, with the headword section shown as
// HTML below. For a sub-article it edits the headwords and the introduction instead of the
// grammar. Grids and tree follow each other: a focused node positions the grids, a move in
// a grid focuses the matching node silently, a posted new row gets its node.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexIdleErrorGate.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

#include <QList>

class QAction;
class QLineEdit;
class TZylActionHandler;
class TZylGridColumn;
class ILeksBrimlexTableObjectList;
class TZylSearchDialog;
class QSplitter;
class TZylDataSource;
class TZylGrid;
class TZylGridDropTarget;
class TZylLeksBrimlexHtmlView;

namespace platform {
class Package;
}

class TZylLeksBrimlexLemmaViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexLemmaViewer(QWidget* owner);
    ~TZylLeksBrimlexLemmaViewer() override;

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    // An empty node unbinds; the bound node again does nothing.
    void SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node);
    zyl::Ref<IZylTreeNode> GetArtikkelNode() const { return artikkelNode_; }
    QString GetArtikkelId() const;
    QString GetArtikkeltype() const;

    void DoTreeNodeChanged() override;
    bool GetReadOnly() override;
    void SetReadOnly(bool value) override;
    void PageActivated() override {}
    void DeleteNode(const zyl::Ref<IZylTreeNode>& node) override;
    platform::DataSet* DataSetForNode(const zyl::Ref<IZylTreeNode>& node) override;

    // Positions the datasets on a node path from a node (first) up to its article node.
    void LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path);
    // Focuses the node of the current row of the focused grid, silently.
    void SyncTreeWithCurrentRecord();
    // Runs before every update of the shared commands while the focus lies in the frame:
    // the tree follows the grids then as well as at idle time. Nothing more is decided
    // here (false).
    bool UpdateAction(QAction* action);
    void RefreshPreview();
    bool Locating() const { return locating_; }
    // The table ids an inflection may reference, each between two "#".
    QString InflectionPasteList() const { return pasteList_; }

    // Column validations: the typed word class or state, replaced by the one chosen.
    void DBGridGrammatikkORDKLASSEValidate(TZylGridColumn& column, QString& text);
    void DBGridGrammatikkTILSTANDValidate(TZylGridColumn& column, QString& text);
    void DBGridBoyingsformTILSTANDValidate(TZylGridColumn& column, QString& text);
    // The edit buttons: the whole list, the chosen value into text; false on cancel.
    bool DBGridGrammatikkORDKLASSEEditButtonClick(QString& text);
    bool TilstandEditButtonClick(QString& text);

    // Inflection references: "#" + the table id + "#" in the paste list.
    bool InInflectionPasteList(int tableId) const;
    // Appends a row in edit for the first pasteable object (its key must be a whole
    // number); a second one raises. Objects of other tables are skipped.
    void PasteInflectionReferences(ILeksBrimlexTableObjectList* objects);
    // Whether a drag of count objects of the table may drop on the inflection grid (not
    // on a read-only article).
    bool DBGridBoyingsformAcceptsDrag(int tableId, int count) const;
    // Appends a row, left in edit, referring to the dropped object.
    void DBGridBoyingsformDragDrop(int tableId, const QString& objectKey);
    // The reference button: shows the row's referenced object.
    void DBGridBoyingsformXREF_TEKSTButtonClick(int button);

    // Node ids of the current rows, as the tree's queries write them.
    QString LemmaNodeId() const;
    QString GrammatikkNodeId() const;
    QString BoyingsformNodeId() const;

    platform::DataSet* const DataSetLemma;
    platform::DataSet* const DataSetGrammatikk;
    platform::DataSet* const DataSetBoyingsform;
    platform::DataSet* const DataSetUnderartikkel;
    platform::Package* const OraclePackageRediger;
    TZylDataSource* const DataSourceLemma;
    TZylDataSource* const DataSourceGrammatikk;
    TZylDataSource* const DataSourceBoyingsform;
    TZylDataSource* const DataSourceUnderartikkel;
    QWidget* PanelUnderartikkelInnleiing = nullptr;
    QLineEdit* DBEditUnderartikkelInnleiing = nullptr;
    TZylGrid* DBGridLemma = nullptr;
    QSplitter* SplitterLemmaGrammatikk = nullptr;
    QWidget* PanelGrammatikk = nullptr;
    TZylGrid* DBGridGrammatikk = nullptr;
    TZylGrid* DBGridBoyingsform = nullptr;
    // Objects dragged from a search window onto the inflection grid.
    TZylGridDropTarget* DBGridBoyingsformDropTarget = nullptr;
    TZylLeksBrimlexHtmlView* HTMLViewerOppslagTekst = nullptr;
    // The preview's pop-up menu; more items may follow these.
    QAction* ActionHTMLRefresh = nullptr;
    QAction* ActionHTMLCopy = nullptr;
    QAction* ActionHTMLPrint = nullptr;
    TZylSearchDialog* const ZylSearchDialogOrdklasse;
    TZylSearchDialog* const ZylSearchDialogTilstand;
    TZylActionHandler* const ZylActionHandlerBoyingsform;

private:
    void buildDataSets();
    void buildLayout();
    void buildGrids();
    void buildSearchDialogs();
    void ValidateTilstand(QString& text);
    void buildPasteHandler();
    void buildDropTarget();
    void AppendReference(int tableId, const QString& objectKey, bool titleAsForm);
    // Runs the dialog with its AutoReturn off, restored on every way out.
    static bool ExecuteListingAll(TZylSearchDialog* dialog);
    void Idle(QObject* sender, bool& done);
    // The tree following the grids under the idle rule.
    void SyncTreeGated();
    void DataSetLemmaApplyRecord(platform::DataSet* dataSet, char action, bool& applied);
    void DataSetGrammatikkNewRecord(platform::DataSet* dataSet);
    void DataSetBoyingsformNewRecord(platform::DataSet* dataSet);
    void AfterPost(platform::DataSet* dataSet);
    zyl::Ref<IZylTreeNode> FindLemmaNode() const;
    zyl::Ref<IZylTreeNode> FindGrammatikkNode() const;
    zyl::Ref<IZylTreeNode> FindBoyingsformNode() const;
    zyl::Ref<IZylTreeNode> AddLemmaNode();
    void ShowFieldsForArticleType(bool underartikkel);

    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylTreeNode> artikkelNode_;
    QString pasteList_;
    bool locating_ = false;
    // Set while a dialog opened by a validation runs: the focus it takes commits the
    // cell again, which must not validate a second time.
    bool validating_ = false;
    TZylIdleErrorGate idleGate_;
    // The state of a dataset just before its post, read after it (which sees browse).
    int stateBeforePost_ = 0;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZylLeksBrimlexLemmaViewer::Idle)};
};
