/*
 * Shows one table's info text in an HTML browser that fills the widget. Initialize has to come
 * first: it stores the services, the table and the two ids, and ShowInfo asserts on the first two
 * before it fetches the text and puts it in the browser. A clicked link comes back as a signal and
 * goes to ShellOpen.
 */
#include "shell/Forms/Fra_ApplicationInfo.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/Zyl_Misc.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZYL_ApplicationInfo.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfraApplicationInfo::TfraApplicationInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraApplicationInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HTMLViewer = new QTextBrowser(this);
    HTMLViewer->setObjectName(QStringLiteral("HTMLViewer"));
    // Keeps the browser from following a link itself and replacing the info text; anchorClicked is
    // still emitted.
    HTMLViewer->setOpenLinks(false);
    HTMLViewer->setStyleSheet(QStringLiteral("QTextBrowser { background: white; }"));
    HTMLViewer->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    layout->addWidget(HTMLViewer);
    connect(HTMLViewer, &QTextBrowser::anchorClicked, this, &TfraApplicationInfo::HTMLViewerHotSpotClick);
}

TfraApplicationInfo::~TfraApplicationInfo() = default;

void TfraApplicationInfo::Initialize(const zyl::Ref<IZylDBServices>& dbServices, TZylMetaData_Table* table,
                                     int applicationId, int platformId)
{
    ZYL_ASSERT(dbServices);
    ZYL_ASSERT(table);
    dbServices_ = dbServices;
    // A borrowed pointer: the table must live as long as ShowInfo may be called.
    table_ = table;
    applicationId_ = applicationId;
    platformId_ = platformId;
}

void TfraApplicationInfo::ShowInfo()
{
    ZYL_ASSERT(dbServices_);
    ZYL_ASSERT(table_);
    QString text;
    GetApplicationInfo(dbServices_, table_->TableID(), applicationId_, text, platformId_);
    HTMLViewer->setHtml(text);
}

void TfraApplicationInfo::HTMLViewerHotSpotClick(const QUrl& url)
{
    ShellOpen(url);
}
