#pragma once
// The icon module of the meta controllers: the 16x16 and 32x32 table icons, indexed by
// the tables' ImageIndex. Each list starts with nine built-in images (index 7 is the
// default table icon); the meta controller appends an icon for every table that has a
// graphic symbol of its own. One module per process, made on first use.

#include "foundation/ZylImageList.h"
#include "foundation/ZylInterface.h"

#include <QObject>

class IZylImageList;

class TdmZylMetadata : public QObject {
public:
    static constexpr int kBuiltInImageCount = 9;
    static constexpr int kDefaultTableImage = 7;

    // The module of the process, owned by the application object; made again on the
    // next call after the owner freed it.
    static TdmZylMetadata* Instance();
    ~TdmZylMetadata() override;

    TImageList metaTableSmallImages{16, 16};
    TImageList metaTableLargeImages{32, 32};
    // The graphic-symbol lists the table icons are copied from.
    zyl::Ref<IZylImageList> symbolSmallImages;
    zyl::Ref<IZylImageList> symbolLargeImages;

private:
    explicit TdmZylMetadata(QObject* owner);
};
