#include "schema/ZYL_GraphicSymbols.h"

#include "foundation/ZYL_Errors.h"

#include <QVector>

#include <algorithm>

namespace {

// Direct indexing by key: image indexes of symbols are looked up on every paint.
class TZylIntToIntMapping : public zyl::InterfacedObject, public IZylIntToIntMapping {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylIntToIntMapping>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    void SetValue(int key, int value) override
    {
        // A negative key would write before the array.
        ZYL_ASSERT(key >= 0);
        if (key >= values_.size())
            values_.resize(std::max(values_.isEmpty() ? qsizetype(4) : values_.size() * 2, qsizetype(key) + 1), -1);
        values_[key] = value;
    }

    int GetValue(int key) override
    {
        ZYL_ASSERT(key >= 0);
        return key < values_.size() ? values_.at(key) : -1;
    }

private:
    QVector<int> values_;
};

} // namespace

zyl::Ref<IZylIntToIntMapping> CreateIntToIntMapping()
{
    return zyl::Ref<IZylIntToIntMapping>(new TZylIntToIntMapping);
}
