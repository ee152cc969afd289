#pragma once
// The rows of rapporter__rapport inside list directories. Opening and running go to the
// process-wide report service (none: "Rapporter er ikke tilgjengelig i denne versjonen");
// deleting and moving change the row on the meta controller's services and commit.

#include "shell/Units/ZYL_Explorer.h"

class TZYL_MetaController;
class TZylDBSelectionDirectoryObject;
class TZylDBSelectionObject;
class TZylMetaData_Table;

class TZylDBReportObject : public TZylDirectoryContentObject {
public:
    TZylDBReportObject();

    void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) override;
    void Delete(bool& success) override;
    void SetName(const QString& name) override { SetReportName(name); }
    void ExecuteDropOperation(QWidget* viewer, TZylDirectoryOperation* operation,
                              const TZylDroppedObjects& droppedObjects) override;
    bool CanAcceptDrop(QObject* source, TShiftState shift) override;
    void GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& droppedObjects,
                           TShiftState shift) override;

    void Open();
    void ShowProperties();
    // The parent list directory's; none elsewhere.
    TZYL_MetaController* GetMetaController();

    QString GetReportName() const { return ReportName; }
    // Outside Loading a different name is refused with a message.
    void SetReportName(const QString& value);
    int GetTableId() const { return TableId; }
    void SetTableId(int id);
    int GetReportId() const { return ReportId; }
    void SetReportId(int id);
    int GetDirectoryId() const { return DirectoryId; }
    // Outside Loading, moves the row and commits.
    void SetDirectoryId(int id);

    bool Loading = false;

private:
    void CheckReportService();
    TZylMetaData_Table* Table();
    // Runs the statement on the meta controller's services; exactly one row or failure.
    void ChangeOneRow(const QString& sql, const QString& failure);

    QString ReportName;
    int TableId = -1;
    int ReportId = 0;
    int DirectoryId = 0;
};

// Adds one report object per row of sql to directory; the first, or none.
TZylDBReportObject* LoadReports(TZylDBSelectionDirectoryObject* directory, const QString& sql);

// The select whose first column gives the object ids of a stored list.
void GetListObjectIdsSQL(TZylDBSelectionObject* listRow, QString& sql);
