#pragma once
// The interfaces of search-tree layouts: which search rows a table's search inspector
// shows, as a tree of titled groups holding fields of the nodes of the table's node tree.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QString>

class IZylManualXMLWriter;
class IZylNodeField;
class IZylSearchTreeLayout_Field;
class IZylSearchTreeLayout_FieldGroup;
class IZylTableNode;

// One row or group of the inspector.
class IZylSearchTreeLayout_InspectorNode : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A59725E3-D914-11D5-88B4-00500440EA8A}")
    // The title when it is not empty, else what the entry shows by default.
    virtual QString GetCaption() = 0;
    virtual QString GetTitle() = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void WriteXML(IZylManualXMLWriter* writer) = 0;
};

class IZylSearchTreeLayout_Field : public virtual IZylSearchTreeLayout_InspectorNode {
public:
    ZYL_INTERFACE_ID("{A59725E4-D914-11D5-88B4-00500440EA8A}")
    virtual zyl::Ref<IZylNodeField> GetNodeField() = 0;
    virtual void SetNodeField(const zyl::Ref<IZylNodeField>& nodeField) = 0;
};

using ZylSearchTreeLayoutFieldList = QList<zyl::Ref<IZylSearchTreeLayout_Field>>;
using ZylSearchTreeLayoutGroupList = QList<zyl::Ref<IZylSearchTreeLayout_FieldGroup>>;

class IZylSearchTreeLayout_FieldGroup : public virtual IZylSearchTreeLayout_InspectorNode {
public:
    ZYL_INTERFACE_ID("{A59725E5-D914-11D5-88B4-00500440EA8A}")
    // The group's own lists: editors rearrange the entries through them.
    virtual ZylSearchTreeLayoutFieldList& GetFieldList() = 0;
    virtual ZylSearchTreeLayoutGroupList& GetGroupList() = 0;
    virtual zyl::Ref<IZylSearchTreeLayout_Field> GetField(int index) = 0;
    virtual zyl::Ref<IZylSearchTreeLayout_FieldGroup> GetGroup(int index) = 0;
    // Appends an empty entry, hands it out and answers its index.
    virtual int AddGroup(zyl::Ref<IZylSearchTreeLayout_FieldGroup>* group) = 0;
    virtual int AddField(zyl::Ref<IZylSearchTreeLayout_Field>* field) = 0;
    virtual void Clear() = 0;
};

class IZylSearchTreeLayout : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{5C956223-D8F2-11D5-88B4-00500440EA8A}")
    // Renumbers the nodes the layout uses (1, 2, ... root first) on the shared tree.
    virtual QString SaveToXML() = 0;
    virtual zyl::Ref<IZylTableNode> GetRootNode() = 0;
    virtual void SetRootNode(const zyl::Ref<IZylTableNode>& node) = 0;
    // Never empty.
    virtual zyl::Ref<IZylSearchTreeLayout_FieldGroup> GetRootGroup() = 0;
    // Replaces the whole content; rootNode's tree must hold every node the text names.
    virtual void LoadFromXML(const zyl::Ref<IZylTableNode>& rootNode, const QString& text) = 0;
    virtual void LoadFromDB(const zyl::Ref<IZylTableNode>& rootNode, int layoutId) = 0;
};
