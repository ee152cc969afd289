// Grid columns from the metadata and the selected rows as table objects, over the
// demo dictionary and the real metadata.
#include "MetaDataTestSupport.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_FieldsInLayout.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjects.h"
#include "tests/support/DemoIds.h"

#include <QBuffer>
#include <QImage>
#include <QItemSelectionModel>

namespace {

using namespace demoids;


// These tests check which captions, widths, column classes and picture handling grid columns take
// from field metadata, and how selected rows become an iterator of object ids. A test logs on and
// builds the metadata first, then calls open to put a select's result behind the grid, and only
// then creates or adjusts columns, since those steps need both the metadata and the dataset's
// fields. The dataset, source and grid are shared by the helpers and the tests, and TearDown takes
// them apart before the session ends.
class ExpressGrid : public metatest::SessionTest {
protected:
    void open(const QString& sql) {
        dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        dataSet->setSql(sql);
        dataSet->open();
        // The dataset is attached once it is open, so the source and grid meet it with its fields
        // and rows already there.
        source.setDataSet(dataSet.get());
        grid.setDataSource(&source);
    }

    // Entries are added in the order of the names, and that order matters: columns are matched to
    // the select list by position, not by name.
    zyl::Ref<IZylMetaData_FieldsInLayout> layoutOf(TZylMetaData_Table* t, const QStringList& names) {
        zyl::Ref<IZylMetaData_FieldsInLayout> fields(new TZylMetaData_FieldsInLayout);
        for (const QString& name : names) {
            zyl::Ref<IZylMetaData_FieldInLayout> entry;
            fields->AddNew(&entry);
            entry->SetField(t->MustFindFieldByName(name));
        }
        return fields;
    }

    // The grid is detached and the dataset dropped before the base class does its part, because
    // the dataset works through the base's session. It may run twice, as the picture test also
    // calls it by hand; resetting an empty pointer does nothing.
    void TearDown() override {
        grid.setDataSource(nullptr);
        dataSet.reset();
        SessionTest::TearDown();
    }

    std::unique_ptr<platform::DataSet> dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

TEST_F(ExpressGrid, LayoutColumnsFollowTheSelectListPastTheRowid) {
    logOn();
    build(1);
    const QStringList layout{"OPPSLAG", "ARTIKKELTYPE", "MERKNAD"};
    // The first select has a leading rowid to skip, the second has aliases unlike the layout's
    // names and a surplus field at the end, and the third gives three fields the same name. All
    // must yield the same three captions, widths and classes.
    const char* selects[] = {
        "select rowid, oppslag, artikkeltype, merknad from zyl_demo_ordbok.artikkel order by artikkel_id",
        "select oppslag as o, artikkeltype as a, merknad as m, artikkel_id from zyl_demo_ordbok.artikkel",
        // One column name thrice, as two tables' ID columns come: each column its own value.
        "select rowid, oppslag as v, artikkeltype as v, merknad as v from zyl_demo_ordbok.artikkel order by 1",
    };
    for (const char* sql : selects) {
        SCOPED_TRACE(sql);
        open(QString::fromUtf8(sql));
        ZylExpressGrid_CreateColumnsFromLayout(&grid, layoutOf(table(kArticleTable), layout).get(), metaData.get(), {});
        ASSERT_EQ(grid.columnCount(), 3);
        const QStringList captions{"Oppslagsord", "Artikkeltype", "Merknad"};
        const QList<int> widths{200, 80, 0};
        const QList<TZylGridColumnClass> classes{TZylGridColumnClass::Mask, TZylGridColumnClass::Mask,
                                                 TZylGridColumnClass::Memo};
        for (int i = 0; i < 3; ++i) {
            const TZylGridColumn* column = grid.column(i);
            // With a leading rowid, column 0 belongs to field 1; without one, as in the second
            // select, column 0 belongs to field 0.
            const int fieldIndex = dataSet->field(0)->isRowId() ? i + 1 : i;
            EXPECT_EQ(column->fieldName(), dataSet->field(fieldIndex)->fieldName());
            EXPECT_EQ(column->caption(), captions[i]);
            EXPECT_EQ(column->width(), widths[i]);
            EXPECT_EQ(column->columnClass(), classes[i]);
            // Moving the dataset to grid row 1 makes its field values comparable with that row's
            // cells. In the select with three fields named v, a lookup by name would give the same
            // value in every column and fail here.
            dataSet->gotoBookmark(grid.rowBookmark(1));
            EXPECT_EQ(grid.cellValue(1, i), dataSet->field(fieldIndex)->value()) << i;
        }
        EXPECT_GT(grid.rowCount(), 0);
    }
    // A dataset with fewer fields than the layout has entries is a caller's bug.
    open(QStringLiteral("select rowid, oppslag, artikkeltype from zyl_demo_ordbok.artikkel"));
    // Past the rowid there are two fields for three entries, so MERKNAD has nothing to pair with.
    EXPECT_THROW(ZylExpressGrid_CreateColumnsFromLayout(&grid, layoutOf(table(kArticleTable), layout).get(),
                                                        metaData.get(), {}),
                 EAssertionFailed);
}

// Encodes a small red picture in memory as PNG and returns it as hex, which the select turns back
// into bytes with decode. Width and height differ, so a size check also catches swapped
// dimensions.
QByteArray pngHex() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toHex();
}

TEST_F(ExpressGrid, PictureColumnsDrawBmpThemselvesOnlyThroughTheStandardGraphic) {
    const struct {
        const char* format;
        bool handlerGiven;
        bool drawsItself;
        bool handlerAsked;   // when a cell is shown
    } cases[] = {
        {"BMP", true, false, false},
        {"bmp", true, false, false},
        {"PNG", true, true, true},
        {"PNG", false, true, false},
    };
    // Every pass is a full fixture cycle, from logOn to TearDown, because the planted format has
    // to be in place before build creates the metadata. The picture bytes are PNG in all four
    // cases; only the declared format and the handler vary.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.handlerGiven ? " with handler" : " without handler"));
        logOn(QStringLiteral("zyltest"));
        plant(QStringLiteral("update zyl_metadata.skjema__bilde_felt set format = '%1' where felt_id = 10806")
                  .arg(QString::fromUtf8(c.format)));
        build(1);
        int asked = 0;
        // Counts its calls, so the test can tell a handler that is merely installed from one that
        // is really consulted.
        const TZylGetGraphicClassEvent handler = [&asked](const TZylGridColumn&, const QByteArray&) {
            ++asked;
            return QByteArray("PNG");
        };
        open(QStringLiteral("select decode('%1', 'hex') as faksimile").arg(QString::fromLatin1(pngHex())));
        // Clears whatever columns the grid has, so that the one created next is column 0, the cell
        // read below.
        grid.destroyColumns();
        TZylGridColumn* column = ZylExpressGrid_CreateColumnForField(
            &grid, table(kSlipTable)->MustFindFieldByName("FAKSIMILE"), c.handlerGiven ? handler : nullptr);
        column->setFieldName(QStringLiteral("FAKSIMILE"));
        EXPECT_EQ(column->columnClass(), TZylGridColumnClass::Graphic);
        EXPECT_EQ(column->drawsPicturesItself(), c.drawsItself);
        // For BMP in either letter case the handler passed in is expected to be left off the
        // column; for PNG it is kept when given.
        EXPECT_EQ(bool(column->onGetGraphicClass()), c.handlerAsked);
        // Asking the model for the decoration produces the picture without showing the grid, so
        // this has to come before the check on asked.
        const QImage shown = grid.model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
        EXPECT_EQ(shown.size(), QSize(3, 2));
        EXPECT_EQ(asked > 0, c.handlerAsked);
        grid.setDataSource(nullptr);
        dataSet.reset();
        TearDown();
    }
}

// Covers three kinds of field: rowid gets no column, fields known to the table take its caption
// and width, and the computed ekstra, which the table lacks, keeps its own name as caption and
// width 0.
TEST_F(ExpressGrid, TableMetadataNamesAndSizesTheColumnsOfItsFields) {
    logOn();
    build(1);
    open(QStringLiteral("select rowid, artikkel_id, oppslag, sortform, 1 as ekstra from zyl_demo_ordbok.artikkel"));
    ZylExpressGrid_ApplyTableMetadata(&grid, table(kArticleTable));
    const struct {
        const char* field;
        const char* caption;
        int width;
    } expected[] = {
        {"ARTIKKEL_ID", "Artikkel-ID", 0}, {"OPPSLAG", "Oppslagsord", 200},
        {"SORTFORM", "Sorteringsform", 0}, {"EKSTRA", "EKSTRA", 0},
    };
    ASSERT_EQ(grid.columnCount(), 4) << "one column per visible dataset field, none for the table's other fields";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid.column(i)->fieldName(), expected[i].field);
        EXPECT_EQ(grid.column(i)->caption(), expected[i].caption);
        EXPECT_EQ(grid.column(i)->width(), expected[i].width);
    }
}

TEST_F(ExpressGrid, SelectedRowsBecomeTableObjectsInSelectionOrder) {
    logOn();
    build(1);
    open(QStringLiteral("select rowid, artikkel_id, oppslag from zyl_demo_ordbok.artikkel order by artikkel_id"));
    ZylExpressGrid_ApplyTableMetadata(&grid, table(kArticleTable));
    ASSERT_GE(grid.rowCount(), 3);
    grid.setMultiSelect(true);
    QStringList expected;
    // Picking rows 2, 0, 1 from a grid sorted by id makes selection order differ from both row
    // order and id order, so an iterator that merely walks the grid would fail.
    for (int row : {2, 0, 1}) {
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Column 0 holds ARTIKKEL_ID, since the rowid ahead of it in the select gets no column.
        expected << grid.cellValue(row, 0).toString();
    }
    zyl::Ref<IZylTableObjectIterator> iterator;
    ZylExpressGrid_GetSelectedObjectIDs(&grid, table(kArticleTable), QStringLiteral("ARTIKKEL_ID"), &iterator);
    QStringList ids;
    // The loop ends either when First or Next returns false or when Eof is reached.
    for (bool more = iterator->First(); more && !iterator->Eof(); more = iterator->Next()) {
        EXPECT_EQ(iterator->GetTable(), table(kArticleTable));
        ids << iterator->GetObjectID();
    }
    EXPECT_EQ(ids, expected);
    // Row 1 was selected last, so the dataset must stand there afterwards, not on row 2 where the
    // grid ends its first three rows.
    EXPECT_EQ(dataSet->fieldByName("ARTIKKEL_ID")->asString(), expected.last()) << "stays on the last selected row";
    // Collecting the ids must not leave the source's controls disabled, or the grid would stop
    // following the dataset.
    EXPECT_FALSE(source.controlsDisabled());
}

} // namespace
