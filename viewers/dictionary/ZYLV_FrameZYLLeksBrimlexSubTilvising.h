#pragma once
// The reference sub-viewer: shows the object a reference of the article points to. For
// now it keeps the services and the last object it was asked to show.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylObjectViewerArgument.h"

class TZylMetaData_Table;

class TZylLeksBrimlexTilvisingViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexTilvisingViewer(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    void ShowObjectOfTableId(int tableId, const QString& objectKey, const zyl::Ref<IZYLObjectViewerArgument>& argument);
    void ShowObject(TZylMetaData_Table* table, const QString& objectKey,
                    const zyl::Ref<IZYLObjectViewerArgument>& argument);

    // The object last asked for: its table (by id, or the metadata table) and key.
    int ShownTableId() const { return shownTableId_; }
    TZylMetaData_Table* ShownTable() const { return shownTable_; }
    QString ShownObjectKey() const { return shownObjectKey_; }

private:
    zyl::Ref<IZylDBServices> services_;
    int shownTableId_ = -1;
    TZylMetaData_Table* shownTable_ = nullptr;
    QString shownObjectKey_;
};
