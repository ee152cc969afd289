#pragma once
// The administrator's window over the stored program and package versions and the viewer
// registry: registers the running program or package files as new versions, deletes
// versions and packages, and keeps the viewers and the tables they serve. Everything
// runs on the version control's session; a written row is committed at once.

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QRadioButton;
class QTabWidget;
class TZylDataSource;
class TZylGrid;
class TZylModuleVersionControl;

namespace platform {
class DataSet;
class Session;
}

class TVersionControlDlg : public QDialog {
    Q_OBJECT
public:
    // The version control must be given.
    TVersionControlDlg(QWidget* owner, TZylModuleVersionControl* versionControl);
    ~TVersionControlDlg() override;

    // Refreshes, shows the window modally; true when closed with OK.
    bool Execute();
    // Reads every page again.
    void Refresh();

    // Registers the running program as a new version and commits; an error rolls back
    // and goes on to the caller.
    void RegisterApplication();
    // Registers the files and the viewers each names, then commits once; an error in
    // registering a file rolls all back and goes on to the caller, a viewer error of one
    // file is shown and the next file goes on.
    void RegisterPackages(const QStringList& files);
    // Downloads every loaded module again and restarts the program with the main
    // session's logon; the program then ends.
    void Synchronize();
    // Deletes the current row of the dataset once the user confirms (No is the default).
    void DeleteCurrent(platform::DataSet* dataSet);
    // A new viewer of that name (its key) with priority 1, and a table for the current
    // viewer; posted and committed, or refused with the dataset as it was.
    void AddViewer(const QString& name);
    void AddViewerTable(int tableId);
    // Shows packages with viewers, or all packages.
    void ShowAllPackages(bool all);

    // Replaces what ends the program after a synchronisation (tests keep it running).
    std::function<void()> OnQuit;

    QTabWidget* Pages;
    platform::DataSet* ApplicationDataSet;
    platform::DataSet* ApplicationRequiredPackagesDataSet;
    platform::DataSet* PackagesDataSet;
    platform::DataSet* PackageVersionDataSet;
    platform::DataSet* PackageRequiredPackagesDataSet;
    platform::DataSet* ViewerDataSet;
    platform::DataSet* ViewerTableDataSet;
    platform::DataSet* TableLookupDataSet;
    platform::DataSet* TableDataSet;
    platform::DataSet* TableViewerDataSet;
    platform::DataSet* ViewerLookupDataSet;
    QRadioButton* RadioPackagesWithViewers;
    QRadioButton* RadioAllPackages;
    QLineEdit* EditBplDirectory;

private:
    platform::DataSet* makeDataSet(const QString& sql);
    TZylGrid* makeGrid(QWidget* parent, platform::DataSet* dataSet, const QStringList& fields, const QStringList& captions);
    QWidget* applicationPage();
    QWidget* packagesPage();
    QWidget* viewersPage();
    void registerViewers(const QString& file);
    void chooseBplDirectory();
    void choosePackageFiles();
    void refreshLookups();
    // The key and text of every row of a look-up dataset.
    QList<QPair<QVariant, QString>> lookupItems(platform::DataSet* lookup) const;

    TZylModuleVersionControl* versionControl_;
    platform::Session* session_;
    QHash<QString, QString> tableNames_;
    QHash<QString, QString> viewerNames_;
    QString fileDirectory_;
};

// Made once by the main window's "&Moduler .." and kept for the run.
extern TVersionControlDlg* VersionControlDlg;
