/*
 * Stores pictures in a database column and keeps their size, format and type in columns beside it.
 * One class works on any table with a key and an image column; the uploader combines it with the
 * server's media_file_utilities routines. An upload goes from UploadFile to UploadStream, which
 * checks that the data is a picture, creates a media row, lets StoreStream send and link the
 * bytes, registers the picture, and tells the handler. All database work runs on the session
 * behind one services object, so the steps share its transaction, and the only commit is the
 * optional one at the end of UploadStream.
 */
#include "foundation/ZYL_MediaFiles.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGraphics.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylWait.h"
#include "platform/FieldType.h"
#include "platform/Query.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

namespace {

// The services must answer IZylOracleDOADBServices, or the assertion raises. The returned pointer
// holds no reference, so the services must outlive its use.
platform::Session* sessionOf(const zyl::Ref<IZylDBServices>& services) {
    const auto doa = zyl::queryInterface<IZylOracleDOADBServices>(services);
    ZYL_ASSERT(doa);
    return doa->GetSession();
}

// A text key is bound as text and any other type is converted to an integer. The key column must
// be comparable with the type the caller's QVariant leads to.
void bindKey(platform::Query& query, const QVariant& key) {
    const bool text = key.typeId() == QMetaType::QString;
    query.declareVariable(QStringLiteral("key"), text ? platform::otString : platform::otInteger);
    query.setVariable(QStringLiteral("key"), text ? key : QVariant(ZylVariantToInteger(key)));
}

QByteArray readWholeFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Kan ikkje lese fila %1: %2").arg(fileName, file.errorString()));
    // The whole file is held in memory.
    return file.readAll();
}

} // namespace

// ---- TMediaFileUtilities ----

TMediaFileUtilities::TMediaFileUtilities(QObject* parent) : platform::CustomPackage(parent) {
    setPackageName(QStringLiteral("media_file_utilities"));
}

// Writes a small PL/pgSQL block and runs it on the package's query. For
// connect_media_fil_to_filename the block is begin, call
// media_file_utilities.connect_media_fil_to_filename( with "mediafil_id => :mediafil_id," and
// "filename => :filename);" on lines of their own, then end. Arguments are passed by name, so the
// names in args must be exactly the routine's parameter names.
QVariant TMediaFileUtilities::call(const QString& routine, const QList<std::pair<QString, QVariant>>& args,
                                   bool function) {
    platform::Query* q = query();
    // The query is reused from call to call; without this the variables of the previous routine
    // would still be declared.
    q->deleteVariables();
    QStringList lines{QStringLiteral("begin")};
    QString head = QStringLiteral("  ") + (function ? QStringLiteral(":function_result := ") : QStringLiteral("call "))
                   + packageName() + QLatin1Char('.') + routine;
    // Results are taken as numbers except for get_dest_path. Another routine that returns text
    // must be added to this test.
    if (function)
        q->declareVariable(QStringLiteral("function_result"),
                           routine == QLatin1String("get_dest_path") ? platform::otString : platform::otFloat);
    if (args.isEmpty()) {
        lines << head + QStringLiteral("();"); // PL/pgSQL calls need their parentheses
    } else {
        lines << head + QLatin1Char('(');
        for (int i = 0; i < args.size(); ++i) {
            const auto& [name, value] = args[i];
            // Everything that is not a QString is bound as a number, so a date or a byte array
            // cannot be passed this way.
            q->declareVariable(name, value.typeId() == QMetaType::QString ? platform::otString : platform::otFloat);
            q->setVariable(name, value);
            lines << QStringLiteral("    %1 => :%1").arg(name) + (i + 1 < args.size() ? QStringLiteral(",")
                                                                                       : QStringLiteral(");"));
        }
    }
    lines << QStringLiteral("end;");
    q->setSql(lines.join(QLatin1Char('\n')));
    q->execute();
    return function ? q->getVariable(QStringLiteral("function_result")) : QVariant();
}

int TMediaFileUtilities::NEW_EMPTY_EXTERNAL_MEDIAFILE() {
    return ZylVariantToInteger(call(QStringLiteral("new_empty_external_mediafile"), {}, true));
}

QString TMediaFileUtilities::GET_DEST_PATH(double formatId, double tabellId) {
    return call(QStringLiteral("get_dest_path"), {{"format_id", formatId}, {"tabell_id", tabellId}}, true).toString();
}

void TMediaFileUtilities::CONNECT_MEDIA_FIL_TO_FILENAME(double mediafilId, const QString& filename) {
    call(QStringLiteral("connect_media_fil_to_filename"), {{"mediafil_id", mediafilId}, {"filename", filename}},
         false);
}

double TMediaFileUtilities::LOADIMAGE(double mediafilId, const QString& schema, double radId, double tabellId,
                                      const QString& processString, const QString& filFilmnr) {
    // The names carry a v_ prefix here because they must match this routine's parameters; the
    // other wrappers pass theirs without it.
    return call(QStringLiteral("loadimage"),
                {{"v_mediafil_id", mediafilId}, {"v_schema", schema}, {"v_rad_id", radId},
                 {"v_tabell_id", tabellId}, {"v_process_string", processString}, {"v_fil_filmnr", filFilmnr}},
                true)
        .toDouble();
}

// ---- TZylOracleOrdImage ----

TZylOracleOrdImage::TZylOracleOrdImage(const zyl::Ref<IZylDBServices>& services, const QString& table,
                                       const QString& keyColumn, const QString& imageColumn)
    : services_(services), table_(table), keyColumn_(keyColumn), imageColumn_(imageColumn) {}

bool TZylOracleOrdImage::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylOracleOrdImage>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

// Refuses an invalid or null key, an empty text and a negative number; 0 is accepted. A text key
// is tested for emptiness only, not for its content.
void TZylOracleOrdImage::CheckID(const QVariant& key) {
    bool valid = key.isValid() && !key.isNull();
    if (valid && key.typeId() == QMetaType::QString)
        valid = !key.toString().isEmpty();
    else if (valid)
        valid = ZylVariantToInteger(key) >= 0;
    if (!valid)
        ZylInternalError(QStringLiteral("Manglende ID"), QStringLiteral("TZylOracleOrdImage.CheckID"));
}

// The statement must use :key, and :value exactly when a value is given. An invalid value means
// "no such variable", as for the insert in InsertAndLoadFromFile, so this cannot be used to store
// NULL.
void TZylOracleOrdImage::exec(const QString& sql, const QVariant& key, const QVariant& value) {
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    platform::Query query;
    query.setSession(sessionOf(services_));
    query.setSql(sql);
    bindKey(query, key);
    if (value.isValid()) {
        query.declareVariable(QStringLiteral("value"), platform::otBLOB);
        query.setVariable(QStringLiteral("value"), value);
    }
    query.execute();
}

// Makes sure the column is not NULL, without changing a picture that is there; an empty picture
// already counts as present. If no row has the key, the update matches nothing and no row is
// created.
void TZylOracleOrdImage::EnsureImage(const QVariant& key) {
    CheckID(key);
    platform::Query query;
    query.setSession(sessionOf(services_));
    // With the names StoreStream uses, this becomes "select mediafil_id from zyl_felles.media_fil
    // where bilde is not null and mediafil_id = :key". A row comes back only when the picture is
    // set.
    query.setSql(QStringLiteral("select %1 from %2 where %3 is not null and %1 = :key")
                     .arg(keyColumn_, table_, imageColumn_));
    bindKey(query, key);
    query.execute();
    if (!query.eof() && !query.fieldAsString(0).trimmed().isEmpty())
        return;
    exec(QStringLiteral("update %1 set %2 = ''::bytea where %3 = :key").arg(table_, imageColumn_, keyColumn_), key);
}

void TZylOracleOrdImage::LoadFromFile(const QVariant& key, const QString& fileName) {
    CheckID(key);
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    // The file is read before exec starts, so an unreadable file raises with the row unchanged.
    // The properties come last because SetProperties reads the stored picture back.
    exec(QStringLiteral("update %1 set %2 = :value where %3 = :key").arg(table_, imageColumn_, keyColumn_), key,
         readWholeFile(fileName));
    SetProperties(key);
}

void TZylOracleOrdImage::InsertAndLoadFromFile(const QVariant& key, const QString& fileName) {
    CheckID(key);
    // The row must exist first, as LoadFromFile only updates. If the file then cannot be read, the
    // new row stays in the transaction until the caller rolls back.
    exec(QStringLiteral("insert into %1 (%2) values (:key)").arg(table_, keyColumn_), key);
    LoadFromFile(key, fileName);
}

void TZylOracleOrdImage::SetProperties(const QVariant& key) {
    zyl::Ref<IZylOracleQueryHolder> holder;
    // The holder keeps the query alive while its bytes are used. A missing row or a NULL picture
    // gives empty bytes.
    SetPropertiesOf(key, OpenLOB(key, holder, false).toByteArray());
}

// Works from the bytes alone, so a caller that already has them avoids a round trip. An 800 by 600
// JPEG of 12345 bytes gives w 800, h 600, len 12345, fmt "JPEG" and mime "image/jpeg". When the
// image reader does not know the data, width, height and format are left without a value, while
// length and MIME type are still set; empty data gets length 0 and no type.
void TZylOracleOrdImage::SetPropertiesOf(const QVariant& key, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const QByteArray format = reader.format().toUpper();
    const QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
    platform::Query query;
    query.setSession(sessionOf(services_));
    // The property columns are named after the image column: bilde needs bilde_width,
    // bilde_height, bilde_content_length, bilde_file_format and bilde_mime_type in the same table.
    query.setSql(QStringLiteral("update %1 set %2_width = :w, %2_height = :h, %2_content_length = :len, "
                                "%2_file_format = :fmt, %2_mime_type = :mime where %3 = :key")
                     .arg(table_, imageColumn_, keyColumn_));
    bindKey(query, key);
    const std::pair<const char*, QVariant> values[] = {
        {"w", size.isValid() ? QVariant(size.width()) : QVariant()},
        {"h", size.isValid() ? QVariant(size.height()) : QVariant()},
        {"len", int(bytes.size())},
        {"fmt", format.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(format))},
        {"mime", bytes.isEmpty() ? QVariant() : QVariant(mime)}};
    for (const auto& [name, value] : values) {
        // The type is chosen by name, not by value, because an unknown value carries no type of
        // its own. A new text property must be added here as well.
        const bool text = QByteArrayView(name) == "fmt" || QByteArrayView(name) == "mime";
        query.declareVariable(QString::fromLatin1(name), text ? platform::otString : platform::otInteger);
        query.setVariable(QString::fromLatin1(name), value);
    }
    query.execute();
}

// Returns the picture and hands the query over to holder, which the caller keeps for as long as it
// needs the result. An invalid result can mean that no row has the key, so test it with isNull(),
// which covers NULL pictures too. With forUpdate the row stays locked until the transaction ends.
QVariant TZylOracleOrdImage::OpenLOB(const QVariant& key, zyl::Ref<IZylOracleQueryHolder>& holder, bool forUpdate) {
    CheckID(key);
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    // Without a file an empty picture is no picture: the file-reading form says NULL.
    const QString column = useBFile_ ? QStringLiteral("nullif(T.%1, ''::bytea)").arg(imageColumn_)
                                     : QStringLiteral("T.%1").arg(imageColumn_);
    auto query = std::make_unique<platform::Query>();
    query->setSession(sessionOf(services_));
    query->setSql(QStringLiteral("select %1 lobColumn from %2 T where %3 = :key%4")
                      .arg(column, table_, keyColumn_, forUpdate ? QStringLiteral(" for update") : QString()));
    bindKey(*query, key);
    query->execute();
    // Read before the next line moves the query into the holder and leaves this pointer empty.
    const QVariant lob = query->eof() ? QVariant() : query->field(QStringLiteral("lobColumn"));
    holder = zyl::Ref<IZylOracleQueryHolder>(new TZylOracleQueryHolder(std::move(query)));
    return lob;
}

void TZylOracleOrdImage::SaveToFile(const QVariant& key, const QString& fileName) {
    CheckID(key);
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    // Saving can thus write to the database: a NULL picture becomes an empty one first and is
    // saved as an empty file. The NULL error below is left for a key without a row, or for an
    // empty picture when useBFile_ is set.
    EnsureImage(key);
    zyl::Ref<IZylOracleQueryHolder> holder;
    const QVariant lob = OpenLOB(key, holder, false);
    if (lob.isNull())
        throw platform::Exception(QStringLiteral("Klarte ikke lagre bildet til fil fordi bildet=NULL.\r\nFil: %1\r\n(ID=%2)")
                                      .arg(fileName, key.toString()));
    // Opened only once the picture has been fetched, so an earlier failure leaves an existing file
    // as it was; after that its content is replaced.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lob.toByteArray()) < 0)
        throw platform::Exception(QStringLiteral("Kan ikkje skrive fila %1: %2").arg(fileName, file.errorString()));
}

void TZylOracleOrdImage::Process(const QVariant&, const QString&) {
    L1NotImplemented(QStringLiteral("TZylOracleOrdImage"), QStringLiteral("Process"));
}

void TZylOracleOrdImage::LoadFromFileAndProcess(const QVariant&, const QString&, const QString&) {
    L1NotImplemented(QStringLiteral("TZylOracleOrdImage"), QStringLiteral("LoadFromFileAndProcess"));
}

void TZylOracleOrdImage::ProcessCopy(const QVariant&, const QString&, const QString&) {
    L1NotImplemented(QStringLiteral("TZylOracleOrdImage"), QStringLiteral("ProcessCopy"));
}

// ---- uploads ----

TZylMediaFileUploadedArgs::TZylMediaFileUploadedArgs(const zyl::Ref<IZylDBServices>& services, const QString& rowId,
                                                     int mediaFileId, const zyl::Ref<IZYLFilename>& file,
                                                     const QString& processString)
    : services_(services), rowId_(rowId), mediaFileId_(mediaFileId), file_(file), processString_(processString) {}

bool TZylMediaFileUploadedArgs::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylMediaFileUploadedArgs>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

TZylPhotoUploader::TZylPhotoUploader(const zyl::Ref<IZylPhotoUploadingHandler>& handler,
                                     const zyl::Ref<IZylDBServices>& services, int tableId, const QString& schemaName)
    : handler_(handler), services_(services), tableId_(tableId), schemaName_(schemaName),
      package_(std::make_unique<TMediaFileUtilities>()) {
    ZYL_ASSERT(tableId > 0);
    // The package gets the same session as the services, so its calls and the uploader's own
    // queries belong to one transaction.
    package_->setSession(sessionOf(services));
}

TZylPhotoUploader::~TZylPhotoUploader() = default;

// Has the server write the bytes to a path it chose itself, then links that path to the media row.
// The row must already exist, since EnsureImage and the property update only change rows.
void TZylPhotoUploader::StoreStream(QIODevice* stream, const zyl::Ref<IZYLFilename>&, int& mediaFileId) {
    ZYL_ASSERT(stream);
    ZYL_ASSERT(services_);
    const QString path = package_->GET_DEST_PATH(1, tableId_);
    // Plain calls: as blocks each note was compiled anew on the server.
    services_->ExecSQL(QStringLiteral("call media_file_utilities.debug_message('<Laste opp fil via Oracle>')"), true);
    // The caller may have left the stream at any position; reading from there could lose the start
    // of the picture.
    stream->seek(0);
    const QByteArray bytes = stream->readAll();
    platform::Query send;
    send.setSession(sessionOf(services_));
    send.setSql(QStringLiteral("select media_file_utilities.write_to_file(:blob, :filename)"));
    send.declareVariable(QStringLiteral("blob"), platform::otBLOB);
    send.setVariable(QStringLiteral("blob"), bytes);
    send.declareVariable(QStringLiteral("filename"), platform::otString);
    send.setVariable(QStringLiteral("filename"), path);
    send.execute();
    services_->ExecSQL(QStringLiteral("call media_file_utilities.debug_message('</Laste opp fil via Oracle>')"), true);
    const zyl::Ref<TZylOracleOrdImage> image(new TZylOracleOrdImage(
        services_, QStringLiteral("zyl_felles.media_fil"), QStringLiteral("mediafil_id"), QStringLiteral("bilde")));
    // Comes before the link so that the routine finds a picture column that is not NULL.
    image->EnsureImage(mediaFileId);
    package_->CONNECT_MEDIA_FIL_TO_FILENAME(mediaFileId, path);
    // The stored picture is these bytes (the link moves them as they are): no need to read
    // them back for their properties.
    image->SetPropertiesOf(mediaFileId, bytes);
}

// Here the file reference must be set, because its name is opened; UploadStream also accepts a
// null one.
int TZylPhotoUploader::UploadFile(const zyl::Ref<IZYLFilename>& file, const QString& rowId,
                                  const QString& processString, bool commit) {
    QFile stream(file->GetFullName());
    if (!stream.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Kan ikkje lese fila %1: %2").arg(file->GetFullName(), stream.errorString()));
    return UploadStream(&stream, file, rowId, processString, commit);
}

int TZylPhotoUploader::UploadStream(QIODevice* stream, const zyl::Ref<IZYLFilename>& file, const QString& rowId,
                                    const QString& processString, bool commit) {
    ZYL_ASSERT(stream);
    ZYL_ASSERT(services_);
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    stream->seek(0);
    // Checked before anything is created, so data that is not a picture raises without leaving a
    // media row behind.
    if (QImageReader::imageFormat(stream).isEmpty())
        throw EGraphicError(QStringLiteral("Fila er ikkje eit bilete"));
    int id = package_->NEW_EMPTY_EXTERNAL_MEDIAFILE();
    StoreStream(stream, file, id);
    // A row id that is no number fails here, after the file is stored and linked.
    const int row = ZylStrToInt(rowId);
    // Without a file reference the file name is sent as an empty text.
    package_->LOADIMAGE(id, schemaName_, row, tableId_, processString, file ? file->GetFullName() : QString());
    const zyl::Ref<IZylMediaFileUploadedArgs> args(
        new TZylMediaFileUploadedArgs(services_, rowId, id, file, processString));
    // The handler runs before the commit, so its own changes through the services join the same
    // transaction, and an exception from it prevents the commit. No step here rolls back: after a
    // failure, or with commit false, ending the transaction is up to the caller.
    if (handler_)
        handler_->MediaFileUploaded(args);
    if (commit)
        services_->Commit();
    return id;
}
