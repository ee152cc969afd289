#pragma once
// Small named settings kept in the database for the logon user (window layout and the
// like), so that they follow the user from computer to computer: a thin interface over
// the server package pk_register. Nothing here commits; server errors reach the caller.

#include "foundation/ZylInterface.h"

#include <QString>

#include <memory>

namespace platform {
class Package;
class Session;
}

class IZyl_DBregister : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{300296B5-B270-11D5-BB74-00500443A07F}")
    virtual platform::Session* GetSession() = 0;
    virtual void SetSession(platform::Session* session) = 0;
    virtual bool egenskapExist(const QString& key) = 0;
    // A key that is not there raises EConvertError naming it: ask egenskapExist first.
    virtual QString ReadAsString(const QString& key) = 0;
    virtual int ReadAsInteger(const QString& key) = 0;
    virtual bool ReadAsBoolean(const QString& key) = 0;
    virtual void writeAsString(const QString& key, const QString& value) = 0;
    virtual void writeAsInteger(const QString& key, int value) = 0;
    virtual void writeAsBoolean(const QString& key, bool value) = 0;
    // A key that is not there is left alone.
    virtual void deleteFromRegister(const QString& key) = 0;
};

class TZyl_DBregister : public zyl::InterfacedObject, public IZyl_DBregister {
public:
    TZyl_DBregister();
    ~TZyl_DBregister() override;

    platform::Session* GetSession() override;
    void SetSession(platform::Session* session) override;
    bool egenskapExist(const QString& key) override;
    QString ReadAsString(const QString& key) override;
    int ReadAsInteger(const QString& key) override;
    bool ReadAsBoolean(const QString& key) override;
    void writeAsString(const QString& key, const QString& value) override;
    void writeAsInteger(const QString& key, int value) override;
    void writeAsBoolean(const QString& key, bool value) override;
    void deleteFromRegister(const QString& key) override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

private:
    // The function's value; NULL (a key that is not there) raises EConvertError.
    QVariant read(const QString& routine, const QString& key);

    std::unique_ptr<platform::Package> package_;
};
