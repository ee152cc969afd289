#pragma once
// The Info text of a table for an application and platform in an HTML viewer; a click
// on a link opens its address through ShellOpen.

#include "foundation/ZylInterface.h"

#include <QWidget>

class IZylDBServices;
class QTextBrowser;
class QUrl;
class TZylMetaData_Table;

class TfraApplicationInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfraApplicationInfo(QWidget* parent = nullptr);
    ~TfraApplicationInfo() override;

    void Initialize(const zyl::Ref<IZylDBServices>& dbServices, TZylMetaData_Table* table, int applicationId,
                    int platformId);
    void ShowInfo();
    void HTMLViewerHotSpotClick(const QUrl& url);

    QTextBrowser* HTMLViewer = nullptr;

private:
    zyl::Ref<IZylDBServices> dbServices_;
    TZylMetaData_Table* table_ = nullptr;
    int applicationId_ = 0;
    int platformId_ = 0;
};
