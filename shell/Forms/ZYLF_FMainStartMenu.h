#pragma once
// The start menu's table categories: each category that holds a table somewhere below
// it, with its sub-categories above its tables, all in the metadata's order and in front
// of the menu's fixed entries. A table item browses its table.

class IZYLMetaControllerEx;
class IZYLMetaData;
class QMenu;

// Nothing is added without an active meta controller.
void ZylAddTableCategories(QMenu* startMenu, IZYLMetaControllerEx* metaController, IZYLMetaData* metaData);

// Gives each item of the menu and its sub-menus without a mnemonic the first letter not
// yet used at its level; an "&" in a name is doubled first.
void ZylAssignMnemonics(QMenu* menu);
