#pragma once
// The article header sub-editor: the article record (type, sort form, dimensioning
// figures), its publication flags, its status history with generated logs, its history
// of responsible editors, and its comments. Comments live on a session of their own and
// commit on every post, so the article's rollback never takes them; every other change
// goes into the article's open transaction, except a new responsible editor, which
// commits at once.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZylDataSource;
class TZylDBNavigator;
class TZylGrid;
class TZylSearchDialog;

namespace platform {
class Package;
}

class TZylLeksBrimlexArtikkelViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    // The owner must be the article editor.
    explicit TZylLeksBrimlexArtikkelViewer(QWidget* owner);

    // The same services again do nothing; new ones are cloned for the comments, the
    // article-type list is read and the datasets opened.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    zyl::Ref<IZylDBServices> GetCommentServices() const { return commentServices_; }
    // Closes the article record and opens it for the id (a whole number; "" leaves it closed).
    void SetArtikkelId(const QString& id);
    QString GetArtikkelId() const { return artikkelId_; }
    // Reads the article record and its lists again, after a routine changed them.
    void ReloadArticle();
    bool GetReadOnly() override;
    void SetReadOnly(bool value) override;

    // Sets every action's enabled state from its rule (run in the application's idle cycle).
    void UpdateActions();
    // Entering the recipient grid posts the comment being edited.
    void DBGridKommentarDistrEnter();

    platform::DataSet* const DataSetArtikkel;
    platform::DataSet* const DataSetPublisering;
    platform::DataSet* const DataSetStatusHistorie;
    platform::DataSet* const DataSetArtikkelLogg;
    platform::DataSet* const OracleDataSetArtikkelRedaktorHistorie;
    platform::DataSet* const DataSetArtikkelKommentar;
    platform::DataSet* const DataSetArtikkelKommentarDist;
    platform::DataSet* const DataSetPersonar;
    platform::Package* const OraclePackageRediger;
    TZylSearchDialog* const ZylSearchDialogFinnRedaktor;

    QLineEdit* DBEditArtikkelId = nullptr;
    QComboBox* dbPickArtikkelType = nullptr;
    QLineEdit* DBEditRedaktor = nullptr;
    QLineEdit* DBEditStatus = nullptr;
    QLineEdit* DBEditSortform = nullptr;
    QLineEdit* DBEditSortRekke = nullptr;
    TZylGrid* DBGridPublisering = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* DBEditDimRammeAuto = nullptr;
    QLineEdit* DBEditDimRammeManuell = nullptr;
    QLineEdit* DBEditDimStorleikAuto = nullptr;
    QLineEdit* DBEditDimStorleikManuell = nullptr;
    QPlainTextEdit* DBMemoDimKommentar = nullptr;
    TZylGrid* DBGridStatusHistorie = nullptr;
    TZylGrid* DBGridArtikkelLogg = nullptr;
    QPlainTextEdit* DBMemoLoggData = nullptr;
    TZylGrid* DBGridRedaktorHistorie = nullptr;
    TZylGrid* DBGridKommentar = nullptr;
    QPlainTextEdit* DBMemoTittel = nullptr;
    TZylDBNavigator* DBNavigatorKommentar = nullptr;
    TZylGrid* DBGridKommentarDistr = nullptr;
    TZylDBNavigator* DBNavigatorKommentarDistr = nullptr;
    QPlainTextEdit* DBMemoKommentar = nullptr;

    QAction* ActionNormaliser = nullptr;
    QAction* ActionLoggArtikkel = nullptr;
    QAction* ActionEndreRedaktor = nullptr;
    QAction* ActionOppdaterDimRamme = nullptr;
    QAction* ActionOppdaterDimStorleik = nullptr;
    QAction* ActionKvitterKommentar = nullptr;
    QAction* ActionSendKommentar = nullptr;
    QAction* ActionKommentarMottakarRedaktor = nullptr;
    QAction* ActionKommentarMottakarMinGruppeleiar = nullptr;
    QAction* ActionKommentarMottakarRedGruppe = nullptr;
    QAction* ActionKommentarMottakarHovudredaktor = nullptr;
    QAction* ActionKommentarMottakarRedaktorsGruppeleiar = nullptr;
    QAction* ActionKommentarMottakarMiGruppe = nullptr;
    // The six group actions with the routine each runs.
    QList<QPair<QAction*, QString>> GroupActions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDataSets();
    void buildTopPanel(class QVBoxLayout* layout);
    void buildPages();
    QWidget* buildCommentPage();
    void buildActions();
    void buildSearchDialog();
    void idle(QObject* sender, bool& done);

    void DataSetPubliseringApplyRecord(platform::DataSet* dataSet, char action, bool& applied);
    void DataSetArtikkelBeforePost(platform::DataSet* dataSet);
    void DataSetArtikkelAfterPost(platform::DataSet* dataSet);
    zyl::Ref<class IZylTreeNode> FindArticleNode(platform::DataSet* dataSet);

    void CallWithArticleId(const QString& routine);
    void Normaliser();
    void LoggArtikkel();
    void EndreRedaktor();
    void OppdaterDimensjon(const QString& routine);
    void KvitterKommentar();
    void SendKommentar();
    void SendTilGruppe(const QString& routine);
    void PostCommentEdits();
    QString CurrentCommentId(platform::DataSet* dataSet) const;
    bool CommentAuthorIsUser() const;

    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylDBServices> commentServices_;
    QString artikkelId_;
    QList<TZylDataSource*> sources_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZylLeksBrimlexArtikkelViewer::idle)};
};
