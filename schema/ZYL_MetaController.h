#pragma once
// The meta controller: the component through which the application reaches its
// metadata. It builds the metadata of its application id when activated and is the
// one entry point for opening a table, a stored list or a single object. It opens no
// windows itself: its GUI controller does.

#include "foundation/ZylObjectViewer.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_MetaDataInterfaces.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class DataSet;
class Session;
}

class IZYLObjectViewerArgument;
class TdmZylMetadata;
class TImageList;
class TZYLGUIController;
class TZYL_MetaController;

// The first state of an object viewer, which the hosts pass.
enum TObjectViewerState { ovsFirst = 0 };

using TShowObjectEvent = std::function<void(const QString& tableName, int tableId, const QString& objectId)>;

// A browser that can also show one given object; implemented by the result window.
class IZYLObjectViewerBrowser_WithViewObjectMethod : public virtual IZYLObjectViewerBrowser {
public:
    ZYL_INTERFACE_ID("{9195D922-B978-11D5-88A2-00500440EA8A}")
    virtual void ViewObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) = 0;
};

// The windows that serve browse requests; the standard implementation registers itself.
class IZylBrowseImplementation : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EDADB145-69ED-11D4-87CA-00500440EA8A}")
    virtual void BrowseTable(TZYL_MetaController* metaController,
                             const zyl::Ref<IZylBrowseTableArguments>& arguments) = 0;
    virtual void BrowseList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list) = 0;
};

// The process-wide browse implementation; empty when none registered.
zyl::Ref<IZylBrowseImplementation> ZylBrowseImplementation();
void ZylSetBrowseImplementation(const zyl::Ref<IZylBrowseImplementation>& implementation);

class TZYL_MetaController : public QObject {
public:
    explicit TZYL_MetaController(QObject* owner = nullptr);
    ~TZYL_MetaController() override;

    // The class name internal errors name in their place.
    virtual QString ClassName() const { return QStringLiteral("TZYL_MetaController"); }

    int ApplicationID() const { return applicationId_; }
    void SetApplicationID(int id) { applicationId_ = id; }
    // Kept for the controller's users; the controller does not read it.
    QString Schemaname() const { return schemaname_; }
    void SetSchemaname(const QString& name) { schemaname_ = name; }
    bool Active() const { return active_; }
    // False to true builds a new metadata object; true to false only clears the flag.
    void SetActive(bool active);
    TZYLGUIController* GUIController() const { return guiController_; }
    void SetGUIController(TZYLGUIController* controller) { guiController_ = controller; }
    // Statements run on every session the application initialises.
    QStringList& SessionInitializationStatements() { return sessionInitializationStatements_; }
    // For the application; the controller never raises it.
    TShowObjectEvent OnShowObject;

    // The metadata of the last activation.
    zyl::Ref<IZYLMetaData> MetaData() const { return metaData_; }
    // Lets go of the metadata (and the connection it holds) before the sessions go.
    void ReleaseMetaData();

    zyl::Ref<IZylMetaData_FieldLayoutManager> GetFieldLayoutManager();
    virtual zyl::Ref<IZylMetaData_FieldLayoutManager> CreateFieldLayoutManager() = 0;
    virtual void InitIconModule(TdmZylMetadata* module) = 0;
    virtual void InternalActivate() {}
    virtual zyl::Ref<IZylDBServices> GetDBServices();
    virtual void Activate();
    virtual void BrowseObject(TZylMetaData_Table* table, const QString& objectId,
                              const zyl::Ref<IZYLObjectViewerArgument>& argument);
    virtual void InitializeSession(platform::Session* session) = 0;
    // A dataset selecting the whole table, not opened and without session; owned by the
    // application when asked, else by the caller.
    virtual platform::DataSet* GetOpenDatasetFor(TZylMetaData_Table* table, bool ownedByApplication);
    virtual void ExecuteMergeEntities(const zyl::Ref<IZylDBServices>& services, int tableId,
                                      const QStringList* sourceIds, const QString& destinationId);
    virtual void AttachDataset(platform::DataSet* dataset) = 0;
    virtual void ExecuteSQL(const QString& sql);

    void BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments);
    void BrowseTableByName(const QString& name, const QString& schema);
    void ShowDBList(const zyl::Ref<IZylDBList>& list);
    void CheckGUIController() const;
    // The 16x16 and 32x32 table icons, indexed by the tables' ImageIndex.
    TImageList* GetSmallImages();
    TImageList* GetLargeImages();
    TImageList* SmallImages();
    void BuildMetaData(const zyl::Ref<IZYLDatabaseConnection>& connection);

private:
    void ensureIconLists();

    int applicationId_ = 0;
    QString schemaname_;
    bool active_ = false;
    QPointer<TZYLGUIController> guiController_;
    QStringList sessionInitializationStatements_;
    zyl::Ref<IZYLMetaData> metaData_;
    zyl::Ref<IZylMetaData_FieldLayoutManager> fieldLayoutManager_;
    TImageList* smallImages_ = nullptr;
    TImageList* largeImages_ = nullptr;
};

// The GUI side of the meta controller: opens the windows it is asked for.
class TZYLGUIController : public QObject {
public:
    explicit TZYLGUIController(QObject* owner = nullptr);
    ~TZYLGUIController() override;

    TZYL_MetaController* MetaController() const { return metaController_; }
    void SetMetaController(TZYL_MetaController* controller) { metaController_ = controller; }

    virtual void BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments) = 0;
    virtual void ShowList(const zyl::Ref<IZylDBList>& list) = 0;
    // None in the base.
    virtual zyl::Ref<IZYLObjectViewer> CreateViewer(TZylMetaData_Table* table, TObjectViewerState state);
    void CheckMetaController() const;

private:
    QPointer<TZYL_MetaController> metaController_;
};
