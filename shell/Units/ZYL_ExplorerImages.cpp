#include "shell/Units/ZYL_ExplorerImages.h"

#include "foundation/ZylImageList.h"

QSize TZylExplorerImages::imageSize() const { return {list_->Width(), list_->Height()}; }

QImage TZylExplorerImages::image(int index) const {
    return index >= 0 && index < list_->Count() ? list_->Image(index) : QImage();
}

// The one place that reads overlays: the image lists hold no overlay slots yet, so no
// item shows one until they do.
QImage TZylExplorerImages::overlay(int) const { return {}; }
