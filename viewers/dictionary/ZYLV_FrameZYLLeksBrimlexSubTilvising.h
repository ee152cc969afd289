#pragma once
// The reference sub-viewer: shows the object a reference of the article points to in a
// multi-object viewer, with the viewer registered for the object's table, one per table.
// The frame is that viewer's browser: its viewers work on the editor's session (so they
// see the article's unsaved rows) and their own edits go into the editor's transaction,
// which the editor's "Lagre" and "Angre" end; a viewer of another collection's schema
// gets a session of its own.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylObjectViewer.h"
#include "foundation/ZylObjectViewerArgument.h"

class TZylMetaData_Table;
class TZylMultiObjectViewer;

class TZylLeksBrimlexTilvisingViewer : public TZylLeksBrimlexSubViewer,
                                       public zyl::OwnedInterfacedObject,
                                       public IZYLObjectViewerBrowser {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexTilvisingViewer(QWidget* owner);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // Keeps the services and hands the frame to the viewers again, so those already
    // made read the new services.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    void ShowObjectOfTableId(int tableId, const QString& objectKey, const zyl::Ref<IZYLObjectViewerArgument>& argument);
    // Nothing is shown for a table the metadata does not have.
    void ShowObject(TZylMetaData_Table* table, const QString& objectKey,
                    const zyl::Ref<IZYLObjectViewerArgument>& argument);

    // There is no list to step through.
    bool Next(bool skipSameObject) override;
    bool Previous(bool skipSameObject) override;
    void BrowseObjects(const QStringList& ids) override;
    // None before SetDBServices.
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }

    // The object last asked for: its table (by id, or the metadata table) and key.
    int ShownTableId() const { return shownTableId_; }
    TZylMetaData_Table* ShownTable() const { return shownTable_; }
    QString ShownObjectKey() const { return shownObjectKey_; }

    TZylMultiObjectViewer* const ZylMultiObjectViewer;

private:
    zyl::Ref<IZylDBServices> services_;
    int shownTableId_ = -1;
    TZylMetaData_Table* shownTable_ = nullptr;
    QString shownObjectKey_;
};
