#pragma once
// Reports defined in the database (rapport__*): a report belongs to object types, is a
// block that writes into a result object for a list of object ids, and is offered in
// formats, each with an optional style sheet the server applies. A window puts a table's
// reports into a menu (AddReportActionsToMenu); an entry runs the report on a clone of the
// table's session and shows the result in the HTML print preview.

#include "foundation/ZylInterface.h"
#include "platform/CustomPackage.h"

#include <QAction>
#include <QString>

class IZylDBServices;
class IZylTableObjectIterator;
class IZylTableObjectIteratorProvider;
class QMenu;
class TZylMetaData_Table;

namespace platform {
class Session;
}

class IZylReportStylesheet : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{8EEB5E15-1A96-4094-9503-3C0B67AB1DD1}")
    // As it was asked for.
    virtual QString GetName() = 0;
    virtual QString GetDisplayName() = 0;
    virtual QString GetURL() = 0;
};

class IZylReportStylesheets : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{53BC1FF9-EEB0-48DE-BDF6-EF10EA761709}")
    // Read once per name (case ignored by the server), misses included; none when absent.
    virtual zyl::Ref<IZylReportStylesheet> FindStylesheet(const QString& name) = 0;
};

// The report package wrapper: the server's style sheet procedure.
class TZylRapport : public platform::CustomPackage {
    Q_OBJECT
public:
    explicit TZylRapport(QObject* parent = nullptr);
    // The sheet at the URL applied to the XML; commits nothing.
    QString ApplyStylesheet(const QString& xml, const QString& styleSheetUrl);
};

class IZylReports : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{E1EDC5A3-B7CC-4C8D-A21E-FBA96BB252B9}")
    virtual zyl::Ref<IZylReportStylesheets> GetStylesheets() = 0;
    // Once: the style sheets are read through the services and the report package runs
    // on their session.
    virtual void Connect(const zyl::Ref<IZylDBServices>& dbServices) = 0;
};

class IZylReports_Internal : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{9E051AD7-1828-46A1-85E0-9ADBECC6B3FD}")
    virtual TZylRapport* GetRapportPackage() = 0;
    virtual platform::Session* GetSession() = 0;
};

class IZylReportFormat : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{31BCBD5C-78CF-46EC-B248-2CFB7120CB0F}")
    virtual QString GetFormatName() = 0;
    // Empty: the block's result is shown as it stands.
    virtual QString GetStylesheetName() = 0;
};

class IZylReportFormats : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{76A6B30F-2450-490A-86A6-7F5B376757D2}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylReportFormat> GetItem(int index) = 0;
    // Appends a format per row of (formatnavn, stylesheetnavn).
    virtual void LoadFromSQL(const zyl::Ref<IZylDBServices>& dbServices, const QString& sql) = 0;
};

class IZylReport : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A958B5D1-7D32-4158-964B-F57D2B312719}")
    virtual QString GetName() = 0;
    virtual QString GetTitle() = 0;
    // The block, read on the first call and kept (also when empty).
    virtual QString GetImplementation() = 0;
    virtual zyl::Ref<IZylReportFormats> GetFormats() = 0;
    virtual TZylMetaData_Table* GetTable() = 0;
};

class IZylReportsForObjectType : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{7063AD33-A794-4565-B79A-264C600D5C54}")
    virtual TZylMetaData_Table* GetTable() = 0;
    // Reads the table's reports with their formats, in the order the server gives them.
    virtual void Load() = 0;
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylReport> GetReport(int index) = 0;
};

// One menu entry: a report in one format, for the selected objects or for all.
class TZylReportAction : public QAction {
    Q_OBJECT
public:
    TZylReportAction(QObject* owner, const zyl::Ref<IZylReport>& report, const zyl::Ref<IZylReportFormat>& format,
                     const zyl::Ref<IZylDBServices>& dbServices,
                     const zyl::Ref<IZylTableObjectIteratorProvider>& objectsSource, bool allObjects);
    ~TZylReportAction() override;

    zyl::Ref<IZylReport> Report() const;
    zyl::Ref<IZylReportFormat> Format() const;
    zyl::Ref<IZylDBServices> DBServices() const;
    zyl::Ref<IZylTableObjectIteratorProvider> ObjectsSource() const;
    bool AllObjects() const { return allObjects_; }

private:
    void UpdateReportActionCaption();

    zyl::Ref<IZylReport> report_;
    zyl::Ref<IZylReportFormat> format_;
    zyl::Ref<IZylDBServices> dbServices_;
    zyl::Ref<IZylTableObjectIteratorProvider> objectsSource_;
    bool allObjects_;
};

zyl::Ref<IZylReports> CreateReports();
// The reports of the process-wide metadata; an internal error when there are none.
zyl::Ref<IZylReports_Internal> GetReportsInternal();
// A catalogue of the table's reports, not loaded yet.
zyl::Ref<IZylReportsForObjectType> CreateReportsForObjectType(TZylMetaData_Table* table);

// Appends one entry per report and format for the selected objects, a separator and the
// same for all objects, and makes the menu's item visible; a table without reports
// leaves the menu as it was. Each call appends again.
void AddReportActionsToMenu(const zyl::Ref<IZylReportsForObjectType>& reports, QMenu* menu,
                            const zyl::Ref<IZylTableObjectIteratorProvider>& objectsSource);
// The action's report run on a fresh clone of its services, the result shown in the
// print preview. Errors propagate after the clone is released.
void RunReport(TZylReportAction* action);
// The ids of the objects, in the iterator's order.
QStringList FillObjectIdList(IZylTableObjectIterator* iterator);
// The style sheet of that name applied to the XML on the report package's session.
QString ApplyStylesheetForReport(const QString& xml, const QString& styleSheetName);
void ShowReportResult(const QString& html);
