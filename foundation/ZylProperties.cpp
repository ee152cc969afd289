#include "foundation/ZylProperties.h"

#include "foundation/ZYL_Errors.h"

bool TZylSimpleVariantProperty::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylProperty>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

QVariant TZylProperties::GetValue(const QString& name) {
    const zyl::Ref<IZylProperty> property = FindProperty(name);
    return property ? property->GetValue() : QVariant();
}

void TZylProperties::SetValue(const QString& name, const QVariant& value) {
    zyl::Ref<IZylProperty> property = FindProperty(name);
    if (!property) {
        property = zyl::Ref<IZylProperty>(new TZylSimpleVariantProperty(name));
        properties_.append(property);
    }
    property->SetValue(value);
}

bool TZylProperties::IsNull(const QString& name) {
    const zyl::Ref<IZylProperty> property = FindProperty(name);
    return !property || property->IsNull();
}

bool TZylProperties::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylProperties>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylProperty> TZylProperties::FindProperty(const QString& name) const {
    for (const zyl::Ref<IZylProperty>& property : properties_)
        if (property->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return property;
    return {};
}

zyl::Ref<IZylProperty> TZylProperties::GetProperty(const QString& name) const {
    zyl::Ref<IZylProperty> property = FindProperty(name);
    if (!property)
        ZylInternalError(QStringLiteral("Forventet å finne en egenskap med navn: \r\n") + name
                         + QStringLiteral("\r\n, men fant ingen slik egenskap."));
    return property;
}
