#pragma once
// The wait cursor over one database call. Holds nest: the cursor shows while any is
// held. Only the GUI thread changes the cursor; elsewhere a hold does nothing.

class ZylDOAHourglass {
public:
    explicit ZylDOAHourglass(bool show);
    ~ZylDOAHourglass();
    ZylDOAHourglass(const ZylDOAHourglass&) = delete;
    ZylDOAHourglass& operator=(const ZylDOAHourglass&) = delete;

private:
    bool held_;
};
