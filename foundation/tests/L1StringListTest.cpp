/*
 * Checks the string list and the helpers that free lists together with their objects: what can be
 * stored beside a string, when boxes and items are released, how a sorted list treats duplicates,
 * and how text is split and joined. The ownership tests use objects whose destructors clear a
 * local bool, so the moment of release can be seen directly.
 */
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Counts its own lifetime so the test sees when a box lets go of it.
class Tracked : public zyl::InterfacedObject {
public:
    // The flag is kept by reference and written again on destruction, so the bool must outlive the
    // object.
    explicit Tracked(bool& alive) : alive_(alive) { alive_ = true; }
    ~Tracked() override { alive_ = false; }

private:
    bool& alive_;
};

TEST(TStringList, SlotsHoldNothingIntegersOrBoxes) {
    TStringList list;
    list.add(QStringLiteral("tom"));
    list.addObject(QStringLiteral("tall"), 42);
    list.addObject(QStringLiteral("tekst"), std::make_shared<TZylStringObject>(QStringLiteral("verdi")));
    list.addObject(QStringLiteral("heltall"), std::make_unique<TZylIntegerObject>(7));

    EXPECT_TRUE(list.objects(0).isEmpty());
    EXPECT_EQ(list.objects(0).box(), nullptr);
    EXPECT_TRUE(list.objects(1).isInteger());
    EXPECT_EQ(list.objects(1).toInteger(), 42);
    EXPECT_EQ(list.objects(1).box(), nullptr);
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(list.objects(2).boxAs<TZylStringObject>(), nullptr);
    EXPECT_EQ(list.objects(2).boxAs<TZylStringObject>()->value(), QStringLiteral("verdi"));
    // Asking for the wrong box type gives null, and a boxed slot reads as integer 0.
    EXPECT_EQ(list.objects(2).boxAs<TZylIntegerObject>(), nullptr);
    EXPECT_EQ(list.objects(2).toInteger(), 0);
    EXPECT_EQ(list.objects(3).boxAs<TZylIntegerObject>()->value(), 7);
    EXPECT_EQ(list.indexOfObject(42), 1);
    EXPECT_EQ(list.indexOf(QStringLiteral("TEKST")), 2);
    // Four lines were added, so 3 is the last valid index.
    EXPECT_THROW(list.strings(4), Exception);
}

TEST(TStringList, InterfaceBoxHoldsItsReferenceUntilFreed) {
    bool alive = false;
    auto list = std::make_unique<TStringList>();
    {
        // The inner scope ends this reference, leaving the box in the list as the only owner.
        zyl::Ref<zyl::IUnknown> held(new Tracked(alive));
        list->addObject(QStringLiteral("a"), std::make_shared<TZylInterfaceObject>(held));
    }
    TStringList copy;
    // Copying the lines also shares their boxes, so the object lives until both lists have let go.
    copy.addStrings(*list);
    EXPECT_TRUE(alive);
    FreeStringsObjects(list.get());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(alive) << "the copy still holds the box";
    FreeStringsObjects(&copy);
    EXPECT_FALSE(alive);

    FreeStringListAndObjects(list);
    EXPECT_EQ(list, nullptr);
    // The first call left the pointer null, and the helpers must accept null without doing
    // anything.
    FreeStringListAndObjects(list);
    FreeStringsObjects(nullptr);
}

TEST(FreeListAndObjects, FreesItemsThenTheList) {
    struct Item {
        bool& alive;
        ~Item() { alive = false; }
    };
    bool first = true, second = true;
    auto items = std::make_unique<QList<Item*>>(QList<Item*>{new Item{first}, new Item{second}});
    FreeListAndObjects(items);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(items, nullptr);
    FreeListAndObjects(items);
}

TEST(TStringList, SortedListKeepsOrderAndMeetsDuplicatesAsSet) {
    // "BETA" equals "beta" when case is ignored. dupIgnore drops it silently, dupAccept places it
    // after the existing line, and dupError raises and leaves the list unchanged.
    const struct { TDuplicates duplicates; QStringList lines; bool raises; } cases[] = {
        {dupIgnore, {"Alfa", "beta", "Gamma"}, false},
        {dupAccept, {"Alfa", "beta", "BETA", "Gamma"}, false},
        {dupError, {"Alfa", "beta", "Gamma"}, true},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.setSorted(true);
        list.setDuplicates(c.duplicates);
        list.add(QStringLiteral("Gamma"));
        list.add(QStringLiteral("beta"));
        list.add(QStringLiteral("Alfa"));
        bool raised = false;
        try {
            list.add(QStringLiteral("BETA"));
        } catch (const Exception&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(list.toStringList(), c.lines);
        int index = -1;
        EXPECT_TRUE(list.find(QStringLiteral("gamma"), index));
        // "Gamma" sorts last, so the index is 2 with three lines and 3 when the duplicate was
        // accepted.
        EXPECT_EQ(index, c.lines.size() - 1);
        EXPECT_FALSE(list.find(QStringLiteral("Delta"), index));
        // On a miss the index is where the line would be inserted. "Delta" belongs just before
        // "Gamma", which gives the same number as above.
        EXPECT_EQ(index, c.lines.size() - 1);
        // A sorted list decides positions itself, so inserting at a given index raises.
        EXPECT_THROW(list.insert(0, QStringLiteral("Å")), Exception);
    }
}

TEST(TStringList, TextJoinsLinesWithCrLfAndSplitsAnyLineBreak) {
    TStringList list;
    list.setText(QStringLiteral("en\r\nto\nfire\r\n"));
    EXPECT_EQ(list.toStringList(), (QStringList{"en", "to", "fire"}));
    // Each line gets a CR LF, the last one too, and reading such text back adds no empty line at
    // the end.
    EXPECT_EQ(list.text(), QStringLiteral("en\r\nto\r\nfire\r\n"));
    list.setText(QString());
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
