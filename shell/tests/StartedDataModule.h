#pragma once
// The main data module as the program starts it: made into ZYLFdmMain and initialized with
// a logon on the command line as a test login (its password is its name), with any further
// arguments such as "-a 1". The command line is left empty again afterwards. A start-up
// that halts (the logon failed) frees the module again, so ZYLFdmMain is set only when it runs.

#include "foundation/L1Utils.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/TestSession.h"

#include <QStringList>

#include <functional>

namespace testsupport {

inline TZYLFdmMain::TInitializeResult startDataModule(const QString& login, const QStringList& arguments = {}) {
    ZYLFdmMain = new TZYLFdmMain;
    SetCommandLineParameters(QStringList{QStringLiteral("zylvard"), QStringLiteral("-u"),
                                         login + u'/' + login + u'@' + serviceName()}
                             + arguments);
    const TZYLFdmMain::TInitializeResult result = ZYLFdmMain->Initialize(-1);
    SetCommandLineParameters({});
    if (result != TZYLFdmMain::TInitializeResult::Continue)
        delete std::exchange(ZYLFdmMain, nullptr);
    return result;
}

// The data module started as `login` with one package, as the program links its packages:
// the package's initialization, then its link step set and run. False when the start halted.
inline bool startDataModuleWithPackage(const QString& login, const std::function<void()>& initializePackage,
                                       std::function<void()> linkPackage) {
    if (startDataModule(login) != TZYLFdmMain::TInitializeResult::Continue)
        return false;
    initializePackage();
    ZYLFdmMain->SetLinkPackages(std::move(linkPackage));
    ZYLFdmMain->LinkPackages();
    return true;
}

} // namespace testsupport
