#pragma once
// The dictionary's article editor: one article at a time as a tree of its parts, with six
// docked sub-editors that edit the records behind the focused node. Everything the user
// does to an article stays in the session's open transaction until "Lagre" commits it or
// "Angre" rolls it back; whether the article may be changed is asked of the database.

#include "schema/Fra_CommonBasicObjectViewer.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeviewEventHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"

#include <QSet>

#include <functional>
#include <memory>
#include <QStringList>

class ILeksBrimlexArtikkelFilter;
class ILeksBrimlexTableObjectList;
class QAction;
class QMenu;
class TZylActionHandler;
class QSplitter;
class QToolButton;
class TImageList;
class TZylSearchDialog;
class QToolBar;
class TfraMetaTreeview;
class TZylLeksBrimlexArtikkelViewer;
class TZylLeksBrimlexDefinisjonViewer;
class TZylLeksBrimlexDockSites;
class TZylLeksBrimlexHakeparentesViewer;
class TZylLeksBrimlexLemmaViewer;
class TZylLeksBrimlexSubSorterar;
class TZylLeksBrimlexSubViewer;
class TZylLeksBrimlexTilvisingViewer;
class TZylLeksBrimlexHtmlView;
class TZylRecordActions;
class TZYLLeksBrimlexVelgTrenode;

namespace platform {
class DataSet;
class Package;
class Query;
} // namespace platform

class TZYLLeksBrimlexViewer : public TZylCommonBasicObjectViewer, public IZylLeksOrdbokViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLLeksBrimlexViewer";

    TZYLLeksBrimlexViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TZYLLeksBrimlexViewer() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // Leaves the current article (asking to save) and shows the given one; the one call
    // that shows the article just created keeps it and its changes without asking.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    // "Angre": rolls back and shows the same article again; one the rollback took away
    // (a new article) leaves the editor empty and the browser's list without its row.
    void ReloadObject() override;
    QString GetNewObjectId() override;
    // Makes a new article in the open transaction through rediger.ny_artikkel; its id, or
    // empty after the database's message was shown and the transaction rolled back to
    // where it stood. metaordbokId 0 or less: no meta article.
    QString CreateArticle(const QString& artikkeltype, const QString& ord, int homografnr, int metaordbokId);
    void SetReadOnlyAll(bool value);

    // IZylLeksOrdbokViewer
    void DockSubViewer(QWidget* subViewer, quint8 position) override;
    zyl::Ref<IZylTreeViewSystem> GetTreeViewSystem() override { return treeViewSystem_; }
    zyl::Ref<IZylTreeview> GetTreeview() override { return treeview_; }
    int GetTableId() override { return TableID(); }
    TImageList* GetSmallImages() override;
    zyl::Ref<IZYLMetaData> GetMetaData() override;
    int GetArtikkelTableId() override { return artikkelTableId_; }
    QString GetArtikkeltype() override;
    int GetMetaordbokArtikkelTableId() override { return metaordbokArtikkelTableId_; }
    platform::DataSet* GetArtikkelDataSet() override { return OracleDataSet; }
    QString GetStylesheetXML() override;
    int GetTableImageIndex(int tableId) override;
    TZylXSLT* GetXSLT() override;
    QString GetStatus() override;
    QString GetCurrentPersonId() override { return currentPersonId_; }
    bool IsReadOnly() override { return readOnly_; }
    void Rollback() override;
    void Commit() override;
    void PostPendingEdits() override;
    void ShowReferencedObject(int tableId, const QString& objectKey, const QString& argument) override;
    void ShowReferencedObjectByTable(const QString& tableName, const QString& schema, const QString& objectKey,
                                     const QString& argument) override;
    void RefreshEditability() override;

    // The actions, panes and field groups.
    void LocalizeActions();
    void SetDefaultStylesheet();
    void RefreshPreview();
    void ArrangePanes();
    void HideFieldGroupAll(quint8 group);
    void ShowFieldGroupAll(quint8 group);
    void ApplyHiddenFieldGroups();

    bool DefinitionMode() const { return definitionMode_; }
    // The paste-target lists ("#id#..."), one per reference table, in the order read.
    const QStringList& PasteTargets() const { return pasteTargets_; }
    const QSet<quint8>& HiddenFieldGroups() const { return hiddenFieldGroups_; }
    zyl::Ref<IZylTreeNode> RootNode() const { return rootNode_; }
    zyl::Ref<IZylTreeNode> ArticleNode() const { return articleNode_; }
    const zyl::Ref<TLeksBrimlexTreeviewEventHandler>& TreeviewEventHandler() const { return treeviewEventHandler_; }

    TZylLeksBrimlexArtikkelViewer* SubArtikkel() const { return subArtikkel_; }
    TZylLeksBrimlexLemmaViewer* SubLemma() const { return subLemma_; }
    TZylLeksBrimlexHakeparentesViewer* SubHakeparentes() const { return subHakeparentes_; }
    TZylLeksBrimlexDefinisjonViewer* SubDefinisjon() const { return subDefinisjon_; }
    TZylLeksBrimlexTilvisingViewer* SubTilvising() const { return subTilvising_; }
    TZylLeksBrimlexSubSorterar* SubSorterar() const { return subSorterar_; }
    // "Velg node", made with the editor and reused by every paste.
    TZYLLeksBrimlexVelgTrenode* VelgTrenode() const { return velgTrenode_; }
    // The six in the order they were created.
    QList<TZylLeksBrimlexSubViewer*> SubViewers() const;

    // Moving the focused tree part one place forward or backward in its list.
    bool CanMoveFocusedNode(bool forward);
    void MoveFocusedNode(bool forward);
    void ActionFlyttFramoverUpdate();
    void ActionFlyttFramoverExecute();
    void ActionFlyttBakoverUpdate();
    void ActionFlyttBakoverExecute();
    QAction* ActionFlyttFramover = nullptr;
    QAction* ActionFlyttBakover = nullptr;
    // Moving the selected parts under another sense block.
    void ActionFlyttTilTydingsbolkUpdate();
    void ActionFlyttTilTydingsbolkExecute();
    int GetArtikkelHomografnr();
    QString GetArtikkelOppslag();
    QAction* ActionFlyttTilTydingsbolk = nullptr;
    // Expanding the place lists of the selected sense blocks, texts and examples.
    void ActionEkspanderHeimfestingUpdate();
    void ActionEkspanderHeimfestingExecute();
    void ExpandHeimfestingForDefinisjon(const QString& definisjonId, bool recursive, bool deleteOld);
    void ExpandHeimfestingForTyding(const QString& tydingId, bool deleteOld);
    // Loads every definition and example node in node's loaded subtree again, each
    // keeping its expanded state.
    void ReloadTextNodes(const zyl::Ref<IZylTreeNode>& node);
    QAction* ActionEkspanderHeimfesting = nullptr;

    QAction* ActionNew() const;
    QAction* ActionCommit() const;
    QAction* ActionRollback() const;
    QAction* ActionPrevious() const;
    QAction* ActionNext() const;

    // The commands: their images and categories, tool bars, pop-up menus, status menu and
    // the preview's style sheet.
    void FillStatusMenu();
    // Posts, moves the article to status on the server, commits and reads back what may be edited.
    void SetStatus(const QString& status);
    void SelectPreviewFormat();
    // "Generer PDF": the open article through the print handler, as committed.
    void PrintArticle();
    void DisplayHTMLView();
    void DisplayEditForm();
    void DisplayTemporaryEditFields();
    void RefreshSubTree();
    void ExpandAllNodes();
    void CollapseAllNodes();
    void ToolButton9Click();
    // Sets the states the enable rules of the commands give.
    void UpdateCommands();
    // The editor's action of that name; nullptr when none is made.
    QAction* FindAction(const QString& name) const;

    TImageList* DatabaseImageList = nullptr;
    QWidget* ControlBar = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* ToolButtonNy = nullptr;
    QToolButton* ToolButtonStatus = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QMenu* PopupMenuNy = nullptr;
    QMenu* PopupMenuStatus = nullptr;
    QMenu* PopupMenuHTMLView = nullptr;
    TZylSearchDialog* SearchDialogStylesheet = nullptr;
    QAction* ActionOpprettMange = nullptr;
    QAction* ActionRefreshSubTree = nullptr;
    QAction* ActionSelectPreviewFormat = nullptr;
    QAction* ActionDisplayHTMLView = nullptr;
    QAction* ActionDisplayEditForm = nullptr;
    QAction* ActionDisplayTemporaryEditFields = nullptr;
    QAction* ActionDisplayPrintPreview = nullptr;
    QAction* ActionDisplayCorpus = nullptr;
    QAction* ActionHTMLViewRefresh = nullptr;
    QAction* ActionHTMLViewCopy = nullptr;
    QAction* ActionHTMLViewPrint = nullptr;
    QAction* ActionStatusVisAlle = nullptr;
    QAction* ActionExpandAll = nullptr;
    QAction* ActionCollapsAll = nullptr;
    // The tree's clipboard: copy puts the selected nodes' objects on it, paste makes
    // each supported object a reference of the part the focused node stands for.
    void CopyFromTreeViewToClipboard();
    void PasteFromClipboardToTreeView();
    // The node that receives a paste on node: a reference or reference group gives its
    // part; empty for none.
    zyl::Ref<IZylTreeNode> GetPasteTargetNode(const zyl::Ref<IZylTreeNode>& node);
    // The paste-target lists ("#id#...") of node's paste target, joined; empty for none.
    QString GetPasteableTableIds(const zyl::Ref<IZylTreeNode>& node);
    // Whether "Lim inn" can paste the clipboard's tables at the focused node.
    bool CanPasteToTreeView();
    zyl::Ref<IZylTreeNode> FindReferenceGroupNode(const zyl::Ref<IZylTreeNode>& node, BrimlexNode groupType);
    void InsertHakeparentesReferences(const zyl::Ref<IZylTreeNode>& target, BrimlexNode groupType,
                                      const QString& pasteTargetList, const QString& function,
                                      ILeksBrimlexTableObjectList* objects);
    zyl::Ref<IZylTreeNode> CreateUttale(const zyl::Ref<IZylTreeNode>& parent, const QString& text);
    zyl::Ref<IZylTreeNode> CreateMaalfoereForm(const zyl::Ref<IZylTreeNode>& parent, const QString& text);
    zyl::Ref<IZylTreeNode> CreateAlternativForm(const zyl::Ref<IZylTreeNode>& parent, const QString& text);
    zyl::Ref<IZylTreeNode> CreateTydingstekst(const zyl::Ref<IZylTreeNode>& parent, const QString& text);
    zyl::Ref<IZylTreeNode> CreateDoemetekst(const zyl::Ref<IZylTreeNode>& parent, const QString& text);

    // Creating and deleting tree parts.
    void ActionNyTydingUpdate(QAction* action);
    void ActionNyTydingExecute();
    void ActionNyUndertydingUpdate(QAction* action);
    void ActionNyUndertydingExecute();
    void ActionNyttUnderoppslagUpdate(QAction* action);
    void ActionNyttUnderoppslagExecute();
    void ActionSlettFraTreUpdate(QAction* action);
    void ActionSlettFraTreExecute();
    // The new sub-entry's article id; empty when the dialog was cancelled or the
    // database refused (its message shown, the transaction as it was).
    QString CreateUnderartikkel(const zyl::Ref<IZylTreeNode>& node);
    void DeleteWholeArticle();
    void DeleteArticleNode(const zyl::Ref<IZylTreeNode>& node);
    void DeleteSenseBlock(const zyl::Ref<IZylTreeNode>& node);
    void DeleteSubArticle(const zyl::Ref<IZylTreeNode>& node);
    void DeleteReference(const zyl::Ref<IZylTreeNode>& node);
    // Sets the tree actions' states; the editor's idle pass calls it.
    void UpdateTreeActions();

    QAction* ActionNyTyding = nullptr;
    QAction* ActionNyUndertyding = nullptr;
    QAction* ActionNyttUnderoppslag = nullptr;
    QAction* ActionSlettFraTre = nullptr;
    QAction* ZylActionCopy = nullptr;
    QAction* ZylActionCut = nullptr;
    QAction* ZylActionPaste = nullptr;
    TZylActionHandler* ZylActionTreeViewHandler = nullptr;
    QMenu* PopupMenuRedigerArtikkel = nullptr;
    QToolBar* ToolBar1 = nullptr;

    // The form.
    QToolBar* ToolBarDatabaseNavigation = nullptr;
    QWidget* PanelLeft = nullptr;
    TfraMetaTreeview* FraMetaTreeview = nullptr;
    QSplitter* SplitterTreeView = nullptr;
    QWidget* PanelRight = nullptr;
    TZylLeksBrimlexHtmlView* HTMLViewerArtikkel = nullptr;
    QSplitter* SplitterHtmlEdit = nullptr;
    QWidget* PanelClientPCParent = nullptr;
    TZylLeksBrimlexDockSites* DockSites = nullptr;
    platform::DataSet* OracleDataSet = nullptr;
    platform::Package* OraclePackageRediger = nullptr;
    platform::Package* OraclePackageXML = nullptr;

protected:
    void BrowserChanged() override;
    void LoadObject() override;

private:
    void CreateForm();
    void CreateMoveActions();
    void CreateMoveToSenseBlockAction();
    void CreateHeimfestingAction();
    void CreateCommands();
    // Puts the actions made so far onto the tool bars and menus in their order.
    void PlaceCommands();
    void ReleaseCommands();
    void CommandsIdle(QObject* sender, bool& done);
    void UpdateAllActions();
    // "Mange nye artiklar": the bulk dialog on the editor's session.
    void OpprettMangeArtiklar();
    void CreateTreeActions();
    void ReleaseTreeActions();
    // Every selected node is an object of a table or a reference to one.
    bool SelectionIsCopyable();
    void BindTreeViewHandler();
    // Step A of a paste: the concrete node under a grouping target, chosen or made.
    zyl::Ref<IZylTreeNode> ChooseConcreteNode(const zyl::Ref<IZylTreeNode>& target);
    // Step B: the references of the objects at target.
    void InsertReferences(const zyl::Ref<IZylTreeNode>& target, ILeksBrimlexTableObjectList* objects,
                          platform::Query* query);
    QString PasteTargetList(int kind) const;
    // Runs create under a savepoint; on an error rolls back to it, takes the nodes it
    // added out of the tree and raises the error again.
    zyl::Ref<IZylTreeNode> CreateUnderSavepoint(const QString& savepoint, const zyl::Ref<IZylTreeNode>& parent,
                                                const std::function<zyl::Ref<IZylTreeNode>(QList<zyl::Ref<IZylTreeNode>>&)>& create);
    // Adds a child of type with id under parent and reads it.
    zyl::Ref<IZylTreeNode> AddNewNode(const zyl::Ref<IZylTreeNode>& parent, BrimlexNode type, const QString& id);
    void CreateSubViewers();
    void ReadPasteTargets();
    void SetUpTree();
    void ReadCurrentPersonId();
    // No article in the tree, none bound in the sub-editors; no statement runs.
    void ClearTree();
    // Walks from the article node down to the sense block to focus; the node reached.
    zyl::Ref<IZylTreeNode> WalkToFocusedNode(const QString& senseBlockId);
    // Adds the new article's row to the browser's list and steps onto it; errors ignored.
    void AddToBrowserList(const QString& articleId);
    bool ArticleExists(const QString& articleId);
    zyl::Ref<IZylDBServices> Services();

    bool definitionMode_ = false;
    int artikkelTableId_ = 0;
    int metaordbokArtikkelTableId_ = 0;
    bool subViewersCreated_ = false;
    std::unique_ptr<TZylViewerIdleHandler> commandsIdle_;
    bool readOnly_ = false;
    QString currentPersonId_;
    // The article made by the last GetNewObjectId until the browser has asked to show it.
    QString createdArticleId_;
    QStringList pasteTargets_;
    QSet<quint8> hiddenFieldGroups_{0};

    zyl::Ref<IZylTreeViewSystem> treeViewSystem_;
    zyl::Ref<IZylTreeview> treeview_;
    zyl::Ref<IZylTreeNode> rootNode_;
    zyl::Ref<IZylTreeNode> articleNode_;
    zyl::Ref<ILeksBrimlexArtikkelFilter> filter_;
    zyl::Ref<TLeksBrimlexTreeviewEventHandler> treeviewEventHandler_;

    TZylXSLT* xslt_ = nullptr;
    TZylRecordActions* recordActions_ = nullptr;
    platform::Query* QueryPerson = nullptr;

    TZylLeksBrimlexArtikkelViewer* subArtikkel_ = nullptr;
    TZylLeksBrimlexLemmaViewer* subLemma_ = nullptr;
    TZylLeksBrimlexHakeparentesViewer* subHakeparentes_ = nullptr;
    TZylLeksBrimlexDefinisjonViewer* subDefinisjon_ = nullptr;
    TZylLeksBrimlexTilvisingViewer* subTilvising_ = nullptr;
    TZylLeksBrimlexSubSorterar* subSorterar_ = nullptr;
    TZYLLeksBrimlexVelgTrenode* velgTrenode_ = nullptr;
};

namespace zylleksbrimlex {

// The editor unit's initialization: adds the viewer class to the package. Runs before
// the package is linked or registered.
void InitializeViewerUnit();

} // namespace zylleksbrimlex
