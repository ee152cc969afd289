/*
 * Builds the explorer's tree on a live session and hands tests its three top directories. The
 * session comes first, then the meta controller on it, then the root, which is given both before
 * its subdirectories are loaded. Teardown goes the opposite way.
 */
#pragma once
// The database explorer of application 1 as one login sees it: a session, an active meta
// controller on it, and the application root under a directory controller.

#include "ListTestSupport.h"

#include "schema/ZYL_MetaData.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace explorerdbtest {

struct DemoExplorer {
    explicit DemoExplorer(const QString& user = QStringLiteral("demo"))
        : session(testsupport::connectedSession(user)),
          controllers(std::make_unique<listtest::MetaControllerOnSession>(session.get(), 1)),
          controller(std::make_unique<TZylDirectoryController>()) {
        root = new TZylDBRootDirectoryObject;
        root->SetMetaController(controllers->controller);
        root->SetSession(session.get());
        controller->SetRootDirectory(root);
        root->EnsureSubDirectoriesLoaded();
        // The position decides which directory is which. If the order or a class differs, the cast
        // gives null, and a test fails at its first use.
        sources = dynamic_cast<TZylDBSearchSystemDirectoryObject*>(root->GetSubDirectory(0));
        lists = dynamic_cast<TZylDBSelectionRootDirectoryObject*>(root->GetSubDirectory(1));
        tools = dynamic_cast<TZylDBToolsDirectoryObject*>(root->GetSubDirectory(2));
    }
    ~DemoExplorer() {
        // The tree works through the meta controller and the session, so it goes first. The
        // session is a member and is closed after this body.
        controller.reset();
        controllers.reset();
    }

    TZylMetaData_Table* table(int id) const { return controllers->controller->MetaData()->FindTableByID(id); }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<listtest::MetaControllerOnSession> controllers;
    std::unique_ptr<TZylDirectoryController> controller;
    TZylDBRootDirectoryObject* root = nullptr;
    TZylDBSearchSystemDirectoryObject* sources = nullptr;
    TZylDBSelectionRootDirectoryObject* lists = nullptr;
    TZylDBToolsDirectoryObject* tools = nullptr;
};

} // namespace explorerdbtest
