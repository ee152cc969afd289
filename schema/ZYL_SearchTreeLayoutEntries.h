/*
 * Holds the title, the node field and the child lists behind the layout interfaces. A common base
 * keeps the title and picks the caption, while the two concrete kinds add their content and XML.
 * The base asks for the default caption through a virtual call, so a field supplies its own and an
 * untitled group shows an empty text.
 */
#pragma once
// The entries of a search-tree layout: field rows and the groups that hold them.

#include "schema/ZYL_SearchTreeLayoutInterfaces.h"

// The interface is inherited virtually so that this base and the derived interfaces share one copy
// of it. Without that, the title methods implemented here would not serve those interfaces and the
// concrete classes would stay abstract.
class TZylSearchTreeLayout_InspectorNode : public zyl::InterfacedObject,
                                           public virtual IZylSearchTreeLayout_InspectorNode {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QString GetCaption() override;
    virtual QString GetDefaultCaption() { return {}; }
    QString GetTitle() override { return title_; }
    void SetTitle(const QString& title) override { title_ = title; }

protected:
    TZylSearchTreeLayout_InspectorNode() = default;

private:
    QString title_;
};

class TZylSearchTreeLayout_Field : public TZylSearchTreeLayout_InspectorNode,
                                   public virtual IZylSearchTreeLayout_Field {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // A titled field shows its kind suffix too.
    QString GetCaption() override;
    QString GetDefaultCaption() override;
    void WriteXML(IZylManualXMLWriter* writer) override;
    zyl::Ref<IZylNodeField> GetNodeField() override;
    void SetNodeField(const zyl::Ref<IZylNodeField>& nodeField) override;

private:
    zyl::Ref<IZylNodeField> nodeField_;
};

class TZylSearchTreeLayout_FieldGroup : public TZylSearchTreeLayout_InspectorNode,
                                        public virtual IZylSearchTreeLayout_FieldGroup {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void WriteXML(IZylManualXMLWriter* writer) override;
    // Changes through these references act on the group at once and can shift the indexes AddField
    // and AddGroup gave out. WriteXML calls every entry, so none may be empty.
    ZylSearchTreeLayoutFieldList& GetFieldList() override { return fields_; }
    ZylSearchTreeLayoutGroupList& GetGroupList() override { return groups_; }
    zyl::Ref<IZylSearchTreeLayout_Field> GetField(int index) override;
    zyl::Ref<IZylSearchTreeLayout_FieldGroup> GetGroup(int index) override;
    int AddGroup(zyl::Ref<IZylSearchTreeLayout_FieldGroup>* group) override;
    int AddField(zyl::Ref<IZylSearchTreeLayout_Field>* field) override;
    void Clear() override;

private:
    ZylSearchTreeLayoutFieldList fields_;
    ZylSearchTreeLayoutGroupList groups_;
};
