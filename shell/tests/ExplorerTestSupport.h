#pragma once
// Test doubles of the explorer: objects and directories with configurable operations,
// drops, deletion and loaders; a recording viewer and navigator; and a counter of live and
// freed objects. Recorders keep addresses only: no test dereferences a freed object.

#include "foundation/ZYL_Errors.h"
#include "platform/KeyboardState.h"
#include "platform/PopupMenu.h"
#include "shell/Units/ZYL_Explorer.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace explorertest {

// Which test objects live and which were freed, by address.
struct LiveCounter {
    QSet<const void*> live;
    QList<const void*> freed;
    bool isFreed(const void* p) const { return freed.contains(p) && !live.contains(p); }
};

// What objects were asked to do, as "name:what" lines.
struct ObjectLog {
    QStringList lines;
};

// Configurable behaviour shared by test objects and test directories.
template <class Base>
class Configurable : public Base {
public:
    Configurable(const QString& name, TZylDirectoryObject* parent, LiveCounter* counter, ObjectLog* log)
        : counter_(counter), log_(log) {
        this->Name = name;
        if (counter_)
            counter_->live.insert(this);
        if (parent)
            this->SetParent(parent);
    }
    ~Configurable() override {
        if (counter_) {
            counter_->live.remove(this);
            counter_->freed.append(this);
        }
    }

    TZylDirectoryOperations* ops() { return this->Operations.get(); }
    void addOps(std::initializer_list<std::pair<const char*, bool>> ops) {
        for (const auto& [name, isDefault] : ops)
            this->Operations->Add(QString::fromLatin1(name), QString::fromLatin1(name), isDefault);
    }
    void addDropOps(std::initializer_list<std::pair<const char*, bool>> ops) {
        for (const auto& [name, isDefault] : ops)
            dropOps.Add(QString::fromLatin1(name), QString::fromLatin1(name), isDefault);
    }

    void CanRename(bool& allow) override {
        if (!renameAllowed)
            allow = false;
    }
    void SetName(const QString& name) override {
        if (!renameError.isEmpty())
            throw Exception(renameError);
        Base::SetName(name);
    }
    void ExecuteOperation(QObject*, TZylDirectoryOperation* op) override {
        if (log_)
            log_->lines.append(this->Name + ":" + op->Name);
    }
    void Delete(bool& success) override {
        if (!deleteError.isEmpty())
            throw Exception(deleteError);
        success = deleteAnswer;
    }
    bool CanAcceptDrop(QObject*, TShiftState) override { return acceptsDrops; }
    void GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& dropped,
                           TShiftState shift) override {
        lastDropShift = shift;
        operations->Assign(dropOps);
    }
    void ExecuteDropOperation(QWidget*, TZylDirectoryOperation* op, const TZylDroppedObjects& dropped) override {
        QString what;
        if (dropped.ForeignSource)
            what = "foreign";
        else
            for (TZylDirectoryContentObject* obj : dropped.Objects->Items())
                what += (what.isEmpty() ? "" : ",") + obj->GetName();
        lastForeignSource = dropped.ForeignSource;
        if (log_)
            log_->lines.append(this->Name + ":drop:" + op->Name + ":" + what);
    }

    bool renameAllowed = true;
    QString renameError;
    bool deleteAnswer = true;
    QString deleteError;
    bool acceptsDrops = true;
    TZylDirectoryOperations dropOps;
    TShiftState lastDropShift;
    QObject* lastForeignSource = nullptr;

private:
    LiveCounter* counter_;
    ObjectLog* log_;
};

class TestContent : public Configurable<TZylDirectoryContentObject> {
public:
    explicit TestContent(const QString& name, TZylDirectoryObject* parent = nullptr, LiveCounter* counter = nullptr,
                         ObjectLog* log = nullptr, const QStringList& columns = {})
        : Configurable(name, nullptr, counter, log) {
        Columns = columns;
        if (parent)
            SetParent(parent);
    }
};

// A directory whose loaders are configurable; by default it answers loaded with what it holds.
class TestDirectory : public Configurable<TZylDirectoryObject> {
public:
    explicit TestDirectory(const QString& name, TZylDirectoryObject* parent = nullptr, LiveCounter* counter = nullptr,
                           ObjectLog* log = nullptr)
        : Configurable(name, parent, counter, log) {
        SubDirectoriesLoaded = true;
        ContentsLoaded = true;
    }

    void LoadSubDirectories(bool& loaded) override {
        ++subLoads;
        if (subLoader)
            subLoader(this, loaded);
        else
            loaded = true;
    }
    void LoadContents(bool& loaded) override {
        ++contentLoads;
        if (contentLoader)
            contentLoader(this, loaded);
        else
            loaded = true;
    }

    std::function<void(TestDirectory*, bool&)> subLoader;
    std::function<void(TestDirectory*, bool&)> contentLoader;
    int subLoads = 0;
    int contentLoads = 0;
};

// One report a recorder heard: what, the object's address and the kind.
struct Heard {
    QString what;
    const void* obj;
    int kind = -1;
    friend bool operator==(const Heard&, const Heard&) = default;
};

inline void PrintTo(const Heard& h, std::ostream* os) {
    *os << h.what.toStdString() << "(" << h.obj << (h.kind >= 0 ? "," + std::to_string(h.kind) : "") << ")";
}

class RecordingViewer : public TZylDirectoryContentViewer {
public:
    using TZylDirectoryContentViewer::TZylDirectoryContentViewer;

    void ObjectChanged(TZylDirectoryContentObject* obj) override { heard.append({"changed", obj}); }
    void ObjectRemoved(TZylDirectoryContentObject* obj) override { heard.append({"removed", obj}); }
    void ObjectAdded(TZylDirectoryContentObject* obj) override {
        heard.append({"added", obj});
        if (onAdded)
            onAdded(obj);
    }
    void Refresh() override { ++refreshes; }
    TZylDirectoryContentObject* GetObjectAt(int x, int y) override {
        return objectAt ? objectAt : TZylDirectoryContentViewer::GetObjectAt(x, y);
    }
    // Makes the selection what a test says.
    void select(std::initializer_list<TZylDirectoryContentObject*> objects) {
        Selection.Clear();
        for (TZylDirectoryContentObject* obj : objects)
            Selection.Add(obj);
    }

    QList<Heard> heard;
    int refreshes = 0;
    std::function<void(TZylDirectoryContentObject*)> onAdded;
    TZylDirectoryContentObject* objectAt = nullptr;
};

class RecordingNavigator : public TZylDirectoryNavigator {
public:
    using TZylDirectoryNavigator::TZylDirectoryNavigator;
    void ObjectNotify(TZylDirectoryContentObject* directory, uint8_t kind) override {
        heard.append({"notify", directory, kind});
    }
    void Refresh() override { ++refreshes; }

    QList<Heard> heard;
    int refreshes = 0;
};

// Replaces the popup function while it lives: records each menu's items (object names of
// the top level, "-" for separators) and triggers the item named in `choose`, if any.
class PopupRecorder {
public:
    PopupRecorder();
    ~PopupRecorder();
    QList<QStringList> menus;
    QString choose;
    QMenu* lastMenu = nullptr;

private:
    platform::PopupFunction previous_;
};

// Replaces the key and button sources while it lives.
class InputState {
public:
    explicit InputState(Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers keys = Qt::NoModifier);
    ~InputState();
    void set(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = Qt::NoModifier);

private:
    Qt::MouseButtons buttons_;
    Qt::KeyboardModifiers keys_;
    platform::MouseButtonsSource previousButtons_;
    platform::KeyboardModifiersSource previousKeys_;
};

// The texts of a menu's items ("-" for a separator), its sub-menus' after ">".
QStringList menuTexts(QMenu* menu);

// Runs f and answers the text of the exception it raised; empty when it raised none.
template <class F>
QString raisedText(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

} // namespace explorertest
