/*
 * Keeps named values in one array and finds them by a linear search. Reading, writing and the null
 * test all go through indexOf, so they agree on which entry a name means. FindProperty wraps the
 * index of an entry in a TZylBagProperty, which works on the bag's entry and holds no value of its
 * own.
 */
#include "foundation/ZylProperties.h"

#include "foundation/ZYL_Errors.h"

// One entry of a bag, seen as a property; entries are never removed, so its place holds.
class TZylBagProperty final : public zyl::InterfacedObject, public IZylProperty {
public:
    TZylBagProperty(TZylProperties* bag, int index) : bag_(bag), index_(index) {}

    QString GetName() override { return entry().name; }
    QVariant GetValue() override { return entry().value; }
    bool IsNull() override { return entry().value.isNull(); }
    void SetValue(const QVariant& value) override { bag_->entries_[index_].value = value; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylProperty>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }

private:
    const TZylProperties::Entry& entry() const { return bag_->entries_[index_]; }

    // Keeps the bag alive for as long as someone holds the property.
    zyl::Ref<TZylProperties> bag_;
    // An index rather than a pointer, because appending can move the entries to new memory while
    // their indexes stay the same.
    int index_;
};

int TZylProperties::indexOf(const QString& name) const {
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TZylProperties::GetValue(const QString& name) {
    const int i = indexOf(name);
    return i < 0 ? QVariant() : entries_[i].value;
}

void TZylProperties::SetValue(const QString& name, const QVariant& value) {
    const int i = indexOf(name);
    if (i >= 0) {
        // Only the value changes: setting "COLOR" after "Color" leaves one entry, still named
        // "Color".
        entries_[i].value = value;
        return;
    }
    entries_.append(Entry{name, value});
}

bool TZylProperties::IsNull(const QString& name) {
    const int i = indexOf(name);
    // A missing property and one holding a null value look the same here; FindProperty tells them
    // apart.
    return i < 0 || entries_[i].value.isNull();
}

bool TZylProperties::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylProperties>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylProperty> TZylProperties::FindProperty(const QString& name) {
    const int i = indexOf(name);
    return i < 0 ? zyl::Ref<IZylProperty>() : zyl::Ref<IZylProperty>(new TZylBagProperty(this, i));
}

zyl::Ref<IZylProperty> TZylProperties::GetProperty(const QString& name) {
    zyl::Ref<IZylProperty> property = FindProperty(name);
    if (!property)
        ZylInternalError(QStringLiteral("Forventet å finne en egenskap med navn: \r\n") + name
                         + QStringLiteral("\r\n, men fant ingen slik egenskap."));
    return property;
}
