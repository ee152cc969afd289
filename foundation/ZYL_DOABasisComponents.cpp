// The services' work on a component tree: the QObject parent tree, children in
// creation order.
#include "foundation/ZYL_DOABasis.h"

#include "foundation/ZYL_Errors.h"
#include "platform/CustomPackage.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Event.h"
#include "platform/Package.h"
#include "platform/Query.h"
#include "platform/Session.h"

#include <QSet>

#include <functional>

using platform::DataSet;
using platform::Session;

namespace {

bool isEditing(const DataSet* dataSet) {
    return dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert;
}

// A dataset is never a widget: the flag spares the cast through a widget's long class
// chain, and a viewer's tree is mostly widgets.
DataSet* asDataSet(QObject* node) { return node->isWidgetType() ? nullptr : qobject_cast<DataSet*>(node); }

// Calls act on every dataset of the session in the tree, each once; a dataset's
// details (all levels) come before the dataset itself.
class DataSetVisitor {
public:
    DataSetVisitor(Session* session, std::function<void(DataSet*)> act) : session_(session), act_(std::move(act)) {}

    void visit(QObject* node) {
        DataSet* dataSet = asDataSet(node);
        if (dataSet && dataSet->session() == session_ && !done_.contains(dataSet)) {
            done_.insert(dataSet);
            for (DataSet* detail : dataSet->details())
                visit(detail);
            act_(dataSet);
        }
        for (QObject* child : node->children())
            visit(child);
    }

private:
    Session* session_;
    std::function<void(DataSet*)> act_;
    QSet<DataSet*> done_;
};

// Whether a dataset of the session in the tree has unsaved changes. An editing (or
// modified) dataset answers for its whole subtree; an edit begun on a connection that
// has since been lost raises the loss.
bool pendingIn(QObject* node, Session* session) {
    if (DataSet* dataSet = asDataSet(node); dataSet && dataSet->session() == session) {
        if (dataSet->editLost())
            throw Session::lostWorkError();
        if (dataSet->cachedUpdates()) {
            if (dataSet->updatesPending())
                return true;
        } else if (isEditing(dataSet) || dataSet->isModified()) {
            return dataSet->state() != platform::dsBrowse;
        }
    }
    for (QObject* child : node->children())
        if (pendingIn(child, session))
            return true;
    return false;
}

} // namespace

void TZYLDOADBServices::CancelEdits(QObject* owner) {
    ZYL_ASSERT(owner);
    DataSetVisitor(session(), [](DataSet* dataSet) {
        if (isEditing(dataSet))
            dataSet->cancel();
    }).visit(owner);
}

void TZYLDOADBServices::PostEdits(QObject* owner) {
    ZYL_ASSERT(owner);
    Session* s = session();
    DataSetVisitor(s, [s](DataSet* dataSet) {
        if (dataSet->cachedUpdates())
            s->applyUpdates({dataSet}, false);
        else if (isEditing(dataSet))
            dataSet->post();
    }).visit(owner);
}

// The owner remembers the connection on which it was last found with changes: when
// that connection went with its work, the owner hears of the loss once, also when
// another caller met it first and the session has connected anew since.
bool TZYLDOADBServices::HasPendingChanges(QObject* owner, bool checkTransaction) {
    ZYL_ASSERT(owner);
    static const char kChangedOn[] = "zylChangesOnConnection";
    Session* s = session();
    const QVariant changedOn = owner->property(kChangedOn);
    bool pending = false;
    try {
        if (changedOn.isValid() && s->lostWithWork(changedOn.toUInt()))
            throw Session::lostWorkError();
        pending = (checkTransaction && s->inTransaction()) || pendingIn(owner, s);
    } catch (...) {
        // Forgotten: the loss is told to this owner once.
        if (changedOn.isValid())
            owner->setProperty(kChangedOn, QVariant());
        throw;
    }
    const QVariant now = pending ? QVariant(s->connectionSerial()) : QVariant();
    if (now != changedOn)
        owner->setProperty(kChangedOn, now);
    return pending;
}

bool TZYLDOADBServices::takesSession(QObject* component) {
    Session* s = session();
    if (auto* dataSet = qobject_cast<DataSet*>(component))
        dataSet->setSession(s);
    else if (auto* package = qobject_cast<platform::Package*>(component))
        package->setSession(s);
    else if (auto* query = qobject_cast<platform::Query*>(component))
        query->setSession(s);
    else if (auto* custom = qobject_cast<platform::CustomPackage*>(component))
        custom->setSession(s);
    else if (auto* event = qobject_cast<platform::Event*>(component))
        event->setSession(s);
    else
        return false;
    return true;
}

void TZYLDOADBServices::AssignConnectionToAll(QObject* component) {
    ZYL_ASSERT(component);
    takesSession(component);
    for (QObject* child : component->children())
        AssignConnectionToAll(child);
}

void TZYLDOADBServices::AssignConnectionTo(QObject* component) {
    ZYL_ASSERT(component);
    if (!takesSession(component))
        ZylInternalError(QStringLiteral("Klarte ikke tilordne TOracleSession til objekt med klasse: ")
                             + QLatin1String(component->metaObject()->className()),
                         ClassName() + QStringLiteral(".AssignConnectionTo"));
}
