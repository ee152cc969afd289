// Pictures in the media-file store: the picture column's operations and uploads that
// store, link and register a picture for a slip.
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZYL_MediaFiles.h"
#include "foundation/ZylGraphics.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Table number handed to the uploader. It comes back as tabell_id in the link row and as the first
// folder in the stored name, as in /media/108/1/.
constexpr int kSlipTable = 108;

// Encodes a one-coloured picture in memory. A format that Qt cannot write is reported as a test
// failure, but the function still returns whatever bytes it has.
QByteArray pictureBytes(const char* format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(120, 40, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Collects row 0 in select-list order, so a test can compare several columns with one
// QVariantList. The expected list must follow the order of the query.
QVariantList firstRow(const platform::PgResult& result) {
    QVariantList row;
    for (int c = 0; c < result.columnCount(); ++c)
        row << result.value(0, c);
    return row;
}

// The file is closed when the local QFile goes out of scope, so the bytes are on disk before the
// caller uses the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Each test gets its own session, database services and temporary folder. Work left uncommitted is
// rolled back afterwards, while committed uploads have to be listed in committed to be removed.
class MediaFiles : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("zyltest"));
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // SetUp may have failed before there was a session, and then there is nothing to undo.
        if (!session) return;
        // The rollback comes first: it drops uncommitted rows and ends a transaction that a
        // refused statement has left failed, so the delete below can run.
        session->rollback();
        if (!committed.isEmpty())
            // Committed uploads go again: links with their files.
            session->execute(QStringLiteral("delete from zyl_felles.media_fil where mediafil_id = any($1::int[])"),
                             {{QStringLiteral("{%1}").arg(committed.join(u',')), platform::otString}});
        session->commit();
    }
    // The id is bound as text, which is why the queries passed in cast it with $1::int. The result
    // is the first column of the first row.
    QVariant value(const QString& sql, int id) {
        return session->execute(sql, {{QString::number(id), platform::otString}}).value(0, 0);
    }
    // Builds a new accessor at each call, so a setting such as SetUseBFile(false) on one does not
    // reach the next.
    zyl::Ref<TZylOracleOrdImage> image() {
        return zyl::Ref<TZylOracleOrdImage>(new TZylOracleOrdImage(
            services, QStringLiteral("zyl_felles.media_fil"), QStringLiteral("mediafil_id"), QStringLiteral("bilde")));
    }
    int newMediaFile() {
        TMediaFileUtilities package;
        package.setSession(session.get());
        return package.NEW_EMPTY_EXTERNAL_MEDIAFILE();
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> services;
    QTemporaryDir dir;
    // Ids as text, joined into an array literal for the delete: 41 and 42 become {41,42}. A test
    // that commits adds its id at once.
    QStringList committed;
};

TEST(MediaFileKeys, CheckID) {
    struct Case { QVariant key; bool valid; };
    // Zero and free text pass as keys. A null variant, a null string and a negative number are
    // refused with the message about a missing id.
    const Case cases[] = {{0, true}, {QStringLiteral("abc"), true}, {7, true},
                          {QVariant(), false}, {QString(), false}, {-1, false}};
    for (const Case& c : cases) {
        if (c.valid) {
            EXPECT_NO_THROW(TZylOracleOrdImage::CheckID(c.key)) << c.key.toString().toStdString();
        } else {
            try {
                TZylOracleOrdImage::CheckID(c.key);
                ADD_FAILURE() << "accepted " << c.key.toString().toStdString();
            } catch (const platform::Exception& e) {
                EXPECT_TRUE(e.message().contains("Manglende ID")) << e.message().toStdString();
            }
        }
    }
}

TEST_F(MediaFiles, EnsureImageSetsAnEmptyPictureOnce) {
    const int id = newMediaFile();
    EXPECT_TRUE(value(QStringLiteral("select bilde from zyl_felles.media_fil where mediafil_id = $1::int"), id).isNull());
    image()->EnsureImage(id);
    // A length of 0 tells an empty picture from the null that the new row started with, for which
    // length would also be null.
    EXPECT_EQ(value(QStringLiteral("select length(bilde) from zyl_felles.media_fil where mediafil_id = $1::int"), id), 0);
    const QVariant before = value(QStringLiteral("select xmin::text from zyl_felles.media_fil where mediafil_id = $1::int"), id);
    image()->EnsureImage(id);
    EXPECT_EQ(value(QStringLiteral("select xmin::text from zyl_felles.media_fil where mediafil_id = $1::int"), id), before);

    // An empty picture is no file to save through the file form, an empty one otherwise.
    const QString target = dir.filePath(QStringLiteral("ut.png"));
    try {
        image()->SaveToFile(id, target);
        ADD_FAILURE() << "saved an empty picture";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Klarte ikke lagre bildet til fil fordi bildet=NULL.\r\nFil: %1\r\n(ID=%2)")
                                   .arg(target)
                                   .arg(id));
    }
    const zyl::Ref<TZylOracleOrdImage> content = image();
    // With this switched off, the same empty picture is written out as an empty file instead of
    // being refused.
    content->SetUseBFile(false);
    content->SaveToFile(id, target);
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST_F(MediaFiles, PicturesGoInAndOutWithTheirProperties) {
    struct Case { const char* format; const char* stored; const char* mime; };
    const Case cases[] = {{"png", "PNG", "image/png"}, {"jpeg", "JPEG", "image/jpeg"}, {"tiff", "TIFF", "image/tiff"}};
    for (const Case& c : cases) {
        const QByteArray bytes = pictureBytes(c.format, {40, 30});
        const QString in = writeFile(dir, QStringLiteral("inn.") + c.format, bytes);
        const int id = newMediaFile();
        image()->LoadFromFile(id, in);
        const QString out = dir.filePath(QStringLiteral("ut.") + c.format);
        image()->SaveToFile(id, out);
        QFile saved(out);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // Compares the encoded bytes, not pixels, so even the lossy JPEG must come back exactly as
        // it went in. Decoding and encoding it again on the way would show here.
        EXPECT_EQ(saved.readAll(), bytes) << c.format;
        const QVariantList row = firstRow(session->execute(QStringLiteral(
            "select bilde_width, bilde_height, bilde_content_length, bilde_file_format, bilde_mime_type "
            "from zyl_felles.media_fil where mediafil_id = $1::int"), {{QString::number(id), platform::otString}}));
        // Width, height, byte count, format name and MIME type were not passed in by the test.
        // They have to be derived from the picture while it is loaded.
        EXPECT_EQ(row, (QVariantList{40, 30, int(bytes.size()), QString::fromLatin1(c.stored), QString::fromLatin1(c.mime)}))
            << c.format;
    }
}

// Both forms must raise an exception, so a caller cannot mistake an ignored command for a finished
// rotation.
TEST_F(MediaFiles, ServerProcessingIsNotThere) {
    EXPECT_THROW(image()->Process(1, QStringLiteral("rotate=90")), platform::Exception);
    EXPECT_THROW(image()->ProcessCopy(1, QStringLiteral("rotate=90"), QStringLiteral("bilde")), platform::Exception);
}

// Keeps the arguments it is called with, so the test can inspect them after the upload has
// returned. It also notes whether a transaction is open during the call, which cannot be seen
// later because the upload then commits.
struct RecordingHandler : zyl::InterfacedObject, IZylPhotoUploadingHandler {
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        // Answers for the handler interface first and leaves other ids to the base class, so the
        // base interfaces stay reachable.
        return zyl::answerInterfaces<IZylPhotoUploadingHandler>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }
    void MediaFileUploaded(const zyl::Ref<IZylMediaFileUploadedArgs>& args) override {
        calls << args;
        uncommittedAtCall = session->inTransaction();
    }
    QList<zyl::Ref<IZylMediaFileUploadedArgs>> calls;
    // Borrowed from the fixture. It must be set before an upload starts, because MediaFileUploaded
    // uses it without a check.
    platform::Session* session = nullptr;
    bool uncommittedAtCall = false;
};

TEST_F(MediaFiles, UploadStoresLinksAndRegistersThePictureForTheSlip) {
    const QByteArray png = pictureBytes("png", {300, 200});
    const zyl::Ref<IZYLFilename> file(new TZYLFilename(writeFile(dir, QStringLiteral("setel.png"), png)));
    const zyl::Ref<RecordingHandler> handler(new RecordingHandler);
    handler->session = session.get();
    TZylPhotoUploader uploader(handler, services, kSlipTable, QStringLiteral("ZYL_DEMO_ARKIV"));
    const QString process = QStringLiteral("<IMAGE type=\"setel\" processing=\"\" subpath=\"a\"/>");
    const int id = uploader.UploadFile(file, QStringLiteral("1"), process, true);
    // Noted before the first assertion, since a failing ASSERT leaves the test at once and the
    // committed row would otherwise stay in the database.
    committed << QString::number(id);

    ASSERT_EQ(handler->calls.size(), 1);
    EXPECT_TRUE(handler->uncommittedAtCall);
    EXPECT_EQ(handler->calls[0]->GetMediaFileId(), id);
    EXPECT_EQ(handler->calls[0]->GetRowId(), "1");
    EXPECT_EQ(handler->calls[0]->GetFile()->GetFileName(), "setel.png");

    // A second connection sees committed data only, so finding the rows through it shows that the
    // upload really committed.
    const auto other = testsupport::connectedSession(QStringLiteral("demo"));
    // The server hashes the stored picture and the test hashes the bytes it sent, so the contents
    // are compared without fetching them. The name pattern holds table 108 and row 1.
    const QVariantList row = firstRow(other->execute(QStringLiteral(
        "select md5(bilde), bilde_width, bilde_height, bilde_file_format, bilde_mime_type, filnamn like '/media/108/1/%' "
        "from zyl_felles.media_fil where mediafil_id = $1::int"), {{QString::number(id), platform::otString}}));
    EXPECT_EQ(row, (QVariantList{QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex()),
                                 300, 200, QStringLiteral("PNG"), QStringLiteral("image/png"), true}));
    const QVariantList link = firstRow(other->execute(QStringLiteral(
        "select tabell_id, rad_id, prosess, fil_filmnr from zyl_felles.media_fil_kopling where mediafil_id = $1::int"),
        {{QString::number(id), platform::otString}}));
    // The row id given as the text "1" is stored as a number, the process text is kept unchanged,
    // and the link remembers the full path of the source file.
    EXPECT_EQ(link, (QVariantList{kSlipTable, 1, process, file->GetFullName()}));
    // Nothing of it is left staged (other tests stage files of their own meanwhile).
    EXPECT_EQ(value(QStringLiteral("select count(*) from zyl_felles.media_fil_lager l join zyl_felles.media_fil m "
                                   "on m.filnamn = l.filnamn where m.mediafil_id = $1::int"), id),
              0);
}

TEST_F(MediaFiles, WithoutCommitAnotherSessionSeesNothing) {
    const QByteArray png = pictureBytes("png", {30, 20});
    QBuffer stream;
    stream.setData(png);
    stream.open(QIODevice::ReadOnly);
    stream.seek(png.size()); // at its end: still sent whole
    // The empty first argument means no handler, so the upload has to work without anyone to
    // notify.
    TZylPhotoUploader uploader({}, services, kSlipTable, QStringLiteral("ZYL_DEMO_ARKIV"));
    const int id = uploader.UploadStream(&stream, {}, QStringLiteral("2"), QString(), false);
    // The uploading session sees its own uncommitted row with the full length, although the stream
    // stood at its end.
    EXPECT_EQ(value(QStringLiteral("select length(bilde) from zyl_felles.media_fil where mediafil_id = $1::int"), id),
              int(png.size()));
    const auto other = testsupport::connectedSession(QStringLiteral("demo"));
    EXPECT_EQ(other->execute(QStringLiteral("select count(*) from zyl_felles.media_fil where mediafil_id = $1::int"),
                             {{QString::number(id), platform::otString}}).value(0, 0), 0);
}

TEST_F(MediaFiles, BadUploadsFailClearly) {
    TZylPhotoUploader uploader({}, services, kSlipTable, QStringLiteral("ZYL_DEMO_ARKIV"));
    // Ends any open transaction first, so the check below tells whether the refused upload itself
    // began one.
    session->rollback();
    QBuffer text;
    text.setData("ikkje eit bilete");
    text.open(QIODevice::ReadOnly);
    EXPECT_THROW(uploader.UploadStream(&text, {}, QStringLiteral("1"), QString(), false), EGraphicError);
    EXPECT_FALSE(session->inTransaction()); // refused before anything was sent

    QBuffer png;
    png.setData(pictureBytes("png", {10, 10}));
    png.open(QIODevice::ReadOnly);
    // The picture is valid here, but "abc" cannot be converted to a row number, which gives a
    // conversion error and not a graphic error.
    EXPECT_THROW(uploader.UploadStream(&png, {}, QStringLiteral("abc"), QString(), false), EConvertError);
    // A slip that does not exist: the server's refusal.
    session->rollback();
    // The same buffer is used again. Its position after the failed attempt does not matter, since
    // an upload sends the stream from its start.
    EXPECT_THROW(uploader.UploadStream(&png, {}, QStringLiteral("987654"), QString(), false), platform::Exception);
}

} // namespace
