#pragma once
// The article editor's services to its sub-editors. The editor implements them; a
// sub-editor reaches its editor only through this interface.

#include "foundation/ZylInterface.h"

#include <QString>

class IZylTreeview;
class IZylTreeViewSystem;
class IZYLMetaData;
class QWidget;
class TImageList;
class TZylXSLT;

namespace platform {
class DataSet;
}

class IZylLeksOrdbokViewer : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F0413965-82A8-4BC1-BEF6-E0F842409150}")
    // Docks a sub-editor: 0 among the tabs, 1 at the bottom, 2 at the right, 3 floating.
    virtual void DockSubViewer(QWidget* subViewer, quint8 position) = 0;
    // The tree-view system that holds the article tree's node types.
    virtual zyl::Ref<IZylTreeViewSystem> GetTreeViewSystem() = 0;
    virtual zyl::Ref<IZylTreeview> GetTreeview() = 0;
    virtual int GetTableId() = 0;
    // The meta controller's small table icons, indexed by GetTableImageIndex.
    virtual TImageList* GetSmallImages() = 0;
    virtual zyl::Ref<IZYLMetaData> GetMetaData() = 0;
    virtual int GetArtikkelTableId() = 0;
    virtual QString GetArtikkeltype() = 0;
    virtual int GetMetaordbokArtikkelTableId() = 0;
    virtual platform::DataSet* GetArtikkelDataSet() = 0;
    virtual QString GetStylesheetXML() = 0;
    virtual int GetTableImageIndex(int tableId) = 0;
    virtual TZylXSLT* GetXSLT() = 0;
    virtual QString GetStatus() = 0;
    virtual QString GetCurrentPersonId() = 0;
    virtual bool IsReadOnly() = 0;
    virtual void Rollback() = 0;
    virtual void Commit() = 0;
    virtual void PostPendingEdits() = 0;
    virtual void ShowReferencedObject(int tableId, const QString& objectKey, const QString& argument) = 0;
    virtual void ShowReferencedObjectByTable(const QString& tableName, const QString& schema, const QString& objectKey,
                                             const QString& argument) = 0;
    // Asks the database again whether the article may be changed and sets every
    // sub-editor's read-only flag.
    virtual void RefreshEditability() = 0;
};
