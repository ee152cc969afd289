// The field-layout editor over the query fixture's metadata: the rows built from a
// node tree, layouts loaded into the include and display-order columns and saved back.
#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_FieldLayoutEditor.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_TableNodeInterfaces.h"
#include "schema/ZYL_TreeNodeToNodeFieldMapping.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

enum Column { kName, kInclude, kOrder };

// "name[include|order]" per row, children indented by two spaces.
void describeRow(QTreeWidgetItem* row, int depth, QStringList& lines) {
    lines << QString(depth * 2, u' ') + QStringLiteral("%1[%2|%3]").arg(row->text(kName), row->text(kInclude), row->text(kOrder));
    for (int i = 0; i < row->childCount(); ++i)
        describeRow(row->child(i), depth + 1, lines);
}

QStringList describe(QTreeWidget& tree) {
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        describeRow(tree.topLevelItem(i), 0, lines);
    return lines;
}

constexpr int kNone = IZylMetaData_FieldInLayout::kNoDisplayOrder;

// The ORD tree one level deep: root fields, then the tables Bok, Hovudord, Kjeldebok
// and Tyding with their fields, and an editor over a fresh tree list.
class FieldLayoutEditor : public ::testing::Test {
protected:
    FieldLayoutEditor() : tree(QStringLiteral("ORD"), 1) {
        list.setColumnCount(3);
        editor = zyl::Ref<TZylFieldLayoutEditor_DxTreeList>(
            new TZylFieldLayoutEditor_DxTreeList(&list, kOrder, kInclude, kName));
        editor->BuildTree(tree.root());
        layout = zyl::Ref<IZylMetaData_FieldLayout>(new TZylMetaData_FieldLayout(querytest::metaData()));
        layout->SetRootNode(tree.root());
    }

    // -1 is the root, else the root's child with that index.
    zyl::Ref<IZylTableNode> node(int child) const {
        return child < 0 ? tree.root() : tree.root()->GetChildren()->GetItem(child);
    }

    struct Entry {
        int node;
        const char* field;
        int displayOrder;
    };
    void fill(std::initializer_list<Entry> entries) {
        layout->GetFields()->Clear();
        for (const Entry& e : entries) {
            zyl::Ref<IZylMetaData_FieldInLayout> entry;
            layout->GetFields()->AddNew(&entry);
            entry->SetTableNode(node(e.node));
            entry->SetField(node(e.node)->GetTable()->MustFindFieldByName(QString::fromUtf8(e.field)));
            entry->SetDisplayOrder(e.displayOrder);
        }
    }

    // "node field order" per entry; the node as the display name of its table.
    QStringList saved() {
        editor->SaveToLayout(layout.get());
        QStringList lines;
        const zyl::Ref<IZylMetaData_FieldsInLayout> fields = layout->GetFields();
        for (int i = 0; i < fields->GetCount(); ++i) {
            const zyl::Ref<IZylMetaData_FieldInLayout> e = fields->GetItem(i);
            lines << QStringLiteral("%1 %2 %3").arg(e->GetTableNode()->GetDisplayName(), e->GetField()->Name())
                         .arg(e->GetDisplayOrder());
        }
        return lines;
    }

    QTreeWidgetItem* row(const QString& path) const {
        const QStringList names = path.split(u'/');
        QTreeWidgetItem* found = nullptr;
        for (const QString& name : names) {
            const int count = found ? found->childCount() : list.topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* r = found ? found->child(i) : list.topLevelItem(i);
                if (r->text(kName) == name)
                    next = r;
            }
            EXPECT_TRUE(next) << path.toStdString();
            found = next;
        }
        return found;
    }

    querytest::ExpandedTree tree;
    QTreeWidget list;
    zyl::Ref<TZylFieldLayoutEditor_DxTreeList> editor;
    zyl::Ref<IZylMetaData_FieldLayout> layout;
};

TEST_F(FieldLayoutEditor, RowsFollowTheNodeTreeWithoutKeyAndIgnoredFields) {
    const QStringList expected{
        "ID[0|]", "Oppslag[0|]", "Kode[0|]", "Klasse[0|]", "År[0|]", "Vekt[0|]", "Dato[0|]", "Definisjon[0|]",
        "Bilde[0|]", "Bok[0|]", "  ID[0|]", "  Tittel[0|]", "Hovudord[0|]", "  ID[0|]", "  Oppslag[0|]",
        "  Kode[0|]", "  Klasse[0|]", "  År[0|]", "  Vekt[0|]", "  Dato[0|]", "  Definisjon[0|]", "  Bilde[0|]",
        "Kjeldebok[0|]", "  ID[0|]", "  Tittel[0|]", "Tyding[0|]", "  ID[0|]", "  Tekst[0|]"};
    EXPECT_EQ(describe(list), expected);
    // Field rows carry their node field; table rows carry none.
    const struct {
        const char* path;
        int node;            // -2: no node field
        const char* field;
    } rows[] = {{"Oppslag", -1, "OPPSLAG"}, {"Bok/Tittel", 0, "TITTEL"}, {"Tyding/Tekst", 3, "TEKST"},
                {"Bok", -2, ""}, {"Tyding", -2, ""}};
    for (const auto& r : rows) {
        zyl::Ref<IZylNodeField> nodeField;
        editor->Mapping()->GetNodeField(row(QString::fromUtf8(r.path)), &nodeField);
        ASSERT_EQ(bool(nodeField), r.node != -2) << r.path;
        if (nodeField) {
            EXPECT_EQ(nodeField->GetTableNode().get(), node(r.node).get()) << r.path;
            EXPECT_EQ(nodeField->GetField()->Name(), r.field) << r.path;
        }
    }
}

TEST_F(FieldLayoutEditor, LoadShowsTheLayoutAndSaveGivesItBack) {
    const struct {
        const char* name;
        std::initializer_list<Entry> entries;
        QStringList tableStates;   // Bok, Hovudord, Kjeldebok, Tyding
        QStringList rootOrders;    // display-order text of Oppslag and Kode
        QStringList saved;
    } cases[] = {
        {"all, none and some of a table",
         {{-1, "OPPSLAG", 2}, {-1, "KODE", kNone}, {0, "ID", 5}, {0, "TITTEL", 1}, {3, "TEKST", 4}},
         {"1", "0", "0", ""},
         {"2", "1000000000"},
         {"Ord OPPSLAG 2", "Ord KODE 1000000000", "Bok ID 5", "Bok TITTEL 1", "Tyding TEKST 4"}},
        {"an empty layout", {}, {"0", "0", "0", "0"}, {"", ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.entries);
        editor->LoadFromLayout(layout.get());
        QStringList states;
        for (const char* t : {"Bok", "Hovudord", "Kjeldebok", "Tyding"})
            states << row(QString::fromUtf8(t))->text(kInclude);
        EXPECT_EQ(states, c.tableStates);
        EXPECT_EQ((QStringList{row("Oppslag")->text(kOrder), row("Kode")->text(kOrder)}), c.rootOrders);
        EXPECT_EQ(saved(), c.saved);
    }
}

TEST_F(FieldLayoutEditor, SaveTakesOnlyTickedFieldRowsAndRefusesUnknownStates) {
    const struct {
        const char* name;
        const char* path;
        const char* include;
        const char* order;
        QStringList saved;       // when nothing is raised
        const char* raised;      // part of the message, or empty
    } cases[] = {
        {"ticked field without order", "Kode", "1", "", {"Ord KODE 1000000000"}, ""},
        {"ticked field with order", "Bok/Tittel", "1", " 7 ", {"Bok TITTEL 7"}, ""},
        {"an order that is no number is none, never 0", "Kode", "1", "sju", {"Ord KODE 1000000000"}, ""},
        {"field left out", "Kode", "0", "3", {}, ""},
        {"ticked table row over unticked fields", "Bok", "1", "", {}, ""},
        {"mixed table row", "Tyding", "", "", {}, ""},
        {"unknown include text", "Kode", "x", "", {},
         "Ukjent boolsk verdi i \"Include\"-kolonnen i oppsett-treeview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({});
        editor->LoadFromLayout(layout.get());
        QTreeWidgetItem* r = row(QString::fromUtf8(c.path));
        r->setText(kInclude, QString::fromUtf8(c.include));
        r->setText(kOrder, QString::fromUtf8(c.order));
        if (*c.raised) {
            try {
                editor->SaveToLayout(layout.get());
                ADD_FAILURE() << "nothing raised";
            } catch (const EAssertionFailed&) {
                ADD_FAILURE() << "an assertion instead of the internal error";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.raised))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("TZylFieldLayoutEditor_DxTreeList.GetIncludeInResult")));
            }
        } else {
            EXPECT_EQ(saved(), c.saved);
        }
    }
}

// Building again keeps the old rows but lets go of their node fields: such a row
// reads as having none, and ticking it is refused rather than reaching a freed field.
TEST_F(FieldLayoutEditor, RowsOfAnEarlierBuildHoldNoNodeField) {
    QTreeWidgetItem* old = row("Oppslag");
    const int before = list.topLevelItemCount();
    editor->BuildTree(tree.root());
    EXPECT_EQ(list.topLevelItemCount(), 2 * before);
    zyl::Ref<IZylNodeField> nodeField;
    editor->Mapping()->GetNodeField(old, &nodeField);
    EXPECT_FALSE(nodeField);
    editor->Mapping()->GetNodeField(list.topLevelItem(before + 1), &nodeField);
    ASSERT_TRUE(nodeField);
    EXPECT_EQ(nodeField->GetField()->Name(), "OPPSLAG");

    old->setText(kInclude, QStringLiteral("1"));
    EXPECT_THROW(editor->SaveToLayout(layout.get()), EAssertionFailed);

    // Detaching a row's node field leaves the row without one.
    QTreeWidgetItem* fresh = list.topLevelItem(before + 1);
    editor->Mapping()->SetNodeField(fresh, {});
    editor->Mapping()->GetNodeField(fresh, &nodeField);
    EXPECT_FALSE(nodeField);
}

// "Vise" shows a check box (partly checked for a table whose fields differ); a click
// changes its own row alone. Only "Sortering" opens an editor.
TEST_F(FieldLayoutEditor, IncludeIsACheckBoxPerRowAndOnlyTheOrderIsEdited) {
    fill({{0, "ID", 5}});
    editor->LoadFromLayout(layout.get());
    EXPECT_EQ(row("Bok")->checkState(kInclude), Qt::PartiallyChecked);
    EXPECT_EQ(row("Kode")->checkState(kInclude), Qt::Unchecked);
    EXPECT_EQ(row("Bok/ID")->checkState(kInclude), Qt::Checked);

    row("Bok/Tittel")->setCheckState(kInclude, Qt::Checked);
    EXPECT_EQ(row("Bok/Tittel")->text(kInclude), QStringLiteral("1"));
    EXPECT_EQ(row("Bok")->text(kInclude), QString()) << "the table row is left as it was";
    row("Bok/ID")->setCheckState(kInclude, Qt::Unchecked);
    EXPECT_EQ(saved(), QStringList{"Bok TITTEL 1000000000"});

    list.show();
    // The include column first: it opens no editor; the order column then does.
    for (int column : {kInclude, kOrder}) {
        emit list.itemDoubleClicked(row("Kode"), column);
        const QLineEdit* lineEdit = list.viewport()->findChild<QLineEdit*>();
        EXPECT_EQ(lineEdit != nullptr, column == kOrder) << column;
    }
}

} // namespace
