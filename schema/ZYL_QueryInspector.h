#pragma once
// The search inspector: the search form of a table. Its rows are the fields of a
// search-tree layout in collapsible category rows; storing the search values turns
// every non-empty row into a constraint of a query builder, loading puts a builder's
// constraints back into the rows. Fields with a pick list get drop-down rows; lookup
// rows show a text and search by the id behind it.

#include "foundation/ZylInspector.h"
#include "foundation/ZylInterface.h"

#include <QString>
#include <QStringList>

namespace platform {
class DataSet;
}

class IZylDBServices;
class IZylNodeField;
class IZylQueryBuilder;
class IZylSearchTreeLayout;
class IZylSearchTreeLayout_FieldGroup;
class IZylTableNode;
class TZylMetaData_Field;

class IZylInspectorRow : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{38709AB2-3380-11D7-897A-00500440EA8A}")
    virtual zyl::Ref<IZylNodeField> GetNodeField() = 0;
    virtual void SetNodeField(const zyl::Ref<IZylNodeField>& nodeField) = 0;
    virtual QString GetSearchText() = 0;
    virtual void SetSearchText(const QString& text) = 0;
    // Makes the row the inspector's focused row.
    virtual void Focus() = 0;
};

class IZylQueryInspector : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EDADB143-69ED-11D4-87CA-00500440EA8A}")
    virtual TZylInspector* GetInspector() = 0;
    virtual void SetInspector(TZylInspector* inspector) = 0;
    virtual void LoadSearchValues(IZylQueryBuilder* builder) = 0;
    virtual void StoreSearchValues(IZylQueryBuilder* builder) = 0;
    virtual void SaveRowsToLayout(IZylSearchTreeLayout* layout) = 0;
    virtual void BuildFromLayout(IZylSearchTreeLayout* layout) = 0;
    // The first row of that node field (the same object); none raises when mustFind.
    virtual zyl::Ref<IZylInspectorRow> FindRow(IZylNodeField* nodeField, bool mustFind) = 0;
    // The first row on that node (the same object) and field.
    virtual zyl::Ref<IZylInspectorRow> FindRowEx(IZylTableNode* node, TZylMetaData_Field* field, bool mustFind) = 0;
    virtual void SetSearchText(IZylNodeField* nodeField, const QString& text) = 0;
    // Commits a pending in-place edit first.
    virtual QString GetSearchText(IZylNodeField* nodeField) = 0;
};

// A row of the inspector that searches a node field: the platform row it extends and
// the node field.
template <class Row>
class TZylSearchRow : public Row, public zyl::OwnedInterfacedObject, public virtual IZylInspectorRow {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylInspectorRow>(this, iid, out)
               || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }
    zyl::Ref<IZylNodeField> GetNodeField() override { return nodeField_; }
    void SetNodeField(const zyl::Ref<IZylNodeField>& nodeField) override { nodeField_ = nodeField; }
    void Focus() override
    {
        if (TZylInspector* control = this->inspector())
            control->setFocusedRow(this);
    }

private:
    zyl::Ref<IZylNodeField> nodeField_;
};

// A plain field's row; also the category rows.
class TZYL_dxInspectorTextRow : public TZylSearchRow<TZylInspectorRow> {
public:
    QString className() const override { return QStringLiteral("TZYL_dxInspectorTextRow"); }
    TZylInspectorRow* createOfSameClass() const override { return new TZYL_dxInspectorTextRow; }
    QString GetSearchText() override { return value(); }
    void SetSearchText(const QString& text) override { setValue(text); }
};

// A field with a pick list, loaded once from the field's POPUP_QUERY.
class TZYL_dxInspectorTextPickRow : public TZylSearchRow<TZylInspectorPickRow> {
public:
    QString className() const override { return QStringLiteral("TZYL_dxInspectorTextPickRow"); }
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    QString GetSearchText() override { return value(); }
    void SetSearchText(const QString& text) override { setValue(text); }
    bool ItemsLoaded() const { return itemsLoaded_; }
    void EnsureItemsLoaded();
    virtual void LoadItems();

protected:
    TZYL_dxInspectorTextPickRow();
    ~TZYL_dxInspectorTextPickRow() override;
    virtual void FillItems(platform::DataSet* dataset) = 0;
    void prepareEditor() override { EnsureItemsLoaded(); }

private:
    zyl::Ref<IZylDBServices> services_;
    bool itemsLoaded_ = false;
};

// Any text, or one of the list's TEKST values.
class TZYL_dxInspectorTextPickRow_SimplePick : public TZYL_dxInspectorTextPickRow {
public:
    QString className() const override { return QStringLiteral("TZYL_dxInspectorTextPickRow_SimplePick"); }
    TZylInspectorRow* createOfSameClass() const override { return new TZYL_dxInspectorTextPickRow_SimplePick; }
    void LoadItems() override;

protected:
    void FillItems(platform::DataSet* dataset) override;
};

// Only the list's TEKST values; searches by the ID behind the shown text.
class TZYL_dxInspectorTextPickRow_LookupPick : public TZYL_dxInspectorTextPickRow {
public:
    TZYL_dxInspectorTextPickRow_LookupPick();
    QString className() const override { return QStringLiteral("TZYL_dxInspectorTextPickRow_LookupPick"); }
    TZylInspectorRow* createOfSameClass() const override { return new TZYL_dxInspectorTextPickRow_LookupPick; }
    QString GetSearchText() override;
    void SetSearchText(const QString& text) override;
    QStringList IdList() const { return ids_; }

protected:
    void FillItems(platform::DataSet* dataset) override;

private:
    QStringList ids_;
};

class TZylQueryInspector : public zyl::InterfacedObject, public IZylQueryInspector {
public:
    explicit TZylQueryInspector(const zyl::Ref<IZylDBServices>& services);
    ~TZylQueryInspector() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylInspector* GetInspector() override { return inspector_; }
    void SetInspector(TZylInspector* inspector) override { inspector_ = inspector; }
    void LoadSearchValues(IZylQueryBuilder* builder) override;
    void StoreSearchValues(IZylQueryBuilder* builder) override;
    void SaveRowsToLayout(IZylSearchTreeLayout* layout) override;
    void BuildFromLayout(IZylSearchTreeLayout* layout) override;
    zyl::Ref<IZylInspectorRow> FindRow(IZylNodeField* nodeField, bool mustFind) override;
    zyl::Ref<IZylInspectorRow> FindRowEx(IZylTableNode* node, TZylMetaData_Field* field, bool mustFind) override;
    void SetSearchText(IZylNodeField* nodeField, const QString& text) override;
    QString GetSearchText(IZylNodeField* nodeField) override;

private:
    void AddGroupRows(IZylSearchTreeLayout_FieldGroup* group, TZylInspectorRow* parent, bool asCategory);
    void SaveRows(TZylInspectorRow* row, IZylSearchTreeLayout_FieldGroup* group);
    TZylInspector* requireInspector();

    QPointer<TZylInspector> inspector_;
    zyl::Ref<IZylDBServices> services_;
};

// The row as a search row; any other row is an internal error naming its class.
zyl::Ref<IZylInspectorRow> ZYL_GetInspectorRow(TZylInspectorRow* row);
// The same, or none for a row that is not a search row.
zyl::Ref<IZylInspectorRow> ZylGetInspectorRowIntf(TZylInspectorRow* row);
void ZylInspectorRow_SetNodeField(TZylInspectorRow* row, const zyl::Ref<IZylNodeField>& nodeField);
zyl::Ref<IZylNodeField> ZylInspectorRow_GetNodeField(TZylInspectorRow* row);
QString ZylInspectorRow_GetSearchText(TZylInspectorRow* row);
void ZylInspectorRow_SetSearchText(TZylInspectorRow* row, const QString& text);
bool ZylInspectorRow_HasNodeField(TZylInspectorRow* row);
// A new row of the same class as `like`, put at index among the parent's rows (the top
// level when none; appended when the index is out of range).
TZylInspectorRow* ZylInspector_InsertRowOfClass(TZylInspector* inspector, const TZylInspectorRow* like,
                                                TZylInspectorRow* parent, int index);
// Gives `to`, which has no node field yet, a node field of its own on the same table node
// and field as `from`'s; nothing when `from` has none.
void ZylInspectorRow_CopyNodeField(TZylInspectorRow* from, TZylInspectorRow* to);
// Empties the search text of every row of the control.
void ZylInspector_ClearSearchValues(TZylInspector* inspector);
// The caption trimmed, without the field's kind suffix.
QString ZylStripFieldKindSuffix(TZylMetaData_Field* field, const QString& caption);
