/*
 * Bundles the extra values for a viewer into one object that is passed around as an interface. The
 * values are independent of each other: no setter touches another field, and nothing checks or
 * interprets what is stored. A value that was not set reads as an empty reference, 0 or false.
 */
#pragma once
// What the code that opens an object viewer hands the viewer besides the object id:
// an interface, two numbers and a flag whose meaning the two agree on.

#include "foundation/ZylInterface.h"

class IZYLObjectViewerArgument : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{AF979E16-AE5C-11D5-907B-0004761B9FAF}")
    virtual zyl::Ref<zyl::IUnknown> GetArgument() = 0;
    virtual int GetNumber() = 0;
    virtual int GetNumber2() = 0;
    virtual bool GetFlag() = 0;
    virtual void SetArgument(const zyl::Ref<zyl::IUnknown>& argument) = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetNumber2(int number) = 0;
    virtual void SetFlag(bool flag) = 0;
};

class TZYLObjectViewerArgument final : public zyl::InterfacedObject, public IZYLObjectViewerArgument {
public:
    // The constructor is private, so this is the only way in from outside, and a new object is
    // held by a Ref from the start.
    static zyl::Ref<IZYLObjectViewerArgument> Create() { return zyl::Ref<IZYLObjectViewerArgument>(new TZYLObjectViewerArgument); }

    zyl::Ref<zyl::IUnknown> GetArgument() override { return argument_; }
    int GetNumber() override { return number_; }
    int GetNumber2() override { return number2_; }
    bool GetFlag() override { return flag_; }
    // Stores a reference to the caller's object, not a copy of its contents; an empty reference
    // drops the earlier one.
    void SetArgument(const zyl::Ref<zyl::IUnknown>& argument) override { argument_ = argument; }
    void SetNumber(int number) override { number_ = number; }
    void SetNumber2(int number) override { number2_ = number; }
    void SetFlag(bool flag) override { flag_ = flag; }

    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerArgument>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }

private:
    TZYLObjectViewerArgument() = default;

    zyl::Ref<zyl::IUnknown> argument_;
    int number_ = 0;
    int number2_ = 0;
    bool flag_ = false;
};
