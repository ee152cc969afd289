#pragma once
// The viewer of one lemma of the tagger lexicon: its base form, function and source, the
// paradigms it follows, alternative codes, marks, registered full forms, special
// inflections, subcategories and the full forms the server generates from its
// paradigms, with the lemma's document on the page "Tekst". Every edit waits in the
// viewer's transaction for "Lagre".

#include "schema/Fra_CommonBasicObjectViewer.h"

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;
class TZYL_MetaController;
class TZylDataSource;
class TZylGrid;
class TZylLeksTaggerSearchColumn;
class TZylObjectViewHTML;
class TZylRecordActions;
class TZylSearchDialog;

namespace platform {
class DataSet;
}

class TZYLLeksTaggerViewer : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLLeksTaggerViewer";

    TZYLLeksTaggerViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);

    // The datasets by their names, in the order they open.
    QList<platform::DataSet*> DataSets() const { return dataSets_; }
    platform::DataSet* DataSet(const QString& name) const;
    TZylRecordActions* RecordActions() const { return recordActions_; }
    QAction* RebuildFullformAction() const { return rebuildFullform_; }
    TZylSearchDialog* ParadigmDialog() const { return paradigmDialog_; }
    TZylSearchDialog* NumberDialog() const { return numberDialog_; }

    // "Generer fullformer": the pending edits posted, the lemma's forms made again in the
    // viewer's transaction and read.
    void RebuildFullforms();

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    bool LoadObjectIfPresent() override;
    QString GetNewObjectId() override;

private:
    platform::DataSet* AddDataSet(const char* name, const QString& sql, bool detail);
    TZylDataSource* SourceOf(platform::DataSet* dataSet);
    QWidget* CreateHeader(QWidget* parent);
    QWidget* CreateDetailPage(QWidget* parent, const char* name, platform::DataSet* dataSet,
                              const QList<QPair<const char*, const char*>>& columns, TZylGrid** grid = nullptr);
    void CreateSearchDialogs();
    void ConnectParadigmColumns(TZylGrid* links, TZylGrid* special);
    void LoadLemma();
    void ShowText();
    void UpdateActions();

    TZYL_MetaController* metaController_;
    int tableId_;
    QList<platform::DataSet*> dataSets_;
    QList<TZylDataSource*> sources_;
    QList<TZylGrid*> detailGrids_;
    platform::DataSet* lemma_;
    TZylRecordActions* recordActions_;
    QAction* rebuildFullform_;
    QTabWidget* pages_ = nullptr;
    QWidget* textPage_ = nullptr;
    TZylObjectViewHTML* html_ = nullptr;
    QLineEdit* baseForm_ = nullptr;
    TZylSearchDialog* paradigmDialog_ = nullptr;
    TZylSearchDialog* numberDialog_ = nullptr;
    bool selectBaseForm_ = false;
};

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterLemmaViewer();
