#pragma once
// The viewer of one system case: a row of the register of system cases with its texts,
// dates, status, category, responsible person and three comment threads. "Ny" makes a
// new case numbered one above the highest in use.

#include "schema/Fra_CommonBasicObjectViewer.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TZylDataSource;
class TZylRecordActions;

namespace platform {
class DataSet;
}

class TZYLV_SystemSak : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLV_SystemSak";

    TZYLV_SystemSak(QObject* owner, TZYL_MetaController* metaController, int tableId);

    platform::DataSet* CaseDataSet() const { return caseData_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;

private:
    // Labels from the metadata's display names, where they say more than the field name.
    void ApplyFieldCaptions();
    void LoadPickLists();
    QLabel* AddLabelled(class QGridLayout* grid, int row, int column, const QString& caption, QWidget* editor,
                        const char* fieldName);
    QPlainTextEdit* Memo(const char* fieldName);
    QDateEdit* DateEdit(const char* fieldName);
    QComboBox* PickEdit(const char* fieldName);
    QLineEdit* LineEdit(const char* fieldName);
    QGroupBox* CommentGroup(const QString& title, const char* textField, const char* dateField);

    platform::DataSet* caseData_;
    TZylDataSource* caseSource_;
    TZylRecordActions* recordActions_;
    QPlainTextEdit* objectsMemo_ = nullptr;
    QComboBox* statusEdit_ = nullptr;
    QComboBox* categoryEdit_ = nullptr;
    QComboBox* responsibleEdit_ = nullptr;
    // Field name (lower case) and the label or group that shows its caption.
    std::vector<std::pair<QString, QWidget*>> captions_;
};

namespace zylsystemsak {

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterViewerClasses();
// The package linked into the program (the package has no static-link unit: the viewer
// unit links itself): the package object is made once; each LinkPackage registers the
// package with the main data module and adds it to the package list unless it is there.
void InitializeLinkedPackage();
void LinkPackage();
void FinalizeLinkedPackage();

} // namespace zylsystemsak
