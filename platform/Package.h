#pragma once
// Calls routines of a server package. Package `P` is the schema `P` and its routine
// `R` the function or procedure `P.R`; an owner prefix ("OWNER.P") is dropped.
// Arguments go as bound values; the server converts them to the routine's types.

#include <QHash>
#include <QObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

namespace platform {

class Session;

// Arguments by name: {{"a", 1}, {"b", "x"}} calls P.R(a => 1, b => 'x').
struct NamedArgs {
    NamedArgs() = default;
    NamedArgs(std::initializer_list<QPair<QString, QVariant>> list) : items(list) {}
    void append(const QString& name, const QVariant& value) { items.append({name, value}); }
    QList<QPair<QString, QVariant>> items;
};

class Package : public QObject {
    Q_OBJECT
public:
    explicit Package(QObject* parent = nullptr);
    ~Package() override;

    void setSession(Session* session) { session_ = session; }
    Session* session() const { return session_; }
    void setPackageName(const QString& name);
    QString packageName() const { return packageName_; }

    void callProcedure(const QString& routine, const QVariantList& args = {});
    void callProcedure(const QString& routine, const NamedArgs& args);

    // The function's result; NULL gives a null QVariant, 0, "", 0.0 or false.
    QVariant callFunction(const QString& routine, const QVariantList& args = {});
    QVariant callFunction(const QString& routine, const NamedArgs& args);
    long long callIntegerFunction(const QString& routine, const QVariantList& args = {});
    long long callIntegerFunction(const QString& routine, const NamedArgs& args);
    QString callStringFunction(const QString& routine, const QVariantList& args = {});
    QString callStringFunction(const QString& routine, const NamedArgs& args);
    double callFloatFunction(const QString& routine, const QVariantList& args = {});
    double callFloatFunction(const QString& routine, const NamedArgs& args);
    bool callBooleanFunction(const QString& routine, const QVariantList& args = {});
    bool callBooleanFunction(const QString& routine, const NamedArgs& args);

private:
    QVariant call(const QString& routine, const NamedArgs& args, bool named, bool wantResult);
    bool isProcedure(const QString& routine);

    Session* session_ = nullptr;
    QString packageName_;
    QHash<QString, bool> kinds_;   // routine -> is a procedure
};

} // namespace platform
