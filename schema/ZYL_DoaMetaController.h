#pragma once
// The meta controller over a database session: it builds the metadata through a
// database connection over its session, loads the table icons, makes datasets for
// tables, runs the session start statements and merges reference-table rows through
// the server package of generic operations.

#include "schema/ZYL_MetaController.h"

#include <QPointer>

namespace platform {
class Package;
class Session;
}

class TZYL_DOAMetaController : public TZYL_MetaController {
public:
    using TZYL_MetaController::TZYL_MetaController;

    QString ClassName() const override { return QStringLiteral("TZYL_DOAMetaController"); }

    platform::Session* Session() const;
    void SetSession(platform::Session* session);
    platform::Package* GenericOperationsPackage() const;
    void SetGenericOperationsPackage(platform::Package* package);

    zyl::Ref<IZylMetaData_FieldLayoutManager> CreateFieldLayoutManager() override;
    void InitIconModule(TdmZylMetadata* module) override;
    void InternalActivate() override;
    void InitializeSession(platform::Session* session) override;
    platform::DataSet* GetOpenDatasetFor(TZylMetaData_Table* table, bool ownedByApplication) override;
    void ExecuteMergeEntities(const zyl::Ref<IZylDBServices>& services, int tableId, const QStringList* sourceIds,
                              const QString& destinationId) override;
    void AttachDataset(platform::DataSet* dataset) override;
    void InternalPackageSetup();

private:
    QPointer<platform::Session> session_;
    QPointer<platform::Package> genericOperationsPackage_;
};
