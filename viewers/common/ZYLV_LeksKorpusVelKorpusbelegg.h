#pragma once
// The corpus search window ("Søk i korpus"): the user picks a corpus, fills in the
// corpus server's search form, sees the concordance lines in a groupable grid with the
// focused line's context and literature beside it, and copies lines as excerpts, whose
// table-object ids the article editor pastes as citations. The window works on a session
// of its own and commits each copy.

#include "platform/HttpClient.h"
#include "viewers/common/ZYLV_LeksKorpusConcordance.h"
#include "viewers/common/ZYLV_LeksKorpusSortKeys.h"
#include "foundation/ZylInterface.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <unordered_map>
#include <vector>

class IZylDBServices;
class IZYLMetaData;
class QAction;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QTextBrowser;
class TZylActionHandler;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
class HtmlFormView;
class Query;
}

class TZylCorpusObject {
public:
    QString Name;
    QString SearchFormUrl;
    QString DatabaseSchema;
    int ExcerptTableId = 0;
};

class TZYLFormCorpus : public QWidget {
    Q_OBJECT
public:
    explicit TZYLFormCorpus(QWidget* parent = nullptr);
    ~TZYLFormCorpus() override;

    // Keeps the services (a session of the window's own) and gives it to the window's
    // statements.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    // Keeps the metadata and loads the corpora.
    void SetMetaData(const zyl::Ref<IZYLMetaData>& metaData);

    void LoadCorpora();
    void LoadSearchForm();
    void ClearResults();
    // The form's submit: posts the search and shows the reply. Raises what failed.
    void Submit(const QString& action, const QString& method, const QStringList& results);
    // Shows a concordance reply: parsed, filled into the grid, in group mode when it has
    // lines. Raises a parse or conversion error with the results cleared.
    void ShowReply(const QByteArray& reply);
    void ShowLineDetails();
    // The copy action's rule and effect.
    bool CanCopyAsCitations() const;
    void CopyAsCitations();

    TZylCorpusObject* CurrentCorpus() const;
    platform::HttpClient& HttpClient() { return http_; }
    TZylGrid* Grid() const { return grid_; }
    platform::DataSet* Results() const { return results_; }
    QComboBox* CorpusBox() const { return corpusBox_; }
    QCheckBox* SmartSort() const { return smartSort_; }
    platform::HtmlFormView* FormView() const { return formView_; }
    QSpinBox* Level() const { return level_; }
    QTextBrowser* LineText() const { return lineText_; }
    QTextBrowser* LineInfo() const { return lineInfo_; }
    // Serves the application's copy on the grid.
    TZylActionHandler* GridActionHandler() const { return gridHandler_; }

private:
    void FillResults();
    int SaveExcerpt();
    QString QuotedSchema() const;
    QByteArray FetchResource(const QString& url);
    // Shows what a handler raised; the silent abort stays silent.
    static void Report(const std::exception& e);
    // Lines in Norwegian order without case; the left context by its smart key when
    // "Smart venstresortering" is checked.
    int CompareLines(const QList<QVariant>& a, const QList<QVariant>& b, int column);
    const QCollatorSortKey& SortKey(const QVariant& value);
    const QCollatorSortKey& SortKey(const QString& text);

    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZYLMetaData> metaData_;
    std::vector<std::unique_ptr<TZylCorpusObject>> corpora_;
    TZylLeksConcordance concordance_;
    platform::HttpClient http_;

    QComboBox* corpusBox_;
    QCheckBox* smartSort_;
    platform::HtmlFormView* formView_;
    TZylGrid* grid_;
    TZylDataSource* source_;
    platform::DataSet* results_;
    platform::Query* detailQuery_;
    QSpinBox* level_;
    QTextBrowser* lineText_;
    QTextBrowser* lineInfo_;
    TZylActionHandler* gridHandler_;
    bool filling_ = false;   // rows change in a batch: the details wait for its end
    int leftColumn_ = -1;    // the grid columns of the left context and its smart key
    int smartColumn_ = -1;
    TZylCorpusCollation collation_;
    std::unordered_map<QString, QCollatorSortKey> sortKeys_;   // one per value, for this result
    struct SharedTextKey {
        QString text;
        const QCollatorSortKey* key;
    };
    std::unordered_map<const QChar*, SharedTextKey> keysOfShared_;   // by the text's characters
};

// Opens a corpus window as a child of the main window's workspace, on a clone of the
// opener's services. The editor's "Søk i korpus" calls this.
TZYLFormCorpus* OpenCorpusWindow(const zyl::Ref<IZylDBServices>& openerServices,
                                 const zyl::Ref<IZYLMetaData>& metaData);
