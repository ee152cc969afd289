#pragma once
// The bracket-part sub-editor: pronunciation, older sources, deviant spellings, dialect
// forms and etymology in twelve lists on five pages, with the whole bracket part shown as
// HTML below. Its bound node is always the article's "Hakeparentes" node: a node below it
// positions the lists on its path, a move in a grid focuses the row's node silently, a
// posted new row gets its node. The lists are set up from one table
// (ZYLV_LeksBrimlexHakeparentesLister.h).

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHakeparentesLister.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexIdleErrorGate.h"

#include <QList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QSplitter;
class QTabWidget;
class QToolButton;
class TZylDataSource;
class TZylGrid;
class TZylLeksBrimlexHtmlView;
class TZylLeksBrimlexSearchColumn;
class TZylSearchDialog;
class TZylLeksBrimlexEtymTilvisingHandler;
class TImageList;

namespace platform {
class Package;
}

class TZylLeksBrimlexHakeparentesViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexHakeparentesViewer(QWidget* owner);
    ~TZylLeksBrimlexHakeparentesViewer() override;

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    // Binds the article's bracket-part node (raising when it has none); an empty node
    // unbinds.
    void SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node);
    zyl::Ref<IZylTreeNode> GetArtikkelNode() const { return artikkelNode_; }
    QString GetArtikkelId() const;
    // The table ids, each between two "#", whose objects may be pasted as etymological
    // cross references.
    QString PasteableTables() const { return pasteableTables_; }

    void DoTreeNodeChanged() override;
    bool GetReadOnly() override;
    void SetReadOnly(bool value) override;
    void PageActivated() override {}
    void DeleteNode(const zyl::Ref<IZylTreeNode>& node) override;
    platform::DataSet* DataSetForNode(const zyl::Ref<IZylTreeNode>& node) override;

    // Positions the lists on a node path from a node (first) up to the bracket-part node.
    void LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path);
    // Focuses the node of the focused grid's current row, silently.
    void SyncTreeWithCurrentRecord();
    bool Locating() const { return locating_; }
    // All twelve lists open while a node is bound, closed otherwise.
    void UpdateDataSetActivity();
    void RefreshPreview();
    // Moves the current row of a list with a move procedure one place on.
    void MoveRecord(platform::DataSet* dataSet, bool forward);
    // Encloses the open cell editor's selection in "<ordform>" (when enabled).
    void SetOrdform();
    void UpdateOrdformAction();

    // The row nodes of the current rows (none when not found).
    zyl::Ref<IZylTreeNode> FindAltSkriftNode();
    zyl::Ref<IZylTreeNode> FindAltSkrFormNode();
    zyl::Ref<IZylTreeNode> FindAltSkriftKjeldeNode();
    zyl::Ref<IZylTreeNode> FindMaalfoereNode();
    zyl::Ref<IZylTreeNode> FindMaalfUnderkategoriNode();
    zyl::Ref<IZylTreeNode> FindMaalfFormNode();
    zyl::Ref<IZylTreeNode> FindMaalfKjeldeNode();

    platform::DataSet* Liste(int liste) const { return lists_[size_t(liste)]; }
    TZylGrid* Grid(int liste) const { return grids_[size_t(liste)]; }
    QWidget* Page(int side) const { return pages_[size_t(side)]; }

    platform::DataSet* DataSetUttale = nullptr;
    platform::DataSet* DataSetEldreKjelder = nullptr;
    platform::DataSet* DataSetAltSkrift = nullptr;
    platform::DataSet* DataSetAltSkrForm = nullptr;
    platform::DataSet* DataSetAltSkriftKjelde = nullptr;
    platform::DataSet* DataSetMaalfoere = nullptr;
    platform::DataSet* DataSetMaalfoereUnderkategori = nullptr;
    platform::DataSet* DataSetMaalfoereForm = nullptr;
    platform::DataSet* DataSetMaalfoereKjelde = nullptr;
    platform::DataSet* DataSetEtymSpraak = nullptr;
    platform::DataSet* DataSetEtymTilvising = nullptr;
    platform::DataSet* DataSetEtymLitt = nullptr;
    TZylGrid* DBGridUttale = nullptr;
    TZylGrid* DBGridEldreKjelde = nullptr;
    TZylGrid* DBGridAltSkrift = nullptr;
    TZylGrid* DBGridAltSkriftForm = nullptr;
    TZylGrid* DBGridAltSkriftKjelde = nullptr;
    TZylGrid* DBGridMaalfoere = nullptr;
    TZylGrid* DBGridMaalfUnderkategori = nullptr;
    TZylGrid* DBGridMaalfForm = nullptr;
    TZylGrid* DBGridMaalfKjelde = nullptr;
    TZylGrid* DBGridEtymSpraak = nullptr;
    TZylGrid* DBGridEtymTilvising = nullptr;
    TZylGrid* DBGridEtymLitt = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TSUttale = nullptr;
    QWidget* TSEldreKjelde = nullptr;
    QWidget* TSAvvikandeSkriftform = nullptr;
    QWidget* TSMaalfoereformar = nullptr;
    QWidget* TSEtymologi = nullptr;
    QSplitter* SplitterPreview = nullptr;
    TZylLeksBrimlexHtmlView* HTMLViewerHakeparentesTekst = nullptr;
    QAction* ActionHTMLRefresh = nullptr;
    QAction* ActionHTMLCopy = nullptr;
    QAction* ActionHTMLPrint = nullptr;
    QAction* ActionOrdform = nullptr;
    QToolButton* SpeedButtonOrdform = nullptr;
    // The commands of the lists that move, placed on no control.
    QActionGroup* ActionListRedigerHakeparentes = nullptr;
    // Their images: 0 append, 1 delete, 2 post, 3 forward, 4 back.
    std::unique_ptr<TImageList> ImageListRediger;
    platform::Package* const OraclePackageRediger;
    TZylSearchDialog* ZylSearchDialogEldreKjeldeLitteratur = nullptr;
    // The drop-down lists of the deviant and dialect forms, read once per services object
    // (ZYLV_FrameZYLLeksBrimlexSubHakeparentesOppslag.cpp).
    platform::DataSet* DataSetAltSkriftInnlTekstLookup = nullptr;
    platform::DataSet* DataSetMaalfoereInnlTekstLookup = nullptr;
    platform::DataSet* DataSetMaalfUnderkategoriLookup = nullptr;
    platform::DataSet* DataSetMaalfoereBindetekst = nullptr;
    TZylSearchDialog* ZylSearchDialogAltSkrLitteratur = nullptr;
    TZylSearchDialog* ZylSearchDialogHeimfesting = nullptr;
    TZylSearchDialog* ZylSearchDialogSpraak = nullptr;
    TZylSearchDialog* ZylSearchDialogEtymLitt = nullptr;
    // Copy and paste of the etymology's cross references.
    TZylLeksBrimlexEtymTilvisingHandler* EtymTilvisingHandler = nullptr;

private:
    void buildDataSets();
    void buildLayout();
    void buildGrids();
    void buildPreview();
    void buildActions();
    void buildSearchColumns();
    void buildLookups();
    // Gives the services to the lookup columns: the drop-down lists are read, the search
    // dialogs search with them.
    void SetLookupServices();
    // Runs a paste with the preview and etymology-root reloads its posts ask for joined
    // into one each at its end.
    void JoinRefreshes(const std::function<void()>& run);
    void Idle(QObject* sender, bool& done);
    void ApplyFieldSettings(int liste);
    void NewRecord(int liste);
    void BeforePost(int liste);
    void AfterPost(int liste);
    // The article's bracket-part node the tree upkeep anchors on; none when unbound.
    zyl::Ref<IZylTreeNode> HakeparentesNode();
    // The node of the list's current row, found below its master row's node.
    zyl::Ref<IZylTreeNode> FindRowNode(int liste);
    // The node a new row of the list goes under.
    zyl::Ref<IZylTreeNode> ReceivingNode(int liste);
    int ListeOf(const platform::DataSet* dataSet) const;
    // The list whose grid holds the focus, among those with tag fields; -1 for none.
    int FocusedTagList() const;

    std::array<platform::DataSet*, hakeparentes::ListeCount> lists_{};
    std::array<TZylDataSource*, hakeparentes::ListeCount> sources_{};
    std::array<TZylGrid*, hakeparentes::ListeCount> grids_{};
    std::array<QWidget*, hakeparentes::SideCount> pages_{};
    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylTreeNode> artikkelNode_;
    QString pasteableTables_;
    bool locating_ = false;
    TZylIdleErrorGate idleGate_;
    // The state of a list just before its post, and the node its new row goes under.
    int postState_ = 0;
    zyl::Ref<IZylTreeNode> receivingNode_;
    // The drop-down lists' (key, text) pairs, in the order of the lookup table.
    std::array<QList<QPair<QVariant, QString>>, 4> lookupItems_;
    int joining_ = 0;
    bool joinedPreview_ = false;
    zyl::Ref<IZylTreeNode> joinedRoot_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZylLeksBrimlexHakeparentesViewer::Idle)};
};
