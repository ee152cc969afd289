#pragma once
// Info texts kept in the database per object type, application and platform: HTML pages
// the search window shows on its "Info" page. Read through the server's package over the
// given services' session.

#include "foundation/ZylInterface.h"
#include "platform/Package.h"

#include <QString>

class IZylDBServices;

// The package wrapper; one per process, made on first use.
class TZylApplicationInfo : public platform::Package {
    Q_OBJECT
public:
    explicit TZylApplicationInfo(QObject* parent = nullptr);
    QString GET_INFO(int objectType, int applicationId, int platformId);
    long long HAS_INFO(int objectType, int applicationId, int platformId);
};

// Empty when there is no text.
void GetApplicationInfo(const zyl::Ref<IZylDBServices>& dbServices, int objectType, int applicationId, QString& text,
                        int platformId);
bool HasApplicationInfo(const zyl::Ref<IZylDBServices>& dbServices, int objectType, int applicationId,
                        int platformId);
