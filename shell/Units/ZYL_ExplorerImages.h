#pragma once
// An image list of the program as the list view draws from it.

#include "platform/ListView.h"

class TImageList;

class TZylExplorerImages : public platform::ListViewImages {
public:
    explicit TZylExplorerImages(TImageList* list) : list_(list) {}

    QSize imageSize() const override;
    QImage image(int index) const override;
    QImage overlay(int overlayIndex) const override;

private:
    TImageList* list_;
};
