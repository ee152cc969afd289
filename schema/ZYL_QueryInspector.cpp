/*
 * Builds a search form from a layout, moves search values between its rows and a query builder,
 * and writes the rows back to a layout. BuildFromLayout walks the groups and makes one row per
 * field, the row class chosen by popup type. Pick rows fetch their lists later, when first edited
 * or when a lookup row is given a non-empty text. StoreSearchValues turns rows into constraints,
 * LoadSearchValues goes the other way, and both reach rows of different classes through
 * IZylInspectorRow. SetInspector must have supplied the control before building, loading, storing
 * or saving.
 */
#include "schema/ZYL_QueryInspector.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_SearchTreeLayoutInterfaces.h"

using platform::Exception;

namespace {

// Holds the control's repaints back until it goes.
class UpdateBracket {
public:
    // Non-copyable because each beginUpdate must be matched by exactly one endUpdate; the
    // destructor also runs when an exception leaves the scope.
    explicit UpdateBracket(TZylInspector* inspector) : inspector_(inspector) { inspector_->beginUpdate(); }
    ~UpdateBracket() { inspector_->endUpdate(); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    TZylInspector* inspector_;
};

ZylInspectorLetterCase letterCaseOf(TEditCharCase letterCase)
{
    switch (letterCase) {
    case ecUpperCase:
        return ZylInspectorLetterCase::Upper;
    case ecLowerCase:
        return ZylInspectorLetterCase::Lower;
    case ecNormal:
        break;
    }
    return ZylInspectorLetterCase::Normal;
}

// Throws, so a caller never gets an empty search text for a value that has no ID; an empty text
// would silently drop the condition.
void notFoundInLookup(const QString& text)
{
    throw Exception(QStringLiteral("Kan ikke søke ved hjelp av verdien: ") + text
                    + QStringLiteral(" fordi denne verdien ikke finnes i oppslaget"));
}

} // namespace

// ------------------------------------------------------------------- pick rows

TZYL_dxInspectorTextPickRow::TZYL_dxInspectorTextPickRow() = default;
TZYL_dxInspectorTextPickRow::~TZYL_dxInspectorTextPickRow() = default;

// Has to come before the first load: without services LoadItems still marks the list as loaded,
// and services set afterwards no longer fill it.
void TZYL_dxInspectorTextPickRow::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    services_ = services;
}

// The way to ask for the list repeatedly; LoadItems itself asserts that it runs once.
// prepareEditor comes through here, so the query waits until the row is edited.
void TZYL_dxInspectorTextPickRow::EnsureItemsLoaded()
{
    if (!itemsLoaded_)
        LoadItems();
}

void TZYL_dxInspectorTextPickRow::LoadItems()
{
    ZYL_ASSERT(!itemsLoaded_);
    // Set ahead of the early returns, so a row without services or with popup type 0 counts as
    // loaded with an empty list and is not tried again.
    itemsLoaded_ = true;
    if (!services_)
        return;
    // The node field names the popup query, so it must be set before the list is needed.
    const zyl::Ref<IZylNodeField> nodeField = GetNodeField();
    ZYL_ASSERT(nodeField);
    TZylMetaData_Field* field = nodeField->GetField();
    if (field->GetPopupType() == 0)
        return;
    // Held in a local so that the wait cursor process lasts through both the query and the
    // filling.
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    const std::unique_ptr<platform::DataSet> dataset = services_->OpenDataSet(field->GetPopupQuery());
    // A row that is not in a control yet can still load its list; hence the null checks here
    // instead of an UpdateBracket.
    TZylInspector* control = inspector();
    if (control)
        control->beginUpdate();
    try {
        FillItems(dataset.get());
    } catch (...) {
        // Balances beginUpdate before the exception goes on; otherwise the control would stay in
        // its update state.
        if (control)
            control->endUpdate();
        throw;
    }
    if (control)
        control->endUpdate();
}

void TZYL_dxInspectorTextPickRow_SimplePick::LoadItems()
{
    TZYL_dxInspectorTextPickRow::LoadItems();
    setImmediateDropDown(true);
}

void TZYL_dxInspectorTextPickRow_SimplePick::FillItems(platform::DataSet* dataset)
{
    // The popup query must deliver a column named TEKST; a simple pick needs no ID, since the text
    // itself is searched for.
    platform::Field* text = dataset->findField(QStringLiteral("TEKST"));
    ZYL_ASSERT(text);
    for (dataset->first(); !dataset->eof(); dataset->next())
        addItem(text->asString());
}

TZYL_dxInspectorTextPickRow_LookupPick::TZYL_dxInspectorTextPickRow_LookupPick()
{
    // Restricts the editor to the list, since a freely typed text would have no ID to search by.
    setDropDownList(true);
}

void TZYL_dxInspectorTextPickRow_LookupPick::FillItems(platform::DataSet* dataset)
{
    // Both lists are emptied together, because GetSearchText and SetSearchText use one index for
    // both.
    ids_.clear();
    clearItems();
    platform::Field* text = dataset->findField(QStringLiteral("TEKST"));
    platform::Field* id = dataset->findField(QStringLiteral("ID"));
    ZYL_ASSERT(text);
    ZYL_ASSERT(id);
    // The editor's items carry their ID text, so item i and id i belong together.
    for (dataset->first(); !dataset->eof(); dataset->next()) {
        ids_ << id->asString();
        addItem(text->asString(), ids_.last());
    }
}

// Translates the shown text to its ID by position. With items "Bergen" and "Oslo" and ids "3" and
// "7", a shown "Oslo" is item 1 and gives "7". An empty row gives an empty text, meaning no
// condition.
QString TZYL_dxInspectorTextPickRow_LookupPick::GetSearchText()
{
    const QString shown = value();
    if (shown.isEmpty())
        return {};
    const int index = indexOfItem(shown);
    // Covers an unknown text as well as an item that has no ID at its position.
    if (index < 0 || index >= ids_.size())
        notFoundInLookup(shown);
    return ids_.at(index);
}

// The reverse of GetSearchText: takes an ID and shows its text, so with ids "3" and "7" the text
// "7" shows item 1.
void TZYL_dxInspectorTextPickRow_LookupPick::SetSearchText(const QString& text)
{
    // Leaves before the list or the node field is touched, so clearing a row runs no query and
    // also works on a row without a node field.
    if (text.isEmpty()) {
        setValue({});
        return;
    }
    // The ID can only be looked up once ids_ is filled, and the row may never have been edited.
    EnsureItemsLoaded();
    const int index = int(ids_.indexOf(text));
    TZylMetaData_Field* field = GetNodeField()->GetField();
    // A saved search can outlive the value it names. The user is told which field and table it
    // concerns, and the row is emptied so that the rest of the search can still be loaded.
    if (index < 0) {
        ZylShowMessage(QStringLiteral("Dette søket lette etter en spesiell verdi i feltet: ") + field->GetDisplayName()
                       + QStringLiteral(" i tabellen: ") + GetNodeField()->GetTableNode()->GetTable()->DisplayName()
                       + QStringLiteral(", men denne verdien finnes ikke lengre i oppslaget."));
        setValue({});
        return;
    }
    // ids_ and the items are filled in step, so an ID without an item is an internal error and not
    // something the user caused.
    if (index >= itemCount())
        ZylInternalError(QStringLiteral("Forventet å finne verdi i combobox (for feltet: ") + field->GetDisplayName()
                             + u')',
                         QStringLiteral("TZYL_dxInspectorTextPickRow_LookupPick.SetSearchText"));
    setValue(itemText(index));
}

// ------------------------------------------------------------ TZylQueryInspector

TZylQueryInspector::TZylQueryInspector(const zyl::Ref<IZylDBServices>& services) : services_(services) {}

TZylQueryInspector::~TZylQueryInspector() = default;

bool TZylQueryInspector::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryInspector>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

// inspector_ is a QPointer, so this catches a control that has been destroyed as well as one that
// was never set.
TZylInspector* TZylQueryInspector::requireInspector()
{
    ZYL_ASSERT(inspector_);
    return inspector_;
}

void TZylQueryInspector::BuildFromLayout(IZylSearchTreeLayout* layout)
{
    TZylInspector* control = requireInspector();
    ZYL_ASSERT(layout);
    const zyl::Ref<IZylSearchTreeLayout_FieldGroup> root = layout->GetRootGroup();
    ZYL_ASSERT(root);
    // Starts after the layout checks and covers clearing, adding and fitting, so the control is
    // rebuilt in one update.
    UpdateBracket update(control);
    control->clearRows();
    // The root group gets no category row; its fields and subgroups land on the top level.
    AddGroupRows(root.get(), nullptr, false);
    control->fitCaptionColumn();
}

// Adds a group's fields first and its subgroups after them, recursively. Without asCategory the
// rows go directly under the given parent.
void TZylQueryInspector::AddGroupRows(IZylSearchTreeLayout_FieldGroup* group, TZylInspectorRow* parent,
                                      bool asCategory)
{
    if (asCategory) {
        auto* category = new TZYL_dxInspectorTextRow;
        category->setCaption(group->GetCaption());
        category->setCategory(true);
        inspector_->addRow(category, parent);
        // From here on the category is the parent, so the group's fields and its subgroups nest
        // below it. It is given no node field, which the loading code relies on to skip it.
        parent = category;
    }
    for (const zyl::Ref<IZylSearchTreeLayout_Field>& entry : group->GetFieldList()) {
        const zyl::Ref<IZylNodeField> nodeField = entry->GetNodeField();
        TZylMetaData_Field* field = nodeField->GetField();
        // Two views of the same object: row for the platform's properties, searchRow for the node
        // field. Each case must set both, as they are used after the switch.
        TZylInspectorRow* row = nullptr;
        IZylInspectorRow* searchRow = nullptr;
        switch (field->GetPopupType()) {
        case 0: {
            auto* text = new TZYL_dxInspectorTextRow;
            row = text;
            searchRow = text;
            break;
        }
        case 1:
        case 2: {
            // Popup type 1 searches by the ID behind the text, type 2 by the text itself.
            TZYL_dxInspectorTextPickRow* pick = field->GetPopupType() == 1
                                                    ? static_cast<TZYL_dxInspectorTextPickRow*>(
                                                          new TZYL_dxInspectorTextPickRow_LookupPick)
                                                    : new TZYL_dxInspectorTextPickRow_SimplePick;
            pick->SetDBServices(services_);
            row = pick;
            searchRow = pick;
            break;
        }
        default:
            ZylAssertionFailed(QStringLiteral("POPUP_TYPE %1").arg(field->GetPopupType()), __FILE__, __LINE__);
        }
        row->setCaption(entry->GetCaption());
        row->setLetterCase(letterCaseOf(field->GetLetterCase()));
        row->setHint(field->GetShortDescription());
        searchRow->SetNodeField(nodeField);
        inspector_->addRow(row, parent);
    }
    for (const zyl::Ref<IZylSearchTreeLayout_FieldGroup>& subGroup : group->GetGroupList())
        AddGroupRows(subGroup.get(), parent, true);
}

void TZylQueryInspector::StoreSearchValues(IZylQueryBuilder* builder)
{
    TZylInspector* control = requireInspector();
    // Takes in what is still being typed; otherwise the row would give its previous value.
    control->commitPendingEdit();
    // The builder is brought to its defining state before its constraint list is fetched and added
    // to.
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    const zyl::Ref<IZylQueryConstraints> constraints = builder->GetConstraints();
    for (TZylInspectorRow* row : control->rows()) {
        const QString text = ZylInspectorRow_GetSearchText(row);
        // Unused fields and category rows without a value drop out here, before a node field is
        // demanded. The constraints already in the builder are kept; the new ones are added after
        // them.
        if (text.isEmpty())
            continue;
        const zyl::Ref<IZylNodeField> nodeField = ZylInspectorRow_GetNodeField(row);
        ZYL_ASSERT(nodeField);
        const zyl::Ref<IZylSimpleQueryConstraint> constraint = constraints->CreateFromText(nodeField.get(), text);
        ZYL_ASSERT(constraint);
        constraints->Add(constraint);
    }
}

void TZylQueryInspector::LoadSearchValues(IZylQueryBuilder* builder)
{
    TZylInspector* control = requireInspector();
    const zyl::Ref<IZylQueryConstraints> constraints = builder->GetConstraints();
    ZYL_ASSERT(constraints);
    UpdateBracket update(control);
    for (TZylInspectorRow* row : control->rows()) {
        const zyl::Ref<IZylInspectorRow> searchRow = ZYL_GetInspectorRow(row);
        const zyl::Ref<IZylNodeField> nodeField = searchRow->GetNodeField();
        // Category rows have no field to look up.
        if (!nodeField)
            continue;
        const zyl::Ref<IZylInspectorEditableConstraint> found =
            constraints->FindEditable(nodeField->GetTableNode().get(), nodeField->GetField());
        // A row without a matching constraint is emptied, so no value from an earlier search is
        // left behind.
        searchRow->SetSearchText(found ? found->GetValueText() : QString());
    }
}

void TZylQueryInspector::SaveRowsToLayout(IZylSearchTreeLayout* layout)
{
    TZylInspector* control = requireInspector();
    control->commitPendingEdit();
    const zyl::Ref<IZylSearchTreeLayout_FieldGroup> root = layout->GetRootGroup();
    // The layout is rewritten from the rows, so its former fields and groups must go first or they
    // would appear twice.
    root->Clear();
    SaveRows(nullptr, root.get());
}

// Mirrors AddGroupRows: category rows become groups and other rows become fields. A null row
// stands for the top level.
void TZylQueryInspector::SaveRows(TZylInspectorRow* row, IZylSearchTreeLayout_FieldGroup* group)
{
    const QList<TZylInspectorRow*> children = row ? row->childRows() : inspector_->topLevelRows();
    for (TZylInspectorRow* child : children) {
        if (child->isCategory()) {
            zyl::Ref<IZylSearchTreeLayout_FieldGroup> subGroup;
            group->AddGroup(&subGroup);
            subGroup->SetTitle(child->caption());
            SaveRows(child, subGroup.get());
            continue;
        }
        const zyl::Ref<IZylNodeField> nodeField = ZylInspectorRow_GetNodeField(child);
        // Outside the categories a row without a field cannot be written to a layout.
        ZYL_ASSERT(nodeField);
        zyl::Ref<IZylSearchTreeLayout_Field> entry;
        group->AddField(&entry);
        entry->SetNodeField(nodeField);
        TZylMetaData_Field* field = nodeField->GetField();
        // A caption equal to the field's own name is stored as an empty title; only a differing
        // one is kept, without the kind suffix.
        entry->SetTitle(child->caption() == field->GetDisplayNameWithSuffix()
                            ? QString()
                            : ZylStripFieldKindSuffix(field, child->caption()));
    }
}

// Compares object identity: another node field object on the same node and field does not match.
// FindRowEx is the one to use then.
zyl::Ref<IZylInspectorRow> TZylQueryInspector::FindRow(IZylNodeField* nodeField, bool mustFind)
{
    for (TZylInspectorRow* row : requireInspector()->rows()) {
        const zyl::Ref<IZylInspectorRow> searchRow = ZYL_GetInspectorRow(row);
        if (searchRow->GetNodeField().get() == nodeField)
            return searchRow;
    }
    if (mustFind)
        ZylInternalError(QStringLiteral("Klarte ikke finne inspector-rad for node"));
    return {};
}

zyl::Ref<IZylInspectorRow> TZylQueryInspector::FindRowEx(IZylTableNode* node, TZylMetaData_Field* field,
                                                         bool mustFind)
{
    ZYL_ASSERT(field);
    for (TZylInspectorRow* row : requireInspector()->rows()) {
        const zyl::Ref<IZylInspectorRow> searchRow = ZYL_GetInspectorRow(row);
        const zyl::Ref<IZylNodeField> nodeField = searchRow->GetNodeField();
        // Compares node and field separately, so it also finds a row whose node field is a
        // different object; the null test passes over category rows.
        if (nodeField && nodeField->GetTableNode().get() == node && nodeField->GetField() == field)
            return searchRow;
    }
    if (mustFind)
        ZylInternalError(QStringLiteral("Klarte ikke finne inspector-rad for node"));
    return {};
}

void TZylQueryInspector::SetSearchText(IZylNodeField* nodeField, const QString& text)
{
    // With mustFind set a missing row is reported as an internal error, so the result is used
    // without a test.
    FindRow(nodeField, true)->SetSearchText(text);
}

QString TZylQueryInspector::GetSearchText(IZylNodeField* nodeField)
{
    requireInspector()->commitPendingEdit();
    return FindRow(nodeField, true)->GetSearchText();
}

// ------------------------------------------------------------ free routines

zyl::Ref<IZylInspectorRow> ZylGetInspectorRowIntf(TZylInspectorRow* row)
{
    ZYL_ASSERT(row);
    // A cross-cast: search rows inherit both the platform row and the interface, which are
    // otherwise unrelated. A row of another kind gives null.
    return zyl::Ref<IZylInspectorRow>(dynamic_cast<IZylInspectorRow*>(row));
}

zyl::Ref<IZylInspectorRow> ZYL_GetInspectorRow(TZylInspectorRow* row)
{
    zyl::Ref<IZylInspectorRow> searchRow = ZylGetInspectorRowIntf(row);
    if (!searchRow)
        ZylInternalError(QStringLiteral("Ukjent/ubehandlet radtype: ") + row->className(),
                         QStringLiteral("ZYL_GetInspectorRow"));
    return searchRow;
}

void ZylInspectorRow_SetNodeField(TZylInspectorRow* row, const zyl::Ref<IZylNodeField>& nodeField)
{
    ZYL_ASSERT(nodeField);
    ZYL_GetInspectorRow(row)->SetNodeField(nodeField);
}

zyl::Ref<IZylNodeField> ZylInspectorRow_GetNodeField(TZylInspectorRow* row)
{
    return ZYL_GetInspectorRow(row)->GetNodeField();
}

QString ZylInspectorRow_GetSearchText(TZylInspectorRow* row)
{
    return ZYL_GetInspectorRow(row)->GetSearchText();
}

void ZylInspectorRow_SetSearchText(TZylInspectorRow* row, const QString& text)
{
    ZYL_GetInspectorRow(row)->SetSearchText(text);
}

// Goes through the lenient lookup, so a row that is not a search row answers false instead of
// raising an error.
bool ZylInspectorRow_HasNodeField(TZylInspectorRow* row)
{
    const zyl::Ref<IZylInspectorRow> searchRow = ZylGetInspectorRowIntf(row);
    return searchRow && searchRow->GetNodeField();
}

TZylInspectorRow* ZylInspector_InsertRowOfClass(TZylInspector* inspector, const TZylInspectorRow* like,
                                                TZylInspectorRow* parent, int index)
{
    ZYL_ASSERT(inspector);
    ZYL_ASSERT(like);
    // The search rows' createOfSameClass makes a bare object: caption, node field, value and a
    // pick row's services are not taken over from like.
    TZylInspectorRow* row = like->createOfSameClass();
    inspector->insertRow(row, parent, index);
    return row;
}

void ZylInspectorRow_CopyNodeField(TZylInspectorRow* from, TZylInspectorRow* to)
{
    ZYL_ASSERT(!ZylInspectorRow_GetNodeField(to));
    // Makes a new node field instead of sharing the object; FindRow goes by identity and would
    // otherwise find just the first of the two rows.
    if (const zyl::Ref<IZylNodeField> nodeField = ZylInspectorRow_GetNodeField(from))
        ZylInspectorRow_SetNodeField(to, zyl::Ref<IZylNodeField>(
                                             new TZylNodeField(nodeField->GetTableNode(), nodeField->GetField())));
}

// Goes through the checked access, so a row that is not a search row is an internal error. Lookup
// rows are cleared without loading their lists.
void ZylInspector_ClearSearchValues(TZylInspector* inspector)
{
    ZYL_ASSERT(inspector);
    for (TZylInspectorRow* row : inspector->rows())
        ZylInspectorRow_SetSearchText(row, {});
}

QString ZylStripFieldKindSuffix(TZylMetaData_Field* field, const QString& caption)
{
    QString text = caption.trimmed();
    const QString suffix = field->GetFieldKindSuffix();
    // With the suffix "(kode)", the caption "Navn (kode)" has 11 characters, keeps the first 5,
    // "Navn ", and the second trim gives "Navn". The comparison is case-sensitive and removes one
    // suffix at most.
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text = text.left(text.size() - suffix.size()).trimmed();
    return text;
}
