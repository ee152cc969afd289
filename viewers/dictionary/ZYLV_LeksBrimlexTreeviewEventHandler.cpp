/*
 * Turns tree events into actions of the editor. On a change of focus it climbs from the node to
 * the nearest one of a routable type, and that type decides which sub-editor comes forward or
 * whether a referenced object is shown. On an added node it may replace the symbol with one from
 * the metadata. Both need the editor pointer, which is cleared when the editor goes, and node
 * types that have been looked up, since an empty type matches nothing.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeviewEventHandler.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylProperties.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TreeviewEvents.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

namespace {

// The node is bound first, so the sub-viewer already has it when it receives the focus.
void bindAndBringToFront(TZylLeksBrimlexSubViewer* subViewer, const zyl::Ref<IZylTreeNode>& node) {
    subViewer->SetTreeNode(node);
    subViewer->SetFocus();
}

} // namespace

// The article sub-editor stands for the whole set in the test below: the others are used without a
// test of their own.
void TLeksBrimlexTreeviewEventHandler::OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject*,
                                                    const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) {
    const zyl::Ref<IZylTreeNode> node = args->GetNewNode();
    // Before the editor has its sub-editors (or once it is gone) and when the focus left
    // the tree's nodes there is nothing to route.
    if (!editor_ || !node || !editor_->SubArtikkel())
        return;
    // The climb stops at the first listed type, so the nearest one wins: a Tydingstekst directly
    // below a Definisjon is routed by the Definisjon, whatever article lies above.
    const QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(
        node, {BrimlexNodeType(BrimlexNode::Lemma), BrimlexNodeType(BrimlexNode::Definisjon),
               BrimlexNodeType(BrimlexNode::Definisjonar), BrimlexNodeType(BrimlexNode::Artikkel),
               BrimlexNodeType(BrimlexNode::UnderArtikkel), BrimlexNodeType(BrimlexNode::Belegg),
               BrimlexNodeType(BrimlexNode::Metaordboksartikkel), BrimlexNodeType(BrimlexNode::Hakeparentes)});
    if (path.isEmpty())
        return;
    const zyl::Ref<IZylTreeNode>& deciding = path.last();
    if (IsBrimlexNode(deciding, BrimlexNode::Lemma)) {
        // The sub-editor gets the focused node, not the deciding one above it, so it can tell
        // which part was chosen.
        bindAndBringToFront(editor_->SubLemma(), node);
    } else if (IsBrimlexNode(deciding, BrimlexNode::Hakeparentes)) {
        bindAndBringToFront(editor_->SubHakeparentes(), node);
    } else if (IsBrimlexNode(deciding, BrimlexNode::Definisjonar) || IsBrimlexNode(deciding, BrimlexNode::Definisjon)) {
        bindAndBringToFront(editor_->SubDefinisjon(), node);
    } else if (IsBrimlexNode(deciding, BrimlexNode::Artikkel) || IsBrimlexNode(deciding, BrimlexNode::UnderArtikkel)) {
        // The article sub-editor is only brought forward; no node is handed to it here.
        editor_->SubArtikkel()->SetFocus();
    } else {
        // What remains is a Belegg or a Metaordboksartikkel. The assertion tests the focused node
        // because the reference is read from that node's properties; a node below a reference
        // would fail it.
        ZYL_ASSERT_MSG(IsBrimlexNode(node, BrimlexNode::Belegg) || IsBrimlexNode(node, BrimlexNode::Metaordboksartikkel),
                       QStringLiteral("A reference is routed from its own node only"));
        editor_->ShowReferencedObject(BrimlexNodeProperty(node, QStringLiteral("REF_TABELL_ID")).toInt(),
                                      BrimlexNodeProperty(node, QStringLiteral("REF_OBJEKT")).toString(), QString());
    }
}

// AUTOGENERERT is compared as text, so the number 1 and the string "1" both count. A node of
// another type keeps the symbol it has.
void TLeksBrimlexTreeviewEventHandler::OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject*,
                                                   const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) {
    const zyl::Ref<IZylTreeNode> node = args->GetNode();
    if (!editor_ || !node)
        return;
    if (IsBrimlexNode(node, BrimlexNode::Belegg))
        ApplyTableSymbol(node);
    else if (IsBrimlexNode(node, BrimlexNode::TydingstekstKjeldeHeimfesting)
             && BrimlexNodeProperty(node, QStringLiteral("AUTOGENERERT")).toString() == QStringLiteral("1"))
        applySymbol(node, QStringLiteral("Brimlex#HeimfestingAutogenerert"));
}

void TLeksBrimlexTreeviewEventHandler::ApplyTableSymbol(const zyl::Ref<IZylTreeNode>& node) {
    const zyl::Ref<IZYLMetaData> metaData = editor_ ? editor_->GetMetaData() : zyl::Ref<IZYLMetaData>();
    if (!metaData || !node)
        return;
    bool numeric = false;
    // Converted through text so that a missing or non-numeric id is noticed: "12" gives 12, while
    // an empty text clears the flag. A bare toInt would give 0 in that case, which passes the
    // range test.
    const int tableId = BrimlexNodeProperty(node, QStringLiteral("REF_TABELL_ID")).toString().toInt(&numeric);
    if (!numeric || tableId < 0)
        return;
    if (TZylMetaData_Table* table = metaData->FindTableByID(tableId))
        applySymbol(node, table->GetObjectTypeKey());
}

void TLeksBrimlexTreeviewEventHandler::applySymbol(const zyl::Ref<IZylTreeNode>& node, const QString& symbolName) {
    // The editor is used untested, so callers must have checked it: one does so directly, the
    // other by having got metadata from it.
    const zyl::Ref<IZYLMetaData> metaData = editor_->GetMetaData();
    const zyl::Ref<IZylGraphicSymbolProvider> provider = metaData ? metaData->GetGraphicSymbolProvider()
                                                                  : zyl::Ref<IZylGraphicSymbolProvider>();
    if (!provider)
        return;
    // An unknown symbol name leaves the node's present symbol in place.
    if (const zyl::Ref<IZYLGraphicSymbol> symbol = provider->FindSymbol(symbolName, false))
        node->SetGraphicSymbol(symbol);
}
