// The upgrade of a 50 MB module from the local server: fetch, inflate in blocks of 8192
// bytes, write, progress dialog, put in place; beside the bare fetch of the same stored
// bytes with libpq. The module (50 MiB of the schema library's code, so it packs like a
// program file, and a version record) is registered once as zyltest and kept.
#include "bench/BenchDatabase.h"
#include "foundation/ZylFileVersion.h"
#include "platform/Session.h"
#include "platform/VersionRecordFormat.h"
#include "schema/ZYL_MetaData.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "tests/support/TestSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <dlfcn.h>
#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string>

namespace {

const QString kModule = QStringLiteral("zylbenchmodul.so");
constexpr qint64 kBody = 50 * 1024 * 1024;

namespace vr = platform::versionrecord;
constexpr vr::Input kVersion{{1, 0, 0, 1}, {"", "", "", "", "", "", "", "", ""}};
const std::array<unsigned char, vr::encodedSize(kVersion)> kRecord = vr::encode<vr::encodedSize(kVersion)>(kVersion);

QString schemaLibrary() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ZylSetCurrentMetaData), &info))
        throw std::runtime_error("the schema library was not found");
    return QString::fromLocal8Bit(info.dli_fname);
}

// Registers the module unless a version of it is stored already.
void ensureRegistered() {
    static bool done = false;
    if (done)
        return;
    const auto session = testsupport::connectedSession(QStringLiteral("zyltest"));
    const platform::PgResult stored = session->execute(
        QStringLiteral("select count(*) from app__pakke_versjonar where pakke_id = $1"), {{kModule.toUpper()}});
    if (stored.value(0, 0).toInt() == 0) {
        QFile code(schemaLibrary());
        if (!code.open(QIODevice::ReadOnly))
            throw std::runtime_error("the schema library cannot be read");
        const QByteArray piece = code.readAll();
        QTemporaryDir dir;
        QFile module(QDir(dir.path()).filePath(kModule));
        if (!module.open(QIODevice::WriteOnly))
            throw std::runtime_error("the module cannot be written");
        for (qint64 written = 0; written < kBody; written += piece.size())
            module.write(piece.constData(), qMin<qint64>(piece.size(), kBody - written));
        module.write(reinterpret_cast<const char*>(kRecord.data()), qint64(kRecord.size()));
        module.close();
        TZylModuleVersionControl registrar;
        registrar.SetSession(session.get());
        registrar.RegisterPackageModule(module.fileName());
        session->commit();
    }
    done = true;
}

void UpgradeModule50MB(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ensureRegistered();
        QTemporaryDir dir;
        TZylModuleVersionControl control;
        control.SetSession(&bench::idleSession());
        // The module's directory is "{app}": the program's directory, here the temporary one.
        control.SetProgramFileName(QDir(dir.path()).filePath(QStringLiteral("zylvard")));
        TZylLoadableModule* module = control.FindOrLoadModule(kModule.toUpper());
        for (auto _ : state) {
            module->Upgrade();
            if (GetFileVersionNumber(module->LocalFile()) != module->DatabaseVersion())
                throw std::runtime_error("the module was not installed");
        }
        state.SetBytesProcessed(state.iterations() * module->Size());
    });
}

// The stored bytes in binary, as libpq fetches them at the least cost.
bench::BareResult fetchStored(PGconn* conn) {
    const std::string id = kModule.toUpper().toStdString();
    const char* values[] = {id.c_str()};
    bench::BareResult r(PQexecParams(conn,
                                     "select bpl from app__pakke_versjon_alle where pakke_id = $1 "
                                     "and versjon = (select max(versjon) from app__pakke_versjon_alle "
                                     "where pakke_id = $1)",
                                     1, nullptr, values, nullptr, nullptr, 1));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
        throw std::runtime_error(PQerrorMessage(conn));
    return r;
}

void UpgradeModule50MBBareFetch(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ensureRegistered();
        PGconn* conn = bench::idleBareConnection();
        qint64 bytes = 0;
        for (auto _ : state) {
            const bench::BareResult r = fetchStored(conn);
            bytes = PQgetlength(r.get(), 0, 0);
            benchmark::DoNotOptimize(PQgetvalue(r.get(), 0, 0));
        }
        state.counters["stored_bytes"] = double(bytes);
    });
}

// The least the whole download costs: the bare fetch, zlib's inflate in blocks of 8192
// bytes and the file written, with no progress, check or backup.
void UpgradeModule50MBBareFetchInflateWrite(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ensureRegistered();
        PGconn* conn = bench::idleBareConnection();
        QTemporaryDir dir;
        for (auto _ : state) {
            const bench::BareResult r = fetchStored(conn);
            QFile file(QDir(dir.path()).filePath(kModule));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error("the module cannot be written");
            z_stream stream{};
            if (inflateInit(&stream) != Z_OK)
                throw std::runtime_error("zlib");
            stream.next_in = reinterpret_cast<Bytef*>(PQgetvalue(r.get(), 0, 0));
            stream.avail_in = uInt(PQgetlength(r.get(), 0, 0));
            unsigned char block[8192];
            int status = Z_OK;
            while (status == Z_OK) {
                stream.next_out = block;
                stream.avail_out = sizeof block;
                status = inflate(&stream, Z_NO_FLUSH);
                file.write(reinterpret_cast<const char*>(block), qint64(sizeof block - stream.avail_out));
            }
            inflateEnd(&stream);
            if (status != Z_STREAM_END)
                throw std::runtime_error("the stored stream is damaged");
        }
    });
}

BENCHMARK(UpgradeModule50MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UpgradeModule50MBBareFetch)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UpgradeModule50MBBareFetchInflateWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
