#pragma once
// A bag of named Variant properties. Names compare without regard to case and the
// first match wins; a missing property reads as Null.

#include "foundation/ZylInterface.h"
#include "platform/NodeMemory.h"

#include <QList>
#include <QVarLengthArray>
#include <QString>
#include <QVariant>

class IZylProperty : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A2DE4CDC-EBFD-40B8-A1F0-42924A9CB566}")
    virtual QString GetName() = 0;
    virtual QVariant GetValue() = 0;
    virtual bool IsNull() = 0;
    virtual void SetValue(const QVariant& value) = 0;
};

class IZylProperties : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{D598D701-8B79-4408-A20E-EAB17D9820FB}")
    virtual QVariant GetValue(const QString& name) = 0;
    virtual void SetValue(const QString& name, const QVariant& value) = 0;
    virtual bool IsNull(const QString& name) = 0;
};

class TZylProperties final : public zyl::InterfacedObject, public IZylProperties, public platform::NodeMemory {
public:
    static zyl::Ref<IZylProperties> Create() { return zyl::Ref<IZylProperties>(new TZylProperties); }

    QVariant GetValue(const QString& name) override;
    // Appends a property of that name when there is none, then sets its value.
    void SetValue(const QString& name, const QVariant& value) override;
    bool IsNull(const QString& name) override;
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // The first property of that name, or none. It reads and writes the bag's own entry.
    zyl::Ref<IZylProperty> FindProperty(const QString& name);
    // The same, raising the internal error when there is none.
    zyl::Ref<IZylProperty> GetProperty(const QString& name);

private:
    friend class TZylBagProperty;
    TZylProperties() = default;
    int indexOf(const QString& name) const;

    // Names and values side by side in the bag itself, not an object per property: a tree
    // level fills a bag for each of its thousands of nodes.
    struct Entry {
        QString name;
        QVariant value;
    };
    QVarLengthArray<Entry, 4> entries_;
};
