// Reading the formats, the named images and the table icons from the database.

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylBuiltInImage.h"
#include "foundation/ZylGraphics.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "schema/ZYL_GraphicSymbolParts.h"
#include "schema/ZYL_GraphicSymbolProvider.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataRead.h"
#include "schema/ZYL_MetaDataTable.h"

#include <QImage>

namespace {

// Icons are stored as Windows bitmaps; anything else stops the loading.
QImage windowsBitmap(const QByteArray& content)
{
    // The content must be read as BMP; the reader is told the format rather than left to detect
    // it.
    QImage bitmap = ZylReadBuiltInImage(content, "BMP");
    if (bitmap.isNull())
        throw EGraphicError(QStringLiteral("Bitmap image is not valid"));
    return bitmap;
}

std::unique_ptr<platform::Query> openQuery(IZylDBServices* dbServices, const QString& sql)
{
    // Only database services that also offer the Oracle DOA interface can run these queries;
    // others stop at the assertion.
    const zyl::Ref<IZylOracleDOADBServices> services = zyl::queryInterface<IZylOracleDOADBServices>(dbServices);
    ZYL_ASSERT(services);
    return services->OpenQuery(sql, true);
}

} // namespace

// The order matters. Formats come first, because GetImageList raises for a format not yet loaded.
// Table icons come after the named images, so where a table's object type key equals an image name
// in the same format, the table's icon is the one the symbol ends up with. The metadata must
// already hold its tables, since icons are matched to them by id.
void TZylGraphicSymbolProvider::Load(const zyl::Ref<IZylDBServices>& dbServices, IZYLMetaData* metaData)
{
    ZYL_ASSERT(dbServices);
    ZYL_ASSERT(metaData);
    // Kept in a named variable so that it lives until Load returns or throws.
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    LoadGraphicFormats(dbServices.get());
    LoadNamedImages(dbServices.get());
    // Limits both icon queries to the tables of this application: an id of 12 ends the subquery
    // with APPLIKASJON_ID = 12.
    const QString condition = QStringLiteral("tabell_id in (SELECT TABELL_ID FROM MA_SKJEMA__TABELL_FOR_APPL WHERE "
                                             "APPLIKASJON_ID = %1)")
                                  .arg(metaData->GetApplicationID());
    // Tabell_ID must stay the first column, as LoadTableIcons reads it by position. The alias
    // lobColumn lets that method read the small and the large icon under one name.
    LoadTableIcons(dbServices.get(), metaData,
                   QStringLiteral("select Tabell_ID, ikon_lite lobColumn from ZYL_METADATA.skjema__tabell T where "
                                  "ikon_lite is not null and ")
                       + condition,
                   QStringLiteral("16x16"));
    LoadTableIcons(dbServices.get(), metaData,
                   QStringLiteral("select Tabell_ID, ikon_stort lobColumn from ZYL_METADATA.skjema__tabell T where "
                                  "ikon_stort is not null and ")
                       + condition,
                   QStringLiteral("32x32"));
}

void TZylGraphicSymbolProvider::LoadGraphicFormats(IZylDBServices* dbServices)
{
    const std::unique_ptr<platform::DataSet> dataset =
        ZylReadMetaDataRows(dbServices, QStringLiteral("SELECT * FROM ZYL_METADATA.ZYL__IMAGE_FORMAT"));
    // Height is passed before width, as CreateGraphicFormat expects. Rows are appended as they
    // come, and a lookup takes the first format of a name.
    for (; !dataset->eof(); dataset->next())
        formats_.append(CreateGraphicFormat(dataset->fieldByName(QStringLiteral("NAME"))->asString(),
                                            int(dataset->fieldByName(QStringLiteral("HEIGHT"))->asInteger()),
                                            int(dataset->fieldByName(QStringLiteral("WIDTH"))->asInteger())));
}

void TZylGraphicSymbolProvider::LoadNamedImages(IZylDBServices* dbServices)
{
    const std::unique_ptr<platform::Query> query = openQuery(
        dbServices, QStringLiteral("select Name, Format, T.IMAGE lobColumn from ZYL_METADATA.ZYL__IMAGE T order by format"));
    // Rows come sorted by format, so the list is looked up only when the format changes.
    zyl::Ref<IZylImageList> images;
    for (; !query->eof(); query->next()) {
        const QString name = query->field(QStringLiteral("NAME")).toString();
        const QVariant content = query->field(QStringLiteral("LOBCOLUMN"));
        // A row without an image is reported and skipped, and loading goes on. The test comes
        // before GetSymbol, so such a row creates no symbol. Content that is present but not a
        // valid bitmap raises instead and ends the load.
        if (content.isNull()) {
            ZylShowMessage(QStringLiteral("Intern feil: Ikke noe bilde for bilderaden: ") + name
                           + QStringLiteral(" i tabellen ZYL__Image"));
            continue;
        }
        const QImage bitmap = windowsBitmap(content.toByteArray());
        const QString format = query->field(QStringLiteral("FORMAT")).toString();
        // With rows 16x16, 16x16, 32x32 the list is fetched at the first and third row only. The
        // sorting just saves lookups; another row order would still put each image in the right
        // list.
        if (!images || images->GetFormatName().compare(format, Qt::CaseInsensitive) != 0)
            images = GetImageList(format);
        images->AddImage(GetSymbol(name).get(), bitmap);
    }
}

void TZylGraphicSymbolProvider::LoadTableIcons(IZylDBServices* dbServices, IZYLMetaData* metaData, const QString& sql,
                                               const QString& formatName)
{
    const std::unique_ptr<platform::Query> query = openQuery(dbServices, sql);
    // Fetched before the loop, so a format missing from the database raises even when the query
    // has no rows.
    const zyl::Ref<IZylImageList> images = GetImageList(formatName);
    for (; !query->eof(); query->next()) {
        // The query's condition admits only tables of the application, so each id is expected in
        // the metadata.
        TZylMetaData_Table* table = metaData->FindTableByID(int(query->fieldAsInteger(0)));
        ZYL_ASSERT(table);
        const QVariant content = query->field(QStringLiteral("LOBCOLUMN"));
        // The caller's SQL must keep its "is not null" condition for this to hold.
        ZYL_ASSERT(!content.isNull());
        const QByteArray bytes = content.toByteArray();
        // In Oracle an empty LOB is not null and so passes the SQL condition. It counts as a table
        // without an icon, not as a broken bitmap.
        if (bytes.isEmpty())
            continue;
        const QImage bitmap = windowsBitmap(bytes);
        // A table's icon is filed under its object type key, so it is found with FindSymbol by
        // that key.
        images->AddImage(GetSymbol(table->GetObjectTypeKey()).get(), bitmap);
    }
}
