#pragma once
// Pictures in the central media-file store: a picture column with the properties read
// from it beside it (`<column>_width`, `_height`, `_content_length`, `_file_format`,
// `_mime_type`), the server package that stores, links and registers uploaded files, and
// the uploader the picture viewers use.

#include "foundation/ZYL_Basis.h"
#include "platform/CustomPackage.h"

#include <QVariant>

class QIODevice;
class IZylOracleQueryHolder;

// The server package media_file_utilities.
class TMediaFileUtilities : public platform::CustomPackage {
    Q_OBJECT
public:
    explicit TMediaFileUtilities(QObject* parent = nullptr);

    int NEW_EMPTY_EXTERNAL_MEDIAFILE();
    QString GET_DEST_PATH(double formatId, double tabellId);
    void CONNECT_MEDIA_FIL_TO_FILENAME(double mediafilId, const QString& filename);
    double LOADIMAGE(double mediafilId, const QString& schema, double radId, double tabellId,
                     const QString& processString, const QString& filFilmnr);

private:
    QVariant call(const QString& routine, const QList<std::pair<QString, QVariant>>& args, bool function);
};

class IZylOracleOrdImage : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BFE80552-6EDA-11D5-8876-00500440EA8A}")

    virtual bool GetUseBFile() = 0;
    virtual void SetUseBFile(bool useBFile) = 0;
    // An empty picture for a row that has none.
    virtual void EnsureImage(const QVariant& key) = 0;
    virtual void LoadFromFile(const QVariant& key, const QString& fileName) = 0;
    virtual void InsertAndLoadFromFile(const QVariant& key, const QString& fileName) = 0;
    virtual void SaveToFile(const QVariant& key, const QString& fileName) = 0;
    // Server-side image processing has no counterpart here: these raise.
    virtual void Process(const QVariant& key, const QString& command) = 0;
    virtual void LoadFromFileAndProcess(const QVariant& key, const QString& fileName, const QString& command) = 0;
    virtual void ProcessCopy(const QVariant& key, const QString& command, const QString& destinationColumn) = 0;
    // The picture's bytes (null for none, or with UseBFile for an empty one), read by a
    // query the holder keeps.
    virtual QVariant OpenLOB(const QVariant& key, zyl::Ref<IZylOracleQueryHolder>& holder, bool forUpdate) = 0;
};

// Table, key and picture column are names the caller gives; the key is always bound.
class TZylOracleOrdImage : public zyl::InterfacedObject, public IZylOracleOrdImage {
public:
    TZylOracleOrdImage(const zyl::Ref<IZylDBServices>& services, const QString& table, const QString& keyColumn,
                       const QString& imageColumn);
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    bool GetUseBFile() override { return useBFile_; }
    void SetUseBFile(bool useBFile) override { useBFile_ = useBFile; }
    void EnsureImage(const QVariant& key) override;
    void LoadFromFile(const QVariant& key, const QString& fileName) override;
    void InsertAndLoadFromFile(const QVariant& key, const QString& fileName) override;
    void SaveToFile(const QVariant& key, const QString& fileName) override;
    void Process(const QVariant& key, const QString& command) override;
    void LoadFromFileAndProcess(const QVariant& key, const QString& fileName, const QString& command) override;
    void ProcessCopy(const QVariant& key, const QString& command, const QString& destinationColumn) override;
    QVariant OpenLOB(const QVariant& key, zyl::Ref<IZylOracleQueryHolder>& holder, bool forUpdate) override;

    // Reads the stored picture and writes its properties beside it.
    void SetProperties(const QVariant& key);
    // Writes the properties of the picture stored as these bytes beside it.
    void SetPropertiesOf(const QVariant& key, const QByteArray& bytes);
    // Raises "Manglende ID" for a Null or empty key or a negative number.
    static void CheckID(const QVariant& key);

private:
    void exec(const QString& sql, const QVariant& key, const QVariant& value = {});

    zyl::Ref<IZylDBServices> services_;
    QString table_;
    QString keyColumn_;
    QString imageColumn_;
    bool useBFile_ = true;
};

class IZylMediaFileUploadedArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{29F736C5-5376-4225-9E66-8207B515AD09}")
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
    virtual QString GetRowId() = 0;
    // Null for a stream sent without a file.
    virtual zyl::Ref<IZYLFilename> GetFile() = 0;
    virtual int GetMediaFileId() = 0;
    virtual QString GetProcessString() = 0;
};

class IZylPhotoUploadingHandler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{75AD8097-FF64-44F7-827D-D67160B02C93}")
    virtual void MediaFileUploaded(const zyl::Ref<IZylMediaFileUploadedArgs>& args) = 0;
};

class TZylMediaFileUploadedArgs : public zyl::InterfacedObject, public IZylMediaFileUploadedArgs {
public:
    TZylMediaFileUploadedArgs(const zyl::Ref<IZylDBServices>& services, const QString& rowId, int mediaFileId,
                              const zyl::Ref<IZYLFilename>& file, const QString& processString);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    QString GetRowId() override { return rowId_; }
    zyl::Ref<IZYLFilename> GetFile() override { return file_; }
    int GetMediaFileId() override { return mediaFileId_; }
    QString GetProcessString() override { return processString_; }

private:
    zyl::Ref<IZylDBServices> services_;
    QString rowId_;
    int mediaFileId_;
    zyl::Ref<IZYLFilename> file_;
    QString processString_;
};

// Uploads pictures for rows of one application table, given by its id and schema.
class TZylPhotoUploader {
public:
    TZylPhotoUploader(const zyl::Ref<IZylPhotoUploadingHandler>& handler, const zyl::Ref<IZylDBServices>& services,
                      int tableId, const QString& schemaName);
    virtual ~TZylPhotoUploader();

    // Stores the whole stream as the media file's picture under a new server path.
    virtual void StoreStream(QIODevice* stream, const zyl::Ref<IZYLFilename>& file, int& mediaFileId);
    virtual int UploadFile(const zyl::Ref<IZYLFilename>& file, const QString& rowId, const QString& processString,
                           bool commit);
    // A new media file holding the stream's picture, registered for the row; commits
    // only when asked. A stream that holds no picture raises EGraphicError first.
    virtual int UploadStream(QIODevice* stream, const zyl::Ref<IZYLFilename>& file, const QString& rowId,
                             const QString& processString, bool commit);

private:
    zyl::Ref<IZylPhotoUploadingHandler> handler_;
    zyl::Ref<IZylDBServices> services_;
    int tableId_;
    QString schemaName_;
    std::unique_ptr<TMediaFileUtilities> package_;
};
