#pragma once
// The article tree as the dictionary editor knows it: its node types ("Brimlex#" + name,
// looked up in the metadata's tree-view system), the article filter on the root node
// with the node handler that loads the filtered articles, and two helpers of the
// sub-editors: the path up to a node of given types, and the dataset of the active
// control.

#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeViewSystem.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

namespace platform {
class DataSet;
}

// The node types the editor's code refers to, in the order they are looked up.
enum class BrimlexNode {
    Artiklar,
    Artikkel,
    UnderArtikkel,
    Lemma,
    Grammatikk,
    GrammatikkBoying,
    Definisjonar,
    Definisjon,
    Tydingstekst,
    Dome,
    Belegg,
    Metaordboksartikkel,
    Samansettingsrekkjer,
    Samansetting,
    TydingstekstKjeldeEldreOrdsamling,
    TydingstekstKjldAndreLitttilv,
    TydingstekstKjeldeHeimfesting,
    TydingstekstTilvising,
    TydingstekstTilvisingInline,
    TydingstekstBruksmarkering,
    TydingstekstBelegg,
    Hakeparentes,
    HPUttaleRot,
    HPUttale,
    HPUttaleBelegg,
    HPEldrekjelderRot,
    HPEldrekjelde,
    HPEldrekjeldeBelegg,
    HPAvvikandeSkriftformerRot,
    HPAvvikandeSkriftform,
    HPAvvikandeSkriftformForm,
    HPAvvikandeSkriftformFormBelegg,
    HPAvvikandeSkriftformKjelde,
    HPAvvikandeSkriftformKjeldeBelegg,
    HPMaalforeformerRot,
    HPMaalforeformInnleiing,
    HPMaalforeformUnderkategori,
    HPMaalforeformForm,
    HPMaalforeformFormBelegg,
    HPMaalforeformKjelde,
    HPMaalforeformKjeldeBelegg,
    HPEtymologiRot,
    HPEtymologiTolvek,
    HPEtymologiTolvekBelegg,
    HPEtymologiTilvising,
    HPEtymologiKjelde,
    HPEtymologiKjeldeBelegg,
    Count
};

// The type's name in the metadata ("Brimlex#Artikkel").
QString BrimlexNodeTypeName(BrimlexNode node);
// The looked-up type; empty before the first lookup and for a type the metadata lacks.
const zyl::Ref<IZylTreeNodeType>& BrimlexNodeType(BrimlexNode node);
// Whether the node is of the type (false for no node and for a type the metadata lacks).
bool IsBrimlexNode(const zyl::Ref<IZylTreeNode>& node, BrimlexNode type);
// A node property by name; null when the node has no properties.
QVariant BrimlexNodeProperty(const zyl::Ref<IZylTreeNode>& node, const QString& name);

// Looks every type up by name in the tree-view system (which must be given), without
// raising: a missing type leaves its reference empty. Runs at every editor connection.
void LookUpNodeTypes(const zyl::Ref<IZylTreeViewSystem>& treeViewSystem);
// Lets go of the looked-up types; the package's finalization calls it.
void ReleaseNodeTypes();
// Makes the article node handler the handler of "Brimlex#Artikkel" in this tree-view
// system, once per system: a metadata built again gets its own.
void RegisterArticleNodeHandler(const zyl::Ref<IZylTreeViewSystem>& treeViewSystem);

// The nodes from node (which must be given) up to the first whose type is one of types,
// both ends included; empty when no node up to the root has one of them. Empty
// references in types match nothing.
QList<zyl::Ref<IZylTreeNode>> GetNodePathUpToType(const zyl::Ref<IZylTreeNode>& node,
                                                  const QList<zyl::Ref<IZylTreeNodeType>>& types);
// The dataset behind the focused control when it lies in frame: the first widget from
// the focus up to the frame with a "DataSource" property holding a data source.
platform::DataSet* GetActiveDataSet(const QWidget* frame);

// The article filter kept as the root node's custom data: an SQL condition on the article
// view with the alias T1.
class ILeksBrimlexArtikkelFilter : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{8168D4DF-F221-4390-9A6C-ACCB764C86B8}")
    virtual QString GetFilter() = 0;
    virtual void SetFilter(const QString& filter) = 0;
};

class TLeksBrimlexArtiklerCustomInformation : public zyl::InterfacedObject, public ILeksBrimlexArtikkelFilter {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    QString GetFilter() override { return filter_; }
    void SetFilter(const QString& filter) override;

private:
    QString filter_;
};

// Creates the article nodes below the root: the articles its filter selects, each with its
// caption, type, sort form and first headword.
class TLeksBrimlexArtikkelNodeHandler : public TZylTreeNodeTypeHandlerBase {
public:
    int LoadChildren(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNodeType>& childType) override;
};
