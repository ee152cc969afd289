#pragma once
// The editor of a table's stored search layouts: the table's full search tree on the
// left, the layout being designed in the middle, the stored layout's XML on the right
// and the table's stored layouts on top. Rows are dragged from the full tree (or within
// the design) into the design; "WriteAsXML" writes the design into the current stored
// layout, which the user then posts. An MDI child of the main window; it frees itself
// when closed.

#include "foundation/ZylInterface.h"

#include <QPoint>
#include <QWidget>

#include <memory>

namespace platform {
class DataSet;
class DragControlObject;
} // namespace platform

class IZYLMetaData;
class IZylQueryBuilder;
class IZylQueryInspector;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TZylDBNavigator;
class TZylDataSource;
class TZylGrid;
class TZylInspector;
class TZylInspectorRow;
class TZylInspectorRowDragObject;
class TZylMetaData_Table;

class TfrmSearchTreeLayoutEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSearchTreeLayoutEditor(QWidget* parent = nullptr);
    ~TfrmSearchTreeLayoutEditor() override;

    // Both required; the metadata must offer database services. Loads the table's full
    // search tree and its stored layouts.
    void SetMetaDataTable(const zyl::Ref<IZYLMetaData>& metaData, TZylMetaData_Table* table);

    platform::DataSet* SearchLayouts() const { return dataset_.get(); }
    zyl::Ref<IZylQueryInspector> SourceInspector() const;
    zyl::Ref<IZylQueryInspector> DestInspector() const;
    bool Writing() const { return writing_; }

    void btnLoadFromXMLClick();
    void btnWriteAsXMLClick();
    void btnAddTopLevelNodeClick();
    void btnAddSubGroupNodeClick();
    void btnRenameNodeClick();
    void btnVisSQL1Click();
    void btnVisSQL2Click();

    // A drag of the row of one of the two inspectors; the editor keeps it until the next
    // drag or its own end.
    TZylInspectorRowDragObject* StartRowDrag(TZylInspector* from, TZylInspectorRow* row);
    // pos in the destination inspector's viewport.
    bool dxDestInspectorDragOver(platform::DragControlObject* drag, QPoint pos);
    void dxDestInspectorDragDrop(platform::DragControlObject* drag, QPoint pos);
    void pnlAddRootLevelFieldDragDrop(platform::DragControlObject* drag);

    TZylGrid* dxDBGrid1 = nullptr;
    TZylDBNavigator* DBNavigator1 = nullptr;
    QPushButton* btnVisSQL1 = nullptr;
    QPushButton* btnVisSQL2 = nullptr;
    TZylInspector* dxSourceInspector = nullptr;
    TZylInspector* dxDestInspector = nullptr;
    QPushButton* btnLoadFromXML = nullptr;
    QPushButton* btnWriteAsXML = nullptr;
    QPushButton* btnAddTopLevelNode = nullptr;
    QPushButton* btnAddSubGroupNode = nullptr;
    QPushButton* btnRenameNode = nullptr;
    QLabel* pnlAddRootLevelField = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    // Drags start from both inspectors; the destination and the drop panel take drops.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void LoadLayouts();
    void BuildSourceTree();
    void dsrcSearchLayoutsDataChange(int change);
    void AssignTableID();
    void ShowSQL(TZylInspector* inspector);
    QString AskName(const QString& caption, const QString& prompt, const QString& preset, bool* ok);
    TZylInspectorRow* RequireFocusedRow() const;
    // The new row in the destination: like `from` (class, node field, caption, category),
    // at index among parent's rows; with its rows below when `withChildren`.
    TZylInspectorRow* CopyRow(TZylInspectorRow* from, TZylInspectorRow* parent, int index, bool withChildren);
    template <class Work>
    void handled(Work work);

    zyl::Ref<IZYLMetaData> metaData_;
    TZylMetaData_Table* table_ = nullptr;
    // Holds the table's node tree (root expanded to depth 5) and builds the shown SQL.
    zyl::Ref<IZylQueryBuilder> builder_;
    zyl::Ref<IZylQueryInspector> source_;
    zyl::Ref<IZylQueryInspector> dest_;
    std::unique_ptr<platform::DataSet> dataset_;
    TZylDataSource* dsrcSearchLayouts = nullptr;
    bool writing_ = false;
    std::unique_ptr<TZylInspectorRowDragObject> drag_;
    TZylInspector* pressedIn_ = nullptr;
    QPoint pressedAt_{-1, -1};
};

// Opens the editor of the table's stored search layouts in the main window.
TfrmSearchTreeLayoutEditor* ShowSearchTreeLayoutEditor(const zyl::Ref<IZYLMetaData>& metaData,
                                                      TZylMetaData_Table* table);
