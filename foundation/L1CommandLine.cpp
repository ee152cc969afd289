#include "foundation/L1Utils.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

QMutex parametersLock;
QStringList& setParameters() {
    static QStringList parameters;
    return parameters;
}

// A parameter that names a switch. With "/" among the switch characters an absolute
// path names a switch too, so a value given that way must not begin with "/".
bool isSwitch(const QString& parameter, const TCharSet& switchChars) {
    return !parameter.isEmpty() && switchChars.contains(parameter[0]);
}

} // namespace

void SetCommandLineParameters(const QStringList& parameters) {
    QMutexLocker lock(&parametersLock);
    setParameters() = parameters;
}

QStringList CommandLineParameters() {
    {
        QMutexLocker lock(&parametersLock);
        if (!setParameters().isEmpty())
            return setParameters();
    }
    return QCoreApplication::arguments();
}

QString GetCommandLineValue(const QString& name, const TCharSet& switchChars, bool ignoreCase) {
    return GetCommandLineValue(CommandLineParameters(), name, switchChars, ignoreCase);
}

QString GetCommandLineValue(const QStringList& parameters, const QString& name, const TCharSet& switchChars,
                            bool ignoreCase) {
    const QString wanted = ignoreCase ? name.toUpper() : name;
    QString switchName;
    for (int i = 0; i + 1 < parameters.size(); ++i) {
        if (isSwitch(parameters[i], switchChars)) {
            switchName = parameters[i].mid(1);
            if (ignoreCase)
                switchName = switchName.toUpper();
        }
        const QString& next = parameters[i + 1];
        // The first match wins; a switch followed by another switch has no value.
        if (switchName == wanted && !isSwitch(next, switchChars))
            return next;
    }
    return {};
}
