#pragma once
// The field frame of the bibliography viewer: one field's indicators and its sub-fields.
// Every write stays in the session's open transaction; each row is locked as its edit
// begins, so two users never overwrite each other's field. The viewer hands the frame's
// datasets to its session.

#include "viewers/common/U_TreeNodeObjects.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class TZylDataSource;
class TZylDBNavigator;
class TZylGrid;
namespace platform {
class DataSet;
class Query;
} // namespace platform

// One field of the record: its code, running number and the caption texts of its sub-fields.
class TZylTreeNodeBibliografiFeltObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeBibliografiFeltObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, qint64 biblId,
                                      const QString& feltkode, int lpnrFelt, const QString& feltText);
    qint64 BiblId() const { return biblId_; }
    QString Feltkode() const { return feltkode_; }
    int LpnrFelt() const { return lpnrFelt_; }
    QString FeltText() const { return feltText_; }
    // Each recomputes the caption; the node follows at UpdateNode.
    void SetFeltkode(const QString& feltkode);
    void SetFeltText(const QString& feltText);

private:
    void UpdateCaption();

    qint64 biblId_;
    QString feltkode_;
    int lpnrFelt_;
    QString feltText_;
};

class TFrameBibliografiFelt : public QWidget, public IZylBasicTreeNodeObjectViewer {
    Q_OBJECT
public:
    // The format's documentation, opened by the "NORMARC på WWW" label.
    static constexpr char NormarcAddress[] = "https://www.nb.no/normarc/";

    explicit TFrameBibliografiFelt(QWidget* parent);

    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // The field row goes, its sub-fields with it; obj must be the one shown.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;
    void FocusFirstControl() override {}

    TZylBasicTreeNodeObject* CurrentObject() const { return currentObject_; }
    platform::DataSet* DataSet() const { return field_; }
    platform::DataSet* DataSetDelfelt() const { return subFields_; }
    platform::DataSet* DataSetDelfeltkode() const { return subFieldCodes_; }
    platform::DataSet* DataSetIndikator1() const { return indicators1_; }
    platform::DataSet* DataSetIndikator2() const { return indicators2_; }
    QLabel* FieldName() const { return fieldName_; }
    QComboBox* Indikator1() const { return indicator1_; }
    QComboBox* Indikator2() const { return indicator2_; }
    QLabel* NormarcLink() const { return normarcLink_; }
    TZylDBNavigator* Navigator() const { return navigator_; }
    TZylGrid* DBGridSubFields() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateTopPanel();
    void CreateGrid();
    // Each field (name, label) must have a value when the dataset posts.
    static void Require(platform::DataSet* dataSet, const QList<QPair<QString, QString>>& fields);
    void SubFieldPosted(platform::DataSet* dataSet);

    QPointer<TZylBasicTreeNodeObject> currentObject_;
    platform::DataSet* field_;
    platform::DataSet* subFields_;
    platform::DataSet* subFieldCodes_;
    platform::DataSet* indicators1_;
    platform::DataSet* indicators2_;
    TZylDataSource* fieldSource_;
    TZylDataSource* subFieldSource_;
    TZylDataSource* indicator1Source_;
    TZylDataSource* indicator2Source_;
    platform::Query* captionQuery_;
    QLabel* fieldName_ = nullptr;
    QComboBox* indicator1_ = nullptr;
    QComboBox* indicator2_ = nullptr;
    QLabel* normarcLink_ = nullptr;
    TZylDBNavigator* navigator_ = nullptr;
    TZylGrid* grid_ = nullptr;
};
