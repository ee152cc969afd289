// The query builder's side of the query XML: the inner part of the node tree and the
// constraints, written and read back.

#include "schema/ZYL_QuerySystem_Imp.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "foundation/ZylXDom.h"
#include "platform/XmlDocument.h"
#include "schema/ZYL_ConstraintHandlers.h"
#include "schema/ZYL_QuerySystemXml.h"

#include <libxml/tree.h>

namespace {
const QString kCreatePlace = QStringLiteral("TZylQueryBuilder.CreateConstraintFromDomElement");
}

QString TZylQueryBuilder::SaveToXML()
{
    EnsureState(kStateBuilt);
    const zyl::Ref<IZylManualXMLWriter> writer(new TZylManualXMLWriter);
    writer->SetIndentString("   ");
    writer->StartElement("Query", true, false);
    // Nodes needed only by the layout are not part of the query.
    ZylWriteNodeTree(writer.get(), rootNode_.get(), innerNodes_.get());
    // The constraints name their nodes by id, and loading builds its id mapping from the node
    // elements, so both parts must be in the text.
    constraints_->WriteXML(writer.get());
    writer->EndElement("Query", true, false);
    return QString::fromUtf8(writer->AsString());
}

void TZylQueryBuilder::LoadFromXML(const QString& text)
{
    // Stored nodes are matched to a tree that already exists, so the root must be set before
    // loading.
    ZYL_ASSERT(rootNode_);
    // The old constraints go before the text is parsed, so a text that fails to parse leaves the
    // list empty.
    constraints_->Clear();
    EnsureState(kStateDefining);
    const auto document = ZylParseStoredXml(text, QStringLiteral("XML spørring mangler hovedelement."),
                                            QStringLiteral("TZylQueryBuilder.LoadFromXML"));
    xmlNode* queryElement = document->documentElement();
    // The mapping must be ready before the first constraint is read, because each reader resolves
    // its node through it.
    SetupInternalIDMapping(queryElement);
    // Constraints read before a faulty one stay in the list.
    for (xmlNode* element : ZylXmlElementsNamed(queryElement, QStringLiteral("Constraint")))
        constraints_->Add(CreateConstraintFromDomElement(element));
}

void TZylQueryBuilder::SetupInternalIDMapping(xmlNode* queryElement)
{
    const QList<xmlNode*> nodeElements = ZylXmlElementsNamed(queryElement, QStringLiteral("Node"));
    if (nodeElements.isEmpty())
        ZylInternalError(QStringLiteral("Manglet Rotnode element"),
                         QStringLiteral("TZylQueryBuilder.SetupInternalIDMapping"));
    // The first Node element is taken as the stored root and paired with the root of this builder.
    idMapping_->Setup(nodeElements.first(), rootNode_);
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryBuilder::CreateConstraintFromDomElement(xmlNode* element)
{
    // Tells a missing attribute from an empty one: an empty type goes on to the lookup below and
    // is reported there as unknown if no reader answers to it.
    if (!xmlHasProp(element, reinterpret_cast<const xmlChar*>("Type")))
        ZylInternalError(QStringLiteral("Constraint type i <Constraint> element mangler Type attributt."), kCreatePlace);
    const QString typeName = XDomGetAttributeDefault(element, QStringLiteral("Type"), QString());
    const zyl::Ref<IZylQueryConstraintReaders> readers = ZylConstraintReaders();
    ZYL_ASSERT(readers);
    // The name is the one GetTypeName wrote, such as "Range" or "Null". Changing a constraint's
    // type name would leave stored queries without a matching reader.
    const zyl::Ref<IZylQueryConstraintReader> reader = readers->Find(typeName);
    if (!reader)
        ZylInternalError(QStringLiteral("Constraint type \"") + typeName
                             + QStringLiteral("\" i <Constraint> element er ukjent."),
                         kCreatePlace);
    return reader->CreateFromDOMConstraint(element, idMapping_.get());
}
