#include "shell/Units/ZYL_ExplorerImages.h"

#include "foundation/ZylImageList.h"

QSize TZylExplorerImages::imageSize() const { return {list_->Width(), list_->Height()}; }

QImage TZylExplorerImages::image(int index) const {
    return index >= 0 && index < list_->Count() ? list_->Image(index) : QImage();
}

// An overlay slot names one of the list's own images; an unset slot draws nothing.
QImage TZylExplorerImages::overlay(int overlayIndex) const {
    return image(list_->OverlayImage(overlayIndex));
}
