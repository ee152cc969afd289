#pragma once
// The viewer of one system case: a row of zyl_system.systemsak with its texts, dates,
// status, category, responsible person and three comment threads.

#include "schema/Fra_CommonBasicObjectViewer.h"

namespace platform {
class DataSet;
}

class TZYLV_SystemSak : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLV_SystemSak";

    TZYLV_SystemSak(QObject* owner, TZYL_MetaController* metaController, int tableId);

    platform::DataSet* CaseDataSet() const { return caseData_; }

protected:
    void BrowserChanged() override;
    void LoadObject() override;

private:
    platform::DataSet* caseData_;
};

namespace zylsystemsak {

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterViewerClasses();
// The package linked into the program (the package has no static-link unit: the viewer
// unit links itself): the package object is made once; each call registers the package
// with the main data module and adds it to the package list unless it is there already.
void InitializeLinkedPackage();
void LinkPackage();
void FinalizeLinkedPackage();

} // namespace zylsystemsak
