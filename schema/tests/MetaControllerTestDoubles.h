/*
 * Captures the calls a meta controller makes on its outgoing interfaces and hands out fixed
 * answers, so a test can drive the controller and then inspect public fields. Each class resolves
 * its own interfaces through zyl::answerInterfaces and leaves other iids to InterfacedObject. The
 * browse recorder appends to its lists, whereas the viewing browser keeps just its latest call.
 * The two browsers differ in the interfaces they answer for, which lets a test take either path of
 * code that asks for the viewing one.
 */
#pragma once
// Stand-ins for the windows the meta controller opens: a browse implementation, stored
// lists and result-window browsers that record what reached them.

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylObjectViewerArgument.h"
#include "schema/ZYL_MetaController.h"

#include <QList>
#include <QString>

namespace metatest {

class RecordingBrowseImplementation : public zyl::InterfacedObject, public IZylBrowseImplementation {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylBrowseImplementation>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }
    void BrowseTable(TZYL_MetaController* metaController, const zyl::Ref<IZylBrowseTableArguments>& arguments) override
    {
        // Overwritten by both browse calls, so it names the latest caller while the two lists keep
        // growing in call order.
        controller = metaController;
        tables << arguments;
    }
    void BrowseList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list) override
    {
        controller = metaController;
        lists << list;
    }

    // Borrowed, and null until the first browse call arrives.
    TZYL_MetaController* controller = nullptr;
    QList<zyl::Ref<IZylBrowseTableArguments>> tables;
    QList<zyl::Ref<IZylDBList>> lists;
};

class NamedList : public zyl::InterfacedObject, public IZylDBList {
public:
    explicit NamedList(QString name) : name_(std::move(name)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylDBList>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetComment() override { return {}; }
    int GetListID() override { return 1; }
    QString GetName() override { return name_; }
    QString GetQuery() override { return {}; }
    // 101 is the ID of ARTIKKEL in demo application 1, so the list points at a table that
    // application has.
    int GetTableID() override { return 101; }
    int GetQueryKind() override { return 0; }
    bool IsWritable() override { return false; }
    // Object iterators come with the lists themselves.
    zyl::Ref<IZylTableObjectIterator> GetObjectIterator() override { throw Exception("not used"); }
    QString GetObjectIDsSQLQuery() override { return {}; }
    // Edits are accepted and dropped: GetQuery still returns an empty string after this call.
    void SetQuery(const QString&) override {}
    void RemoveObjects(int, const QStringList&) override {}
    void AddObjects(int, const QStringList&, QStringList*) override {}

private:
    QString name_;
};

// A browser that can only step through results.
class SteppingBrowser : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    // Leaves out IZYLObjectViewerBrowser_WithViewObjectMethod, the one interface that sets
    // ViewingBrowser apart.
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }
    bool Next(bool) override { return false; }
    bool Previous(bool) override { return false; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return {}; }
};

// A browser that also shows a given object, recording what it was asked to show.
class ViewingBrowser : public zyl::InterfacedObject, public IZYLObjectViewerBrowser_WithViewObjectMethod {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        // The extended interface and the plain one are listed separately, because a query carries
        // one iid and must succeed for either.
        return zyl::answerInterfaces<IZYLObjectViewerBrowser_WithViewObjectMethod, IZYLObjectViewerBrowser>(this, iid,
                                                                                                           out)
            || InterfacedObject::queryInterface(iid, out);
    }
    bool Next(bool) override { return false; }
    bool Previous(bool) override { return false; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return {}; }
    void ViewObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override
    {
        // A second call replaces both values, so a test has to check them before the next object
        // is shown.
        viewedId = objectId;
        viewedArgument = argument;
    }

    QString viewedId;
    zyl::Ref<IZYLObjectViewerArgument> viewedArgument;
};

} // namespace metatest
