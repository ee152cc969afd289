/*
 * Builds a tree of sub-menus from the metadata's table categories and then gives the new entries
 * their texts. The two passes meet in a dynamic property: walk stores each raw name there, and
 * ZylAssignMnemonics turns it into a text once the whole menu stands. Entries are put in at the
 * front one by one, so the loops run backwards to end in the right order.
 */
#include "shell/Forms/ZYLF_FMainStartMenu.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylImageList.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaDataCategory.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZylApplication.h"

#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QStyle>

namespace {

// The property that marks a text still to be given its mnemonic.
constexpr char kPlainName[] = "zylPlainName";

// With a null position insertAction appends, so an empty menu needs no case of its own.
QAction* insertFirst(QMenu* menu, QAction* item) {
    const QList<QAction*> items = menu->actions();
    menu->insertAction(items.isEmpty() ? nullptr : items.first(), item);
    return item;
}

// Looks the table up at the click, and does nothing if the id is no longer found. Exceptions end
// here because the call comes from a Qt signal.
void browse(const zyl::Ref<IZYLMetaControllerEx>& metaController, const zyl::Ref<IZYLMetaData>& metaData, int tableId) {
    try {
        TZylMetaData_Table* table = metaData->FindTableByID(tableId);
        if (!table)
            return;
        metaController->BrowseTable(
            zyl::Ref<IZylBrowseTableArguments>(new TZylBrowseTableArguments(table, zyl::Ref<IZylDBServices>())));
    } catch (...) {
        ZylHandleCurrentException();
    }
}

// Putting each entry in front reverses the order, so both loops count down: C, B, A put in one
// after another read A, B, C.
void walk(QMenu* parent, TZylMetaData_TableCategory* category, const zyl::Ref<IZYLMetaControllerEx>& metaController,
          const zyl::Ref<IZYLMetaData>& metaData, const QIcon& folderIcon) {
    TImageList* images = metaController->GetSmallImages();
    for (int s = category->GetSubCategoryCount() - 1; s >= 0; --s) {
        TZylMetaData_TableCategory* sub = category->GetSubCategory(s);
        if (!sub->HasTables())
            continue;
        auto* menu = new QMenu(parent);
        menu->setIcon(folderIcon);
        QAction* item = insertFirst(parent, menu->menuAction());
        item->setProperty(kPlainName, sub->Name());
        for (int t = sub->GetTableCount() - 1; t >= 0; --t) {
            TZylMetaData_Table* table = sub->GetTable(t);
            auto* tableItem = new QAction(menu);
            tableItem->setProperty(kPlainName, table->DisplayName());
            if (images)
                tableItem->setIcon(images->Icon(table->ImageIndex()));
            tableItem->setData(table->TableID());
            // The connection holds references to the controller and the metadata, but only the
            // table's id, which browse resolves when the item is chosen.
            QObject::connect(tableItem, &QAction::triggered, menu,
                             [metaController, metaData, id = table->TableID()] { browse(metaController, metaData, id); });
            insertFirst(menu, tableItem);
        }
        // Called after the tables are in place, so the sub-categories land above them.
        walk(menu, sub, metaController, metaData, folderIcon);
    }
}

} // namespace

void ZylAddTableCategories(QMenu* startMenu, IZYLMetaControllerEx* metaController, IZYLMetaData* metaData) {
    if (!metaController || !metaController->GetActive() || !metaData)
        return;
    // The separator goes in first; the categories put in front of it later push it down to the
    // fixed entries. The root category gets no menu of its own.
    insertFirst(startMenu, new QAction(startMenu))->setSeparator(true);
    // The style reads its icon's files anew on every call: one icon serves every category.
    if (TZylMetaData_TableCategory* root = metaData->GetRootCategory())
        walk(startMenu, root, zyl::Ref<IZYLMetaControllerEx>(metaController), zyl::Ref<IZYLMetaData>(metaData),
             QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    ZylAssignMnemonics(startMenu);
}

// First collects the letters that fixed texts already use, then names the marked items in menu
// order. With "&Avslutt" fixed, "Adresser" becomes "A&dresser" and "Areal" becomes "A&real". A
// name without a free letter gets no mnemonic.
void ZylAssignMnemonics(QMenu* menu) {
    QSet<QChar> used;
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
        const QString text = item->text();
        const int amp = text.indexOf(QLatin1Char('&'));
        if (!item->property(kPlainName).isValid() && amp >= 0 && amp + 1 < text.size())
            used.insert(text.at(amp + 1).toUpper());
    }
    for (QAction* item : items) {
        if (item->menu())
            ZylAssignMnemonics(item->menu());
        const QVariant plain = item->property(kPlainName);
        if (!plain.isValid())
            continue;
        QString name = plain.toString();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        for (int i = 0; i < name.size(); ++i) {
            const QChar c = name.at(i);
            if (c.isLetter() && !used.contains(c.toUpper())) {
                used.insert(c.toUpper());
                name.insert(i, QLatin1Char('&'));
                break;
            }
        }
        item->setText(name);
    }
}
