/*
 * Two lists of node types over one shared base, differing in what they store. The weak list keeps
 * bare pointers and offers counting, indexing and adding. The strong list keeps counted references
 * and adds searches by id and by name. Its name search uses a second, sorted index, so that items_
 * stays in the order of the Add calls.
 */
#include "schema/ZYL_TreeNodeTypeLists.h"

#include "foundation/ZYL_Errors.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// What both lists share; they differ in whether they keep their node types alive.
template <class Stored, class Interface>
class TZylTreeNodeTypeListBase : public zyl::InterfacedObject, public Interface {
public:
    int GetCount() override { return int(items_.size()); }

    // The result is a counted reference for both lists, even where the stored item is a bare
    // pointer.
    zyl::Ref<IZylTreeNodeType> GetItem(int index) override
    {
        ZYL_ASSERT(index >= 0 && index < GetCount());
        return items_[size_t(index)];
    }

protected:
    std::vector<Stored> items_;
};

// Types can be children of each other or of themselves, and counted references in such a ring
// would never reach zero. The price is that the listed types must outlive this list.
class TZylWeaklyReferencedTreeNodeTypeList
    : public TZylTreeNodeTypeListBase<IZylTreeNodeType*, IZylTreeNodeTypeList> {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNodeTypeList>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    void Add(const zyl::Ref<IZylTreeNodeType>& nodeType) override
    {
        ZYL_ASSERT(nodeType);
        items_.push_back(nodeType.get());
    }
};

class TZylStronglyReferencedTreeNodeTypeList
    : public TZylTreeNodeTypeListBase<zyl::Ref<IZylTreeNodeType>, IZylTreeNodeTypeListEx> {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNodeTypeListEx, IZylTreeNodeTypeList>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    void Add(const zyl::Ref<IZylTreeNodeType>& nodeType) override
    {
        ZYL_ASSERT(nodeType);
        items_.push_back(nodeType);
        // The bare pointer is valid because items_ holds a reference to the same type, and nothing
        // here removes items.
        nameIndex_.emplace_back(nodeType->GetName(), nodeType.get());
        indexUnsorted_ = true;
    }

    // A linear search in the order added, so the first of several types sharing an id is found.
    zyl::Ref<IZylTreeNodeType> FindByID(int id, bool /*raise*/) override
    {
        for (const auto& item : items_)
            if (item->GetID() == id)
                return item;
        return {};
    }

    zyl::Ref<IZylTreeNodeType> FindByName(const QString& name, bool raise) override
    {
        // Sorted once after a series of additions; of types sharing a name the one
        // added first is found, as the stable sort keeps them in that order.
        if (indexUnsorted_) {
            std::stable_sort(nameIndex_.begin(), nameIndex_.end(),
                             [](const Entry& a, const Entry& b) { return less(a.first, b.first); });
            indexUnsorted_ = false;
        }
        // Gives the first entry not less than the name, which need not be a match. With Kunde and
        // Ordre indexed, a search for lager lands on Ordre, and the comparison below rejects it.
        const auto found = std::lower_bound(nameIndex_.begin(), nameIndex_.end(), name,
                                            [](const Entry& entry, const QString& key) { return less(entry.first, key); });
        if (found != nameIndex_.end() && found->first.compare(name, Qt::CaseInsensitive) == 0)
            return found->second;
        if (raise)
            throw Exception(QStringLiteral("Klarte ikke finne nodeType: \"%1\". Dette er en intern feil, evt. en metadata feil.")
                                .arg(name));
        return {};
    }

private:
    using Entry = std::pair<QString, IZylTreeNodeType*>;

    // Sorting and searching must use this same order, and the equality test in FindByName must
    // ignore case as it does, or lower_bound would miss entries.
    static bool less(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

    std::vector<Entry> nameIndex_;
    bool indexUnsorted_ = false;
};

} // namespace

zyl::Ref<IZylTreeNodeTypeList> CreateWeaklyReferencedTreeNodeTypeList()
{
    return zyl::Ref<IZylTreeNodeTypeList>(new TZylWeaklyReferencedTreeNodeTypeList);
}

zyl::Ref<IZylTreeNodeTypeListEx> CreateStronglyReferencedTreeNodeTypeList()
{
    return zyl::Ref<IZylTreeNodeTypeListEx>(new TZylStronglyReferencedTreeNodeTypeList);
}
