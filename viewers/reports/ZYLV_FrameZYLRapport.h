#pragma once
// The viewer of one scheduled report: its definition, who may see it, and its runs. A
// run keeps the values filled into the report's search form as generation data, is
// started and copied on the server, may repeat on a schedule, and shows its documents on
// the output tabs. Every edit waits in the viewer's transaction for "Lagre".

#include "schema/Fra_CommonBasicObjectViewer.h"

#include <QList>

class QAction;
class QCheckBox;
class QTabWidget;
class QWidget;
class TZYL_MetaController;
class TZYLRapportTabsheet;
class TZylDataSource;
class TZylRecordActions;

namespace platform {
class DataSet;
class HtmlFormView;
} // namespace platform

class TZYLRapport : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLRapport";

    TZYLRapport(QObject* owner, TZYL_MetaController* metaController, int tableId);

    // True with pending changes, or when the search form differs from the current run's
    // generation data, which it then writes into the run.
    bool IsDirty();
    // The current run's search form and outputs.
    void ShowRun();
    void ShowSearchForm();
    void ShowOutputs();
    // "Kjør rapport": the pending edits posted, the current run run on the server and read again.
    void ExecuteRun();
    // "Lag kopi": a copy of the current run, focused; its id.
    qint64 CopyRun();
    // "Periode": the run's repeat schedule in the dialog "Neste tidspunkt".
    void EditPeriod();

    platform::DataSet* Definition() const { return definition_; }
    platform::DataSet* ReportAccess() const { return reportAccess_; }
    platform::DataSet* Runs() const { return runs_; }
    platform::DataSet* RunAccess() const { return runAccess_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    QAction *RunAction, *CopyAction, *CopyAndRunAction, *PeriodAction;
    QTabWidget* DefinitionPages() const { return definitionPages_; }
    QTabWidget* RunPages() const { return runPages_; }
    platform::HtmlFormView* SearchForm() const { return searchForm_; }
    const QList<TZYLRapportTabsheet*>& OutputTabs() const { return outputTabs_; }

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;

private:
    platform::DataSet* AddDataSet(const char* name, const QString& sql, platform::DataSet* master, const char* detailFields);
    TZylDataSource* SourceOf(platform::DataSet* dataSet) const;
    QWidget* CreateDefinitionPanel(QWidget* parent);
    QWidget* CreateRunAdministration(QWidget* parent);
    QWidget* CreateAccessGrid(QWidget* parent, const char* name, platform::DataSet* dataSet, const char* keyField);
    void ShowDefinition();
    void FollowRunAccess();
    QString BuiltGenerationData() const;
    bool HasCurrentRun() const;
    qint64 CurrentRunId() const;
    void UpdateRunActions();

    // Before the datasets: AddDataSet fills them.
    QList<platform::DataSet*> dataSets_;
    QList<TZylDataSource*> sources_;
    platform::DataSet* definition_;
    platform::DataSet* reportAccess_;
    platform::DataSet* runs_;
    platform::DataSet* runAccess_;
    platform::DataSet* accessTypes_;
    platform::DataSet* formFormats_;
    TZylRecordActions* recordActions_;
    QTabWidget* definitionPages_ = nullptr;
    QTabWidget* runPages_ = nullptr;
    QWidget* accessPage_ = nullptr;
    QWidget* administrationPage_ = nullptr;
    QWidget* searchPage_ = nullptr;
    QWidget* runAdministrationPage_ = nullptr;
    platform::HtmlFormView* searchForm_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QList<TZYLRapportTabsheet*> outputTabs_;
};

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterReportViewer();
