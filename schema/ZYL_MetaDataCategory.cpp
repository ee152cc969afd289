/*
 * Holds one node of the category tree and the tables directly in it, as plain pointers to objects
 * the metadata owns. The build loads the node, attaches subcategories and tables, and sorts last.
 */
#include "schema/ZYL_MetaDataCategory.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_MetaDataTable.h"

#include <algorithm>

namespace col = metadatacolumns;

TZylMetaData_TableCategory* TZylMetaData_TableCategory::GetSubCategory(int index) const
{
    ZYL_ASSERT(index >= 0 && index < subCategories_.size());
    return subCategories_.at(index);
}

TZylMetaData_Table* TZylMetaData_TableCategory::GetTable(int index) const
{
    ZYL_ASSERT(index >= 0 && index < tables_.size());
    return tables_.at(index);
}

void TZylMetaData_TableCategory::SortTables()
{
    // Sort numbers 10 "b", 10 "A" and 5 "z" give z, A, b. Tables equal in both number and name
    // keep the order they were added in.
    std::stable_sort(tables_.begin(), tables_.end(), [](const TZylMetaData_Table* a, const TZylMetaData_Table* b) {
        if (a->SortNo() != b->SortNo())
            return a->SortNo() < b->SortNo();
        return a->DisplayName().toUpper() < b->DisplayName().toUpper();
    });
}

// Stops at the first table found; the recursion ends only because the build has ruled out cycles.
bool TZylMetaData_TableCategory::HasTables() const
{
    return !tables_.isEmpty()
        || std::any_of(subCategories_.begin(), subCategories_.end(),
                       [](const TZylMetaData_TableCategory* sub) { return sub->HasTables(); });
}

void TZylMetaData_TableCategory::LoadFromDataset(platform::DataSet* dataset)
{
    categoryId_ = col::integer(dataset, "KATEGORI_ID");
    name_ = col::text(dataset, "NAVN");
    superCategoryId_ = col::integer(dataset, "SUPER_KATEGORI_ID");
}
