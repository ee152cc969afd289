#pragma once
// The normaliser: finds many meta-dictionary articles by headword, grammar, level and
// connection status, lists them with their forms, grammar, connection status and count,
// expands an article to its connection rows, and sets statuses with one key. It works on
// a session of its own and commits every change at once; the search runs on the
// session's worker and the articles load in slices, so the window stays responsive.

#include "foundation/ZYL_Basis.h"
#include "viewers/metadictionary/NormaliserArticleLoader.h"
#include "viewers/metadictionary/NormaliserRules.h"

#include <QCollator>
#include <QWidget>

#include <QPoint>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class TDlgSearchReplace;
class QToolBox;
class TLeksMetaArticleConnectionList;
class TZylInspector;
class TZylInspectorPickRow;
class TZylActionHandler;
class TZylInspectorRow;
class TZylMetaordbokSubObjectDragObject;
class TZylMultiObjectViewer;
namespace platform {
class DatabaseError;
class DragControlObject;
class Query;
class StatusBar;
class TreeList;
class TreeListNode;
} // namespace platform

class TFormLeksMetaordbokNormaliser : public QWidget {
    Q_OBJECT
public:
    enum Column { ColumnOppslag = 0, ColumnGrammatikk, ColumnConnectionStatus, ColumnNormalizeLevel, ColumnAntal, ColumnCount };

    // One connection row below an article.
    struct ConnectionRow {
        long long articleId = 0;
        int tableId = -1;
        QStringList keyValues;
        QString status;
    };

    explicit TFormLeksMetaordbokNormaliser(QWidget* parent = nullptr);
    ~TFormLeksMetaordbokNormaliser() override;

    // Given by the opener in this order; the window starts once it has the first two.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    void SetTableId(int tableId);
    void SetConnections(const std::shared_ptr<TLeksMetaArticleConnectionList>& connections);

    // Runs the search on the worker; the articles then load in slices.
    void Search();
    // Counts what the search would find, on the worker.
    void Count();
    // Stops the running query or the loading of articles.
    void Stop();
    bool IsBusy() const;
    // Sorts the articles by the column alone, ascending, or the other way when it sorted
    // first already; with add, the column is added after those sorted by (turned when among them).
    void SortBy(int column, bool add = false);
    // The search statement of the search rows as they stand.
    QString SearchSQL();

    // The status of the selected rows, committed; then the focus moves on when asked.
    void SetStatusOfSelection(const QString& status);

    // For the search and replace: the next (previous) article from the current one, the
    // first (last) when none is current, none at the end; the article selected and shown;
    // one article read again; the grammar texts, the split character and whether the
    // articles list their grammar.
    zylleksmetaordbok::NormaliserArticle* NextArticle();
    zylleksmetaordbok::NormaliserArticle* PreviousArticle();
    void ShowArticle(zylleksmetaordbok::NormaliserArticle* article);
    void ReloadArticle(zylleksmetaordbok::NormaliserArticle* article);
    QStringList GrammarList();
    QString SplitChar() const;
    bool GrammarShown() const;
    // The search and replace on the focused article (the first without one), made on
    // first use; OpenSearchReplace shows it modally.
    TDlgSearchReplace* PrepareSearchReplace();
    void OpenSearchReplace();
    QAction* ActionSearchReplace() const { return actionSearchReplace_; }

    // Moving connections: the drag of the selected nodes (articles, or rows of one
    // connected table); the drop of table objects on the article at pos; the end of a
    // drag, which deletes what was moved unless it was copied (Ctrl) or the drop failed.
    platform::DragControlObject* TreeListStartDrag();
    bool AcceptsDrop(QObject* source, QPoint pos);
    void TreeListDragDrop(QObject* source, QPoint pos);
    void TreeListEndDrag(platform::DragControlObject* drag, QObject* target);
    // The tree's copy, cut, paste and delete.
    void DoCopy();
    void DoCut();
    void DoPaste();
    void DoDelete();
    // Adds the objects of the table (articles: all their rows) as connections of the
    // article's node, each table's rows committed at once; false when the user cancelled
    // at an existing connection. Only committed rows get nodes; the article is read again.
    bool AddObjects(platform::TreeListNode* articleNode, int sourceTableId, const QStringList& objectIds,
                    const QString& status);
    TZylActionHandler* ActionHandler() const { return actionHandler_; }

    // Focus and show the row after (before) the focused one; false at the end.
    bool Next();
    bool Previous();
    void DisplayFocused();

    zyl::Ref<IZylDBServices> DBServices() const { return services_; }
    platform::TreeList* Tree() const { return tree_; }
    platform::StatusBar* Status() const { return statusBar_; }
    TZylInspector* InspectorSearch() const { return inspectorSearch_; }
    TZylInspector* InspectorShow() const { return inspectorShow_; }
    TZylInspector* InspectorPreferences() const { return inspectorPreferences_; }
    TZylMultiObjectViewer* MultiViewer() const { return multiViewer_; }
    QAction* ActionSearch() const { return actionSearch_; }
    QAction* ActionCount() const { return actionCount_; }
    QAction* ActionStop() const { return actionStop_; }
    QList<QAction*> StatusActions() const { return statusActions_; }
    // The row of the search inspector with that caption, or none.
    TZylInspectorRow* SearchRow(const QString& caption) const;
    TZylInspectorRow* ShowRow(const QString& caption) const;
    TZylInspectorRow* PreferenceRow(const QString& caption) const;
    zylleksmetaordbok::NormaliserArticle* ArticleOf(platform::TreeListNode* node) const;
    ConnectionRow* ConnectionRowOf(platform::TreeListNode* node) const;
    // Articles loaded per slice (a test makes it small), and a hook run after each slice.
    void SetSliceSize(int size) { sliceSize_ = size; }
    std::function<void()> OnSliceLoaded;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The end of the tree's own drags.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initialize();
    void BuildSearchInspector();
    void BuildShowInspector();
    void BuildPreferenceInspector();
    void PostInspectors();
    void ApplyColumnVisibility();
    QStringList ConnectionTables() const;
    zylleksmetaordbok::NormaliserShow ShowOptions() const;
    zylleksmetaordbok::SortOptions SortOptions() const;
    bool IsTrue(TZylInspectorRow* row) const;
    void SetRunning(bool running);
    void SearchFinished();
    void SearchFailed(const platform::DatabaseError& error);
    void LoadNextSlice();
    // Ends the transaction a search or count read in.
    void EndReading();
    void PublishArticles();
    void FillArticleNode(platform::TreeListNode* node);
    void ReloadArticle(platform::TreeListNode* node);
    platform::TreeListNode* NodeOfArticle(const zylleksmetaordbok::NormaliserArticle* article) const;
    // Expanding reads an article's rows on the worker, one connection table after the
    // other, and fills their nodes in slices; articles expanded meanwhile wait their turn.
    void ExpandArticle(platform::TreeListNode* node);
    void StartNextExpansion();
    void StartChildrenQuery();
    void ChildrenFinished();
    void ChildrenFailed(const platform::DatabaseError& error);
    void FillPendingRows();
    // Ends the article's expansion early: its rows are read again on the next expanding.
    void AbandonExpansion();
    void FillConnectionNode(platform::TreeListNode* node);
    // The typed text of a headword or grammar cell, committed; raising refuses it.
    void EditCell(platform::TreeListNode* node, int column, const QString& text);
    void SetArticleStatus(platform::TreeListNode* node, const QString& status);
    void SetConnectionStatus(platform::TreeListNode* node, const QString& status);
    void SetArticleLevel(zylleksmetaordbok::NormaliserArticle* article, const QString& level);
    // The articles in the order of the sort column, by the sort preferences.
    void SortTopLevel();
    void ShowError(const QString& message);
    void BuildEditActions();
    bool CanEditActions() const;
    // The selected nodes' table objects; with rows, an article also gives all its rows.
    void CopyToClipboard(bool withRows);
    // After the question (the text given), deletes the selected nodes from the last.
    void DeleteSelected(const QString& question);
    void DeleteNode(platform::TreeListNode* node);
    bool ConfirmAdd(platform::TreeListNode* articleNode);
    // The article node a drop or paste on node is for: its own, or its parent's.
    platform::TreeListNode* TargetArticleNode(platform::TreeListNode* node) const;
    void AddConnectionNodes(platform::TreeListNode* articleNode, int tableId, const QStringList& keyTexts,
                            const QString& status);
    platform::TreeListNode* NodeAfter(platform::TreeListNode* node) const;
    platform::TreeListNode* NodeBefore(platform::TreeListNode* node) const;
    // Focuses node and shows its object; false, with nothing changed, for none.
    bool FocusAndDisplay(platform::TreeListNode* node);

    zyl::Ref<IZylDBServices> services_;
    int tableId_ = -1;
    bool initialized_ = false;
    std::shared_ptr<TLeksMetaArticleConnectionList> connections_;

    platform::TreeList* tree_;
    TZylMultiObjectViewer* multiViewer_;
    platform::StatusBar* statusBar_;
    QToolBox* groupBar_;
    TZylInspector* inspectorSearch_;
    TZylInspector* inspectorShow_;
    TZylInspector* inspectorPreferences_;
    platform::Query* searchQuery_;
    platform::Query* countQuery_;
    platform::Query* childrenQuery_;
    QAction* actionSearch_;
    QAction* actionCount_;
    QAction* actionStop_;
    QAction* actionSearchReplace_;
    TDlgSearchReplace* searchReplace_ = nullptr;
    TZylActionHandler* actionHandler_ = nullptr;
    QPointer<TZylMetaordbokSubObjectDragObject> dragObject_;
    // The rows each dragged article gave the target, per connection table: its delete at
    // the end of the move takes those only.
    std::map<long long, std::vector<QStringList>> takenRows_;
    platform::TreeListNode* currentArticleNode_ = nullptr;
    QList<QAction*> statusActions_;
    TZylInspectorPickRow* searchComparison_ = nullptr;
    TZylInspectorPickRow* searchStatus_ = nullptr;
    TZylInspectorPickRow* searchLevel_ = nullptr;
    TZylInspectorPickRow* prefStandardStatus_ = nullptr;
    TZylInspectorPickRow* prefStandardLevel_ = nullptr;

    // Every article of the last search; the nodes point into it.
    std::vector<std::unique_ptr<zylleksmetaordbok::NormaliserArticle>> articles_;
    std::vector<std::unique_ptr<ConnectionRow>> connectionRows_;
    std::deque<platform::TreeListNode*> expansionQueue_;
    platform::TreeListNode* expandingNode_ = nullptr;
    int expandingTable_ = 0;
    std::vector<std::unique_ptr<ConnectionRow>> pendingRows_;
    size_t pendingFilled_ = 0;
    struct SortColumn {
        int column;
        bool ascending;
    };
    std::vector<SortColumn> sortColumns_{{ColumnOppslag, true}};
    size_t loaded_ = 0;
    int sliceSize_ = 500;
    bool loading_ = false;
    bool stopAsked_ = false;
    QCollator collator_;
};

// Opens the normaliser on a clone of the opener's services as a child of the main
// window's workspace (a window of its own without one).
TFormLeksMetaordbokNormaliser* OpenNormaliserWindow(const zyl::Ref<IZylDBServices>& openerServices, int tableId,
                                                    const std::shared_ptr<TLeksMetaArticleConnectionList>& connections);
