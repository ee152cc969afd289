/*
 * Ties the enum of node types to the metadata's types through one static table, which a lookup by
 * name fills and a release empties; until it is filled, the type tests answer false. It also loads
 * article nodes with a query built around the filter found in the parent's custom data, and finds
 * the dataset behind the focused widget by climbing its parents.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylProperties.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <array>

namespace {

// Count is the last enumerator, so its value is the number of types before it.
constexpr int kNodeTypeCount = int(BrimlexNode::Count);

// The enum value is the index here, so names and enumerators must stay in the same order. A name
// left out would shift those after it and leave a null pointer at the end. The spelling may differ
// from the enumerator: GrammatikkBoying is looked up as "GrammatikkBøying".
const std::array<const char*, kNodeTypeCount> kNames = {
    "Artiklar",
    "Artikkel",
    "UnderArtikkel",
    "Lemma",
    "Grammatikk",
    "GrammatikkBøying",
    "Definisjonar",
    "Definisjon",
    "Tydingstekst",
    "Dome",
    "Belegg",
    "Metaordboksartikkel",
    "Samansettingsrekkjer",
    "Samansetting",
    "TydingstekstKjeldeEldreOrdsamling",
    "TydingstekstKjldAndreLitttilv",
    "TydingstekstKjeldeHeimfesting",
    "TydingstekstTilvising",
    "TydingstekstTilvisingInline",
    "TydingstekstBruksmarkering",
    "TydingstekstBelegg",
    "Hakeparentes",
    "HPUttaleRot",
    "HPUttale",
    "HPUttaleBelegg",
    "HPEldrekjelderRot",
    "HPEldrekjelde",
    "HPEldrekjeldeBelegg",
    "HPAvvikandeSkriftformerRot",
    "HPAvvikandeSkriftform",
    "HPAvvikandeSkriftformForm",
    "HPAvvikandeSkriftformFormBelegg",
    "HPAvvikandeSkriftformKjelde",
    "HPAvvikandeSkriftformKjeldeBelegg",
    "HPMålføreformerRot",
    "HPMålføreformInnleiing",
    "HPMålføreformUnderkategori",
    "HPMålføreformForm",
    "HPMålføreformFormBelegg",
    "HPMålføreformKjelde",
    "HPMålføreformKjeldeBelegg",
    "HPEtymologiRot",
    "HPEtymologiTolvek",
    "HPEtymologiTolvekBelegg",
    "HPEtymologiTilvising",
    "HPEtymologiKjelde",
    "HPEtymologiKjeldeBelegg",
};

// A function-local static is built on first use, so it does not depend on the order in which other
// files' statics are initialised.
std::array<zyl::Ref<IZylTreeNodeType>, kNodeTypeCount>& nodeTypes() {
    static std::array<zyl::Ref<IZylTreeNodeType>, kNodeTypeCount> types;
    return types;
}

} // namespace

QString BrimlexNodeTypeName(BrimlexNode node) {
    // Decoded as UTF-8 because some names contain ø or å. Passing Count makes at() throw.
    return QStringLiteral("Brimlex#") + QString::fromUtf8(kNames.at(size_t(node)));
}

const zyl::Ref<IZylTreeNodeType>& BrimlexNodeType(BrimlexNode node) { return nodeTypes().at(size_t(node)); }

bool IsBrimlexNode(const zyl::Ref<IZylTreeNode>& node, BrimlexNode type) {
    const zyl::Ref<IZylTreeNodeType>& known = BrimlexNodeType(type);
    // Without the test of known, a node with no type would equal a type that was not found.
    return node && known && node->GetNodeType() == known;
}

QVariant BrimlexNodeProperty(const zyl::Ref<IZylTreeNode>& node, const QString& name) {
    const zyl::Ref<IZylProperties> properties = node->GetProperties();
    return properties ? properties->GetValue(name) : QVariant();
}

void LookUpNodeTypes(const zyl::Ref<IZylTreeViewSystem>& treeViewSystem) {
    // Every slot is overwritten, so a type missing from the new metadata becomes empty rather than
    // keeping the reference from an earlier lookup.
    for (int i = 0; i < kNodeTypeCount; ++i)
        nodeTypes()[size_t(i)] = treeViewSystem->FindNodeTypeByName(BrimlexNodeTypeName(BrimlexNode(i)), false);
}

void ReleaseNodeTypes() {
    for (zyl::Ref<IZylTreeNodeType>& type : nodeTypes())
        type.reset();
}

void RegisterArticleNodeHandler(const zyl::Ref<IZylTreeViewSystem>& treeViewSystem) {
    ZYL_ASSERT(treeViewSystem);
    const QString name = BrimlexNodeTypeName(BrimlexNode::Artikkel);
    const zyl::Ref<IZylTreeNodeType> type = treeViewSystem->FindNodeTypeByName(name, false);
    // A type that is not found, has no handler or has a handler of another class goes on to the
    // registration.
    if (type && dynamic_cast<TLeksBrimlexArtikkelNodeHandler*>(type->GetHandler().get()))
        return;
    treeViewSystem->RegisterNodeTypeHandler(name, zyl::Ref<IZylTreeNodeTypeHandler>(new TLeksBrimlexArtikkelNodeHandler));
}

QList<zyl::Ref<IZylTreeNode>> GetNodePathUpToType(const zyl::Ref<IZylTreeNode>& node,
                                                  const QList<zyl::Ref<IZylTreeNodeType>>& types) {
    ZYL_ASSERT(node);
    QList<zyl::Ref<IZylTreeNode>> path;
    // The node itself is tested first, so a node of a wanted type gives a path of one. The list
    // runs upwards, which makes its last entry the match: from a Lemma directly below an Artikkel,
    // with only Artikkel wanted, it is Lemma, Artikkel.
    for (zyl::Ref<IZylTreeNode> current = node; current; current = current->GetParent()) {
        path << current;
        const zyl::Ref<IZylTreeNodeType> type = current->GetNodeType();
        for (const zyl::Ref<IZylTreeNodeType>& wanted : types)
            if (wanted && wanted == type)
                return path;
    }
    return {};
}

platform::DataSet* GetActiveDataSet(const QWidget* frame) {
    QWidget* focus = QApplication::focusWidget();
    if (!frame || !focus || (focus != frame && !frame->isAncestorOf(focus)))
        return nullptr;
    // The loop needs no null test: the focus is the frame or lies inside it, so climbing must
    // reach the frame, whose own property is read before giving up.
    for (QWidget* w = focus;; w = w->parentWidget()) {
        // A widget without the property yields a null pointer here, and the climb goes on.
        if (auto* source = qobject_cast<TZylDataSource*>(w->property("DataSource").value<QObject*>()))
            return source->dataSet();
        if (w == frame)
            return nullptr;
    }
}

bool TLeksBrimlexArtiklerCustomInformation::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<ILeksBrimlexArtikkelFilter>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

void TLeksBrimlexArtiklerCustomInformation::SetFilter(const QString& filter) {
    if (filter != filter_)
        filter_ = filter;
}

// Without a filter no query runs, the parent is not expanded and the result is 0. The filter is
// appended to the statement as it stands, so it must be a complete condition on the aliases used
// there. The test for rekkefolge = 1 belongs to the join, since in the where part it would drop
// articles lacking such a row.
int TLeksBrimlexArtikkelNodeHandler::LoadChildren(const zyl::Ref<IZylTreeNode>& parentNode,
                                                   const zyl::Ref<IZylTreeNodeType>& childType) {
    ZYL_ASSERT(parentNode);
    const zyl::Ref<ILeksBrimlexArtikkelFilter> filter =
        zyl::queryInterface<ILeksBrimlexArtikkelFilter>(parentNode->GetCustomData());
    const QString condition = filter ? filter->GetFilter() : QString();
    if (condition.isEmpty())
        return 0;
    // Outer joins keep an article without a first headword: it still loads, without ORD.
    const int loaded = parentNode->LoadChildrenByQuery(
        QStringLiteral("select formater.artikkel_oppslag(t1.artikkel_id) caption, t1.artikkel_id id, t1.artikkeltype,"
                       " t1.sortform, t1.sort_rekke, t3.ord, t3.homografnr"
                       " from v_artikkel t1"
                       " left join v_artikkel_lemma t2 on t2.artikkel_id = t1.artikkel_id and t2.rekkefolge = 1"
                       " left join v_lemma t3 on t3.lemma_id = t2.lemma_id"
                       " where ")
            + condition,
        childType);
    // Reached only when the query did not throw, and done even if it loaded nothing.
    parentNode->SetExpanded(true);
    return loaded;
}
