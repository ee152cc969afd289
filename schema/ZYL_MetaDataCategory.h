#pragma once
// A table category (a row of MA_SKJEMA__TABELL_KATEGORI): a node of the tree that
// groups the tables in the explorer. Categories are global, not per application.

#include <QList>
#include <QString>

namespace platform {
class DataSet;
}

class TZylMetaData_Table;

class TZylMetaData_TableCategory {
public:
    int CategoryID() const { return categoryId_; }
    QString Name() const { return name_; }
    // 0 for a top-level category.
    int SuperCategoryID() const { return superCategoryId_; }
    TZylMetaData_TableCategory* Parent() const { return parent_; }
    void SetParent(TZylMetaData_TableCategory* parent) { parent_ = parent; }

    int GetSubCategoryCount() const { return int(subCategories_.size()); }
    TZylMetaData_TableCategory* GetSubCategory(int index) const;
    void AddSubCategory(TZylMetaData_TableCategory* category) { subCategories_.append(category); }
    int GetTableCount() const { return int(tables_.size()); }
    TZylMetaData_Table* GetTable(int index) const;
    void AddTable(TZylMetaData_Table* table) { tables_.append(table); }
    // By SortNo, equal numbers by the upper-cased display names compared as plain text.
    void SortTables();
    // Whether this category or one below it holds a table.
    bool HasTables() const;

    void LoadFromDataset(platform::DataSet* dataset);

private:
    int categoryId_ = 0;
    QString name_;
    int superCategoryId_ = 0;
    TZylMetaData_TableCategory* parent_ = nullptr;
    QList<TZylMetaData_TableCategory*> subCategories_;
    QList<TZylMetaData_Table*> tables_;
};
