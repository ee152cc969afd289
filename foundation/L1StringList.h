#pragma once
// A list of strings whose lines each carry an object slot. The slot holds nothing,
// an integer, or a box (TZylListObject); boxes are shared by the lists that hold
// them and freed with the last one, so clearing a list never leaks or dangles.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <type_traits>
#include <variant>

// Base of everything a string-list line can own.
class TZylListObject {
public:
    virtual ~TZylListObject() = default;
};

class TZylStringObject : public TZylListObject {
public:
    explicit TZylStringObject(QString value) : value_(std::move(value)) {}
    const QString& value() const { return value_; }

private:
    QString value_;
};

class TZylIntegerObject : public TZylListObject {
public:
    explicit TZylIntegerObject(qint64 value) : value_(value) {}
    qint64 value() const { return value_; }

private:
    qint64 value_;
};

// Holds its interface counted until the box is freed.
class TZylInterfaceObject : public TZylListObject {
public:
    explicit TZylInterfaceObject(zyl::Ref<zyl::IUnknown> value) : value_(std::move(value)) {}
    const zyl::Ref<zyl::IUnknown>& value() const { return value_; }

private:
    zyl::Ref<zyl::IUnknown> value_;
};

// The object slot of one line.
class TStringListObject {
public:
    TStringListObject() = default;
    TStringListObject(qint64 integer) : value_(integer) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<TZylListObject, T>>>
    TStringListObject(std::shared_ptr<T> box) : value_(std::shared_ptr<TZylListObject>(std::move(box))) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<TZylListObject, T>>>
    TStringListObject(std::unique_ptr<T> box) : value_(std::shared_ptr<TZylListObject>(std::move(box))) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool isInteger() const { return std::holds_alternative<qint64>(value_); }
    // The integer; 0 when the slot holds none.
    qint64 toInteger() const;
    // The box; null when the slot holds none.
    TZylListObject* box() const;
    template <class T>
    T* boxAs() const { return dynamic_cast<T*>(box()); }

    friend bool operator==(const TStringListObject& a, const TStringListObject& b) { return a.value_ == b.value_; }

private:
    std::variant<std::monostate, qint64, std::shared_ptr<TZylListObject>> value_;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    int count() const { return int(lines_.size()); }
    bool isEmpty() const { return lines_.isEmpty(); }

    // Appends (or, when sorted, inserts in order) and returns the line's index; a
    // sorted list meets a duplicate as its `duplicates()` setting says.
    int add(const QString& text) { return addObject(text, {}); }
    int addObject(const QString& text, TStringListObject object);
    void insert(int index, const QString& text, TStringListObject object = {});
    void addStrings(const TStringList& other);
    void remove(int index);
    void clear() { lines_.clear(); }

    const QString& strings(int index) const;
    void setString(int index, const QString& text);
    const QString& operator[](int index) const { return strings(index); }
    const TStringListObject& objects(int index) const;
    void setObject(int index, TStringListObject object);

    int indexOf(const QString& text) const;
    int indexOfObject(const TStringListObject& object) const;
    // Binary search of a sorted list: true when found; index is where the text is or
    // would be inserted.
    bool find(const QString& text, int& index) const;

    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);
    TDuplicates duplicates() const { return duplicates_; }
    void setDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    // Comparison ignores case unless this is set.
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool caseSensitive);
    void sort();

    QStringList toStringList() const;
    // The lines, each followed by CR LF; setting it splits at any line break.
    QString text() const;
    void setText(const QString& text);

private:
    struct Line {
        QString text;
        TStringListObject object;
    };

    int compare(const QString& a, const QString& b) const;
    void checkIndex(int index) const;
    void checkUnsorted() const;

    QList<Line> lines_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// Frees the object of every line and clears the list; a null list is ignored.
void FreeStringsObjects(TStringList* list);
// Frees the objects of every line and then the list; a null list is ignored.
void FreeStringListAndObjects(std::unique_ptr<TStringList>& list);
// Frees every item of a list of owned pointers and then the list; a null list is ignored.
template <class List>
void FreeListAndObjects(std::unique_ptr<List>& list) {
    if (!list)
        return;
    for (auto* item : *list)
        delete item;
    list.reset();
}
