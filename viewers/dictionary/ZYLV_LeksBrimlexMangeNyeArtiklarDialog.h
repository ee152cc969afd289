#pragma once
// "Generer nye artiklar": many dictionary articles at once from headwords of the
// meta-dictionary. The user searches headwords by a pattern, ticks rows, sets their
// article type and homograph numbers and generates; all of it happens in one transaction
// of the dialog's own session, which the caller commits on "OK/Lagre" and rolls back on
// "Forkast endringar". An embedded viewer shows the meta article of the focused row.

#include "foundation/ZylInterface.h"
#include "foundation/ZylObjectViewer.h"

#include <QDialog>

class QTimer;

#include <functional>

class IZylDBServices;
class IZYLMetaControllerEx;
class IZYLMetaData;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class TZylDataSource;
class TZylGrid;
class TZylMultiObjectViewer;
namespace platform {
class DataSet;
class Query;
}

class TZylLeksBrimlexMangeNyeArtiklarDialog : public QDialog,
                                              public zyl::OwnedInterfacedObject,
                                              public IZYLObjectViewerBrowser {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexMangeNyeArtiklarDialog(QWidget* parent = nullptr);
    ~TZylLeksBrimlexMangeNyeArtiklarDialog() override;

    // Once, after creation: clones the services for the dialog's own session and reads
    // the article types.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() override;
    TZylMultiObjectViewer* Viewer() const { return viewer_; }

    void Search();
    void BreakSearch();
    void Generate();
    void SetTick(int value);       // on every selected row
    void ToggleTick();             // on the focused row, then on to the next
    void SetArticleType(const QString& type);
    void ShowArticle();
    bool Searching() const { return searching_; }

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    // IZYLObjectViewerBrowser
    bool Next(bool skipSameObject) override;
    bool Previous(bool skipSameObject) override;
    void BrowseObjects(const QStringList& ids) override;

    TZylGrid* Grid() const { return grid_; }
    platform::DataSet* Results() const { return results_; }
    QLineEdit* Headword() const { return headword_; }
    QCheckBox* Synchronise() const { return synchronise_; }
    QStatusBar* StatusBar() const { return status_; }
    QMenu* TypeMenu() const { return typeMenu_; }
    QAction* SearchAction() const { return searchAction_; }
    QAction* BreakAction() const { return breakAction_; }
    QAction* GenerateAction() const { return generateAction_; }
    QAction* TickAction() const { return tickAction_; }
    QAction* UntickAction() const { return untickAction_; }
    QAction* ToggleAction() const { return toggleAction_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void done(int result) override;
    // Every action's enable rule, as the idle cycle runs them.
    void UpdateActions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ForEachSelectedRow(const std::function<void()>& change);
    void SetSearchControlsEnabled(bool on);
    bool MoveFocus(int step);

    zyl::Ref<IZylDBServices> services_;
    TZylGrid* grid_;
    TZylDataSource* source_;
    platform::DataSet* results_;
    platform::Query* newArticle_;
    TZylMultiObjectViewer* viewer_;
    QLineEdit* headword_;
    QCheckBox* synchronise_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QStatusBar* status_;
    QMenu* popup_;
    QMenu* typeMenu_;
    QAction* searchAction_;
    QAction* breakAction_;
    QAction* generateAction_;
    QAction* tickAction_;
    QAction* untickAction_;
    QAction* toggleAction_;
    QAction* selectAllAction_;
    QAction* showAction_;
    QTimer* idle_ = nullptr;
    bool searching_ = false;
};

// The editor's "Mange nye artiklar": enabled without pending changes of the editor.
bool MangeNyeArtiklarEnabled(bool editorHasPendingChanges);
// Runs the dialog (made on first use, kept for the program) on the editor's services and
// commits its work on "OK/Lagre", rolls it back otherwise. Returns whether it committed.
bool RunMangeNyeArtiklar(const zyl::Ref<IZylDBServices>& editorServices,
                         const zyl::Ref<IZYLMetaControllerEx>& metaController,
                         const zyl::Ref<IZYLMetaData>& metaData);
// Frees the dialog (the package's finalize).
void FreeMangeNyeArtiklarDialog();
