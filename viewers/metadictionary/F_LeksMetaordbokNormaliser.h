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

#include <functional>
#include <memory>
#include <vector>

class QAction;
class TDlgSearchReplace;
class QToolBox;
class TLeksMetaArticleConnectionList;
class TZylInspector;
class TZylInspectorPickRow;
class TZylInspectorRow;
class TZylMultiObjectViewer;
namespace platform {
class DatabaseError;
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
    // Sorts the articles by the column, ascending, or the other way when it sorted already.
    void SortBy(int column);
    // The search statement of the search rows as they stand.
    QString SearchSQL();

    // The status of the selected rows, committed; then the focus moves on when asked.
    void SetStatusOfSelection(const QString& status);

    // For the search and replace: the next (previous) article from the current one, the
    // first (last) when none is current, none at the end; the article selected and shown;
    // one article read again; the grammar texts and the split character.
    zylleksmetaordbok::NormaliserArticle* NextArticle();
    zylleksmetaordbok::NormaliserArticle* PreviousArticle();
    void ShowArticle(zylleksmetaordbok::NormaliserArticle* article);
    void ReloadArticle(zylleksmetaordbok::NormaliserArticle* article);
    QStringList GrammarList();
    QString SplitChar() const;
    // The search and replace on the focused article (the first without one), made on
    // first use; OpenSearchReplace shows it modally.
    TDlgSearchReplace* PrepareSearchReplace();
    void OpenSearchReplace();
    QAction* ActionSearchReplace() const { return actionSearchReplace_; }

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
    void ExpandArticle(platform::TreeListNode* node);
    void FillConnectionNode(platform::TreeListNode* node);
    // The typed text of a headword or grammar cell, committed; raising refuses it.
    void EditCell(platform::TreeListNode* node, int column, const QString& text);
    void SetArticleStatus(platform::TreeListNode* node, const QString& status);
    void SetConnectionStatus(platform::TreeListNode* node, const QString& status);
    void SetArticleLevel(zylleksmetaordbok::NormaliserArticle* article, const QString& level);
    // The articles in the order of the sort column, by the sort preferences.
    void SortTopLevel();
    void ShowError(const QString& message);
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
    QAction* actionSearch_;
    QAction* actionCount_;
    QAction* actionStop_;
    QAction* actionSearchReplace_;
    TDlgSearchReplace* searchReplace_ = nullptr;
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
    int sortColumn_ = ColumnOppslag;
    bool sortAscending_ = true;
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
