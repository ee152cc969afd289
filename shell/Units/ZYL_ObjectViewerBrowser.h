#pragma once
// The browser of the search-and-list window: its viewer steps through the window's
// result with it, shows other objects and takes rows in and out of the result. It
// holds the window weakly; the window tells it when it goes.

#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_TableObjects.h"
#include "schema/ZYL_TableObjectsDragObject.h"

#include <QList>
#include <QPair>
#include <QPointer>

class TZylGrid;
class TfrmObjektRedigering;

class TZylObjectViewerBrowser : public zyl::InterfacedObject,
                                public IZYLObjectViewerBrowser_WithViewObjectMethod,
                                public IZYLObjectViewerBrowser_WithViewerControl,
                                public IZYLObjectViewerBrowser_WithRemoveMethod,
                                public IZYLObjectViewerBrowser_WithInsertMethods,
                                public IZylTableObjectIteratorProvider {
public:
    explicit TZylObjectViewerBrowser(TfrmObjektRedigering* window);
    ~TZylObjectViewerBrowser() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    bool Next(bool skipSameObject) override;
    bool Previous(bool skipSameObject) override;
    void BrowseObjects(const QStringList& ids) override;
    zyl::Ref<IZylDBServices> GetDBServices() override;
    void ViewObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    bool IsViewerVisible() override;
    void SetViewerVisible(bool visible) override;
    void RemoveCurrentObject() override;
    void BeginInserts() override;
    void AddInsert(const QString& objectId, const QString& rowId) override;
    void EndInserts(bool inGivenOrder, int position, const TZylDeleteObjectHandler& deleteHandler) override;
    zyl::Ref<IZylTableObjectIterator> GetTableObjectIterator(bool allRows) override;

    // The window is going.
    void ForgetWindow() { window_.clear(); }

private:
    TfrmObjektRedigering* window() const;
    bool step(bool forward, bool skipSameObject, const QString& notSearchedMessage);

    QPointer<TfrmObjektRedigering> window_;
    QList<QPair<QString, QString>> pendingInserts_;
};

// Rows dragged out of the window's grid: table objects that remember the grid.
class TZylTableObjectsDragObject_FromBrowser : public TZylTableObjectsDragObject {
public:
    TZylTableObjectsDragObject_FromBrowser(QWidget* control, TZylGrid* sourceGrid, TZylMetaData_Table* table);
    TZylGrid* SourceGrid() const { return sourceGrid_; }

private:
    QPointer<TZylGrid> sourceGrid_;
};
