#pragma once
// The main data module as the program starts it: made into ZYLFdmMain and initialized with
// a logon on the command line as a test login (its password is its name), with any further
// arguments such as "-a 1". The command line is left empty again afterwards. A start-up
// that halts (the logon failed) frees the module again, so ZYLFdmMain is set only when it runs.

#include "foundation/L1Utils.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/TestSession.h"

#include <QStringList>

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

} // namespace testsupport
