#pragma once
// The database explorer of one test user: its session, a meta controller of application
// 1, the application root and the list catalogue's root, and directories of the test's
// own that go again when the object does.

#include "ListTestSupport.h"

#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ListerPakke.h"

#include <gtest/gtest.h>

namespace listtest {

class CatalogueOfUser {
public:
    explicit CatalogueOfUser(const QString& user)
        : session(testsupport::connectedSession(user)),
          controllers(std::make_unique<MetaControllerOnSession>(session.get(), 1)),
          controller(std::make_unique<TZylDirectoryController>()) {
        root = new TZylDBRootDirectoryObject;
        root->SetMetaController(controllers->controller);
        root->SetSession(session.get());
        controller->SetRootDirectory(root);
        root->EnsureSubDirectoriesLoaded();
        lists = dynamic_cast<TZylDBSelectionRootDirectoryObject*>(root->GetSubDirectory(1));
    }

    ~CatalogueOfUser() {
        controller.reset();
        session->rollback();
        TZylListerPakke pakke(session.get());
        for (int id : made_)
            pakke.katalog_slett(id);
        session->commit();
    }

    // A new directory below parent, committed; removed with this object.
    TZylDBSelectionDirectoryObject* makeDirectory(int parent) {
        TZylDBSelectionDirectoryObject* above = lists->FindDirectory(parent);
        EXPECT_NE(above, nullptr);
        if (!above)
            return nullptr;
        // Through the parent, which shows it at once when its sub-directories are loaded.
        const int id = above->CreateDirectory();
        session->commit();
        made_.append(id);
        TZylDBSelectionDirectoryObject* found = lists->FindDirectory(id);
        EXPECT_NE(found, nullptr);
        return found;
    }

    // The first column of each row the test session reads, as text.
    QStringList read(const QString& sql) {
        platform::Query query;
        query.setSession(session.get());
        query.setSql(sql);
        query.execute();
        QStringList values;
        for (; !query.eof(); query.next())
            values << query.fieldAsString(0);
        return values;
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<MetaControllerOnSession> controllers;
    std::unique_ptr<TZylDirectoryController> controller;
    TZylDBRootDirectoryObject* root = nullptr;
    TZylDBSelectionRootDirectoryObject* lists = nullptr;

private:
    QList<int> made_;
};

} // namespace listtest
