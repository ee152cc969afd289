// The search window's "Info" page: the table's Info text for the application, read
// when the page is first shown.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Forms/Fra_ApplicationInfo.h"
#include "shell/Units/ZYL_ApplicationInfo.h"
#include "shell/Units/ZylApplication.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The Info texts the search window shows are those of the program's own platform.
constexpr int kInfoPlatformId = 1;

} // namespace

// Adds the tab only when there is a text for this table and application; otherwise infoPage_ is
// not set and no signal is connected. The page starts empty, and PageControl2Change fills it.
void TfrmObjektRedigering::AddInfoPage()
{
    if (!HasApplicationInfo(services_, tableId_, metaController_->ApplicationID(), kInfoPlatformId))
        return;
    infoPage_ = new QWidget;
    infoPage_->setObjectName(QStringLiteral("tshInfo"));
    // A layout created with a widget as parent installs itself there, so layout() on the next line
    // is not null.
    new QVBoxLayout(infoPage_);
    infoPage_->layout()->setContentsMargins(0, 0, 0, 0);
    const int index = PageControl2->addTab(infoPage_, QStringLiteral("Info"));
    // The icon is optional: if the provider, the image list, the symbol or its image is not found,
    // the tab shows its text alone.
    if (const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider())
        if (const zyl::Ref<IZylImageList> images = provider->FindImageList(QStringLiteral("16x16"), false))
            if (const zyl::Ref<IZYLGraphicSymbol> symbol = provider->FindSymbol(QStringLiteral("Metabasen#Info"), false)) {
                const int image = images->FindImageIndex(symbol.get(), false);
                if (image >= 0)
                    PageControl2->setTabIcon(index, images->GetImageList()->Icon(image));
            }
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { ZylHandled([this] { PageControl2Change(); }); });
}

// Runs at each change of page but does its work once. Going to Info, away and back finds the frame
// from the first visit among the page's children and returns early.
void TfrmObjektRedigering::PageControl2Change()
{
    ZYL_ASSERT(services_);
    ZYL_ASSERT(metaController_);
    TZylMetaData_Table* table = GetTable();
    if (!infoPage_ || PageControl2->currentWidget() != infoPage_ || infoPage_->findChild<TfraApplicationInfo*>())
        return;
    auto* frame = new TfraApplicationInfo(infoPage_);
    infoPage_->layout()->addWidget(frame);
    // Initialize hands the frame its services and table, so it has to come before ShowInfo.
    frame->Initialize(services_, table, metaController_->ApplicationID(), kInfoPlatformId);
    frame->ShowInfo();
}
