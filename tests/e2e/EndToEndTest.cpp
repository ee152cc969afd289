// The program as a person uses it: the built `zylvard` under an X server of the test's
// own, driven only by xdotool's real pointer and keys, finding its widgets through the
// geometry map it writes. What is seen in the database is read with psql as the program's
// user. On a failure the screen, the map and the program's output are kept under
// build/test-artifacts/e2e.

#include "tests/e2e/GeometryMap.h"
#include "tests/e2e/Polling.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/e2e/XSession.h"
#include "tests/support/TestSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using namespace e2e;

// Generous: the machine may be loaded; a wait ends as soon as its state is seen.
constexpr int kWaitMs = 60000;

constexpr int kArticle = 106;
const QString kHeadword = QStringLiteral("fjell");

// One value, read as the demo user through psql.
QString psql(const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                   QStringLiteral("service=%1 user=demo password=demo").arg(testsupport::serviceName()),
                   QStringLiteral("-c"), sql});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("psql failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString storedHeadword() {
    return psql(QStringLiteral("select ord from zyl_leks_brimlex.v_artikkel where artikkel_id = %1").arg(kArticle));
}

class EndToEnd : public ::testing::Test {
protected:
    void start(bool windowManager) {
        x_ = std::make_unique<XSession>(windowManager);
        program_ = std::make_unique<ProgramUnderTest>(x_->display(), testsupport::serviceName());
        map_ = std::make_unique<GeometryMap>(program_->mapPath());
        // The main window, not the splash screen.
        if (!x_->waitForWindow(QStringLiteral("^Zylvard, Tolvek"), kWaitMs))
            throw std::runtime_error("no window of the program appeared");
        need(isWidget(QStringLiteral("StartButton")), "the start button");
    }

    void TearDown() override {
        if (HasFailure())
            keepArtifacts();
        program_.reset();
        x_.reset();
        // Whatever happened, the article's headword is as the fixtures made it.
        psql(QStringLiteral("update zyl_leks_brimlex.v_lemma set ord = '%1' where lemma_id = "
                            "(select lemma_id from zyl_leks_brimlex.v_artikkel_lemma where artikkel_id = %2 "
                            "and rekkefolge = 1) and ord <> '%1'")
                 .arg(kHeadword)
                 .arg(kArticle));
    }

    // The first item the map lists, or the last once a second window of the same kind is
    // open (windows are listed oldest first, and the newest lies on top).
    MapItem need(const std::function<bool(const MapItem&)>& take, const char* what) const {
        const std::optional<MapItem> item = map_->waitFor(take, kWaitMs);
        if (!item)
            throw std::runtime_error(std::string("the program never showed ") + what);
        if (!newestWindow_)
            return *item;
        std::optional<MapItem> last;
        for (const MapItem& listed : map_->read())
            if (take(listed))
                last = listed;
        return last.value_or(*item);
    }

    int count(const std::function<bool(const MapItem&)>& take) const {
        int n = 0;
        for (const MapItem& item : map_->read())
            n += take(item) ? 1 : 0;
        return n;
    }

    // Ends every server process of the program started (its main and list sessions by
    // their names, every other connection by the program's name and process id), as the
    // same login, and waits until they are gone. How many were ended. Only this process's
    // copy of the database: another run's program on the instance has sessions of the
    // same names.
    int endProgramBackends() const {
        return psql(QStringLiteral("select count(pg_terminate_backend(pid, 20000)) from pg_stat_activity "
                                   "where datname = current_database() and usename = 'demo' "
                                   "and (application_name = 'zylvard %1' "
                                   "or application_name like '%% - Hovudsesjon' or application_name like '%% - Listesesjon')")
                        .arg(program_->pid()))
            .toInt();
    }

    static void expect(bool holds, const char* what) {
        if (!holds)
            throw std::runtime_error(std::string("never seen: ") + what);
    }

    // Start > category > table: its search window.
    void openSearchWindow(const QString& category, const QString& table) {
        x_->click(need(isWidget(QStringLiteral("StartButton")), "the start button").rect);
        x_->click(need(isMenuItem(category), "the category in the start menu").rect);
        x_->click(need([&](const MapItem& item) { return isMenuItem(table)(item) && item.owner == category; },
                       "the table in the category's menu")
                      .rect);
        need(isWidget(QStringLiteral("grid1")), "the search window's result grid");
    }

    // A search text in the criterion's row of the inspector, then F5.
    void search(const QString& criterion, const QString& text) {
        const MapItem label = need(
            [&](const MapItem& item) {
                return item.kind == QLatin1String("node") && item.owner == QLatin1String("dxInspector1") &&
                       item.text == criterion;
            },
            "the search criterion");
        const std::optional<MapItem> value = cellOfRow(map_->read(), label, QStringLiteral("#1"));
        expect(value.has_value(), "the criterion's value cell");
        x_->click(value->rect);
        expect(map_->waitFor([&](const MapItem& item) { return item.rect == value->rect && item.flag; }, kWaitMs)
                   .has_value(),
               "the criterion's row current after its click");
        x_->type(text);
        // In the cell's editor while it is open, in the cell once it is closed.
        expect(map_->waitFor([&](const MapItem& item) { return item.text == text; }, kWaitMs).has_value(),
               "the typed search text");
        x_->key(QStringLiteral("Return"));
        x_->key(QStringLiteral("F5"));
    }

    // Whether the row of `view` showing `text` in `column` is (or is not) the current one.
    bool waitForCurrent(const QString& kind, const QString& view, const QString& column, const QString& text,
                        bool current = true) const {
        return map_->waitUntil(
            [&](const MapItems& items) {
                for (const MapItem& item : items)
                    if (isCell(kind, view, column, text)(item))
                        return item.flag == current;
                return false;
            },
            kWaitMs);
    }

    // Start > "Ordboka" > "Artikkel", the search "f%", keys in the hits, and a double-click
    // that opens the article on the viewer page.
    void openArticleFromItsHit() {
        openSearchWindow(QStringLiteral("Ordboka"), QStringLiteral("Artikkel"));
        search(QStringLiteral("Oppslag (%)"), QStringLiteral("f%"));
        const QString grid = QStringLiteral("grid1"), column = QStringLiteral("Oppslagsord");
        const MapItem hit = need(isCell(QStringLiteral("cell"), grid, column, kHeadword), "the hit fjell");
        x_->click(hit.rect);
        expect(waitForCurrent(QStringLiteral("cell"), grid, column, kHeadword), "fjell current after its click");
        x_->key(QStringLiteral("Down"));
        expect(waitForCurrent(QStringLiteral("cell"), grid, column, kHeadword, false), "the next row current after Down");
        x_->key(QStringLiteral("Up"));
        expect(waitForCurrent(QStringLiteral("cell"), grid, column, kHeadword), "fjell current again after Up");
        x_->doubleClick(hit.rect);
        need([](const MapItem& item) { return isTab(QStringLiteral("Objektvisning"))(item) && item.flag; },
             "the viewer page current after the double-click");
        need(isCell(QStringLiteral("node"), QStringLiteral("dxTreeList1"), QStringLiteral("#0"), kHeadword),
             "the article in the tree");
    }

    // The headword's node (under the article's, which shows the same text); a click on it,
    // then Down and Up move the current node away and back.
    void clickHeadwordNodeAndMove(const QString& headword) {
        const auto isHeadword = [&](const MapItem& item) {
            return isCell(QStringLiteral("node"), QStringLiteral("dxTreeList1"), QStringLiteral("#0"), headword)(item) &&
                   item.key == QLatin1String("1");
        };
        const MapItem node = need(isHeadword, "the headword's node");
        x_->click(node.rect);
        expect(map_->waitFor([&](const MapItem& item) { return isHeadword(item) && item.flag; }, kWaitMs).has_value(),
               "the headword's node current after its click");
        x_->key(QStringLiteral("Down"));
        expect(map_->waitFor([&](const MapItem& item) { return isHeadword(item) && !item.flag; }, kWaitMs).has_value(),
               "the next node current after Down");
        x_->key(QStringLiteral("Up"));
        expect(map_->waitFor([&](const MapItem& item) { return isHeadword(item) && item.flag; }, kWaitMs).has_value(),
               "the headword's node current again after Up");
        need([](const MapItem& item) { return isTab(QStringLiteral("Oppslag"))(item) && item.flag; },
             "the headword sub-editor");
    }

    // In the headword sub-editor: a double-click on the headword's cell, all of it
    // replaced by typing, Enter.
    void typeHeadword(const QString& from, const QString& to) {
        const QString grid = QStringLiteral("DBGridLemma"), column = QStringLiteral("Oppslag");
        x_->doubleClick(need(isCell(QStringLiteral("cell"), grid, column, from), "the headword's cell").rect);
        x_->key(QStringLiteral("ctrl+a"));
        x_->type(to);
        x_->key(QStringLiteral("Return"));
        need(isCell(QStringLiteral("cell"), grid, column, to), "the typed headword in its cell");
    }

    void clickButton(const QString& caption) { x_->click(need(isButton(caption), "an enabled button").rect); }

    bool waitForStoredHeadword(const QString& headword) const {
        return pollUntil(kWaitMs, [&] { return storedHeadword() == headword; });
    }

    // build/test-artifacts/e2e/<test>: what a failure leaves, and only the last run's.
    static QString artifactStem() {
        const QDir dir(qEnvironmentVariable("ZYL_BUILD_DIR") + QStringLiteral("/test-artifacts/e2e"));
        dir.mkpath(QStringLiteral("."));
        // A parameterised test's name carries its parameter after a slash.
        return dir.filePath(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                .replace(u'/', u'_'));
    }

    void SetUp() override {
        for (const char* suffix : {".png", ".map", ".log"})
            QFile::remove(artifactStem() + QLatin1String(suffix));
    }

    void keepArtifacts() const {
        const QString stem = artifactStem();
        if (x_ && !x_->screenshot(stem + QStringLiteral(".png")))
            std::fprintf(stderr, "no screenshot: ImageMagick's import is missing or failed\n");
        if (program_) {
            QFile::copy(program_->mapPath(), stem + QStringLiteral(".map"));
            QFile::copy(program_->logPath(), stem + QStringLiteral(".log"));
        }
        std::fprintf(stderr, "artifacts: %s.{png,map,log}\n", qPrintable(stem));
    }

    std::unique_ptr<XSession> x_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<GeometryMap> map_;
    bool newestWindow_ = false;
};

TEST_F(EndToEnd, RealInputEditsAnArticle) {
    start(true);
    openArticleFromItsHit();

    // Changed and saved: the database has it.
    clickHeadwordNodeAndMove(kHeadword);
    typeHeadword(kHeadword, QStringLiteral("fjellX"));
    clickButton(QStringLiteral("Lagre"));
    EXPECT_TRUE(waitForStoredHeadword(QStringLiteral("fjellX"))) << storedHeadword().toStdString();

    // Changed and undone: neither the database nor the editor keeps the change.
    typeHeadword(QStringLiteral("fjellX"), QStringLiteral("fjellY"));
    clickButton(QStringLiteral("Angre"));
    need([](const MapItem& item) { return item.text == QLatin1String("Lagre") && item.kind == QLatin1String("widget") &&
                                          !item.flag; },
         "no pending change after the undo");
    EXPECT_EQ(storedHeadword(), "fjellX");
    clickHeadwordNodeAndMove(QStringLiteral("fjellX"));
    need(isCell(QStringLiteral("cell"), QStringLiteral("DBGridLemma"), QStringLiteral("Oppslag"), QStringLiteral("fjellX")),
         "the saved headword in its cell after the undo");

    // Put back through the program.
    typeHeadword(QStringLiteral("fjellX"), kHeadword);
    clickButton(QStringLiteral("Lagre"));
    EXPECT_TRUE(waitForStoredHeadword(kHeadword)) << storedHeadword().toStdString();

    // Another collection's viewer: a system case opened from its hit.
    openSearchWindow(QStringLiteral("System"), QStringLiteral("Systemsaker"));
    search(QStringLiteral("Skildring (%)"), QStringLiteral("%"));
    const MapItem number = need(isCell(QStringLiteral("cell"), QStringLiteral("grid1"), QStringLiteral("Saksnr"), QStringLiteral("2")),
                                "the second system case");
    const std::optional<MapItem> description = cellOfRow(map_->read(), number, QStringLiteral("Skildring"));
    ASSERT_TRUE(description);
    x_->doubleClick(description->rect);
    need([](const MapItem& item) { return isWidget(QStringLiteral("ed_saksnr"))(item) && item.text == QLatin1String("2"); },
         "the case on the viewer page");
}

TEST_F(EndToEnd, RealInputAfterALostConnection) {
    const QString lostText = QStringLiteral("Er ikke koblet til databasen. Du kan ikke lenger lagre endringer i databasen");
    const auto isLostBox = [&](const MapItem& item) { return item.kind == QLatin1String("widget") && item.text == lostText; };
    const auto isSave = [](const MapItem& item) { return item.text == QLatin1String("Lagre") && item.kind == QLatin1String("widget"); };
    start(true);
    openArticleFromItsHit();
    clickHeadwordNodeAndMove(kHeadword);
    typeHeadword(kHeadword, QStringLiteral("fjellZ"));
    need([&](const MapItem& item) { return isSave(item) && item.flag; }, "the save button enabled by the change");

    // The server ends the program's connections, as a restart does.
    ASSERT_GE(endProgramBackends(), 3);
    x_->move(need(isWidget(QStringLiteral("StartButton")), "the start button").rect);   // idle cycles run
    need(isLostBox, "the lost connection's message");
    x_->click(need(isButton(QStringLiteral("OK")), "the message's OK button").rect);
    expect(map_->waitUntil([&](const MapItems& items) { return std::none_of(items.begin(), items.end(), isLostBox); },
                           kWaitMs),
           "the message gone after OK");
    need(isCell(QStringLiteral("cell"), QStringLiteral("DBGridLemma"), QStringLiteral("Oppslag"), QStringLiteral("fjellZ")),
         "the typed headword still on screen");
    need([&](const MapItem& item) { return isSave(item) && !item.flag; }, "the save button disabled after the loss");
    EXPECT_EQ(storedHeadword(), kHeadword);

    // Without a restart: the start menu opens a second search window, which searches and
    // shows the article on its viewer page; an edit there saves.
    const int grids = count(isWidget(QStringLiteral("grid1")));
    x_->click(need(isWidget(QStringLiteral("StartButton")), "the start button").rect);
    x_->click(need(isMenuItem(QStringLiteral("Ordboka")), "the category in the start menu").rect);
    x_->click(need([&](const MapItem& item) { return isMenuItem(QStringLiteral("Artikkel"))(item) && item.owner == QLatin1String("Ordboka"); },
                   "the table in the category's menu")
                  .rect);
    expect(map_->waitUntil([&](const MapItems&) { return count(isWidget(QStringLiteral("grid1"))) > grids; }, kWaitMs),
           "a second search window");
    newestWindow_ = true;
    search(QStringLiteral("Oppslag (%)"), QStringLiteral("f%"));
    const MapItem hit = need(isCell(QStringLiteral("cell"), QStringLiteral("grid1"), QStringLiteral("Oppslagsord"), kHeadword),
                             "the hit fjell in the second window");
    x_->doubleClick(hit.rect);
    expect(map_->waitUntil(
               [&](const MapItems& items) {
                   return std::count_if(items.begin(), items.end(), [](const MapItem& item) {
                              return isTab(QStringLiteral("Objektvisning"))(item) && item.flag;
                          }) == 2;
               },
               kWaitMs),
           "the second window's viewer page current");
    clickHeadwordNodeAndMove(kHeadword);
    typeHeadword(kHeadword, QStringLiteral("fjellN"));
    clickButton(QStringLiteral("Lagre"));
    EXPECT_TRUE(waitForStoredHeadword(QStringLiteral("fjellN"))) << storedHeadword().toStdString();

    // The viewer that lost its work stays disconnected, and the loss was told once.
    const MapItems items = map_->read();
    const auto firstSave = std::find_if(items.begin(), items.end(), isSave);
    ASSERT_NE(firstSave, items.end());
    EXPECT_FALSE(firstSave->flag);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), isLostBox), 0);
}

TEST_F(EndToEnd, RealInputWithoutWindowManager) {
    start(false);
    openArticleFromItsHit();
    clickHeadwordNodeAndMove(kHeadword);
}

// One collection walked as a new user walks it: its table from the Start menu, a search,
// the first hit opened, one field changed and saved, the second hit opened. The windows it
// opens are laid out whole: no text cut, no control on another, a maximised window filling
// the workspace.

// What a walk does on its first hit besides the save.
enum class Also {
    nothing,
    // The PDF run executed, its page read on the PDF tab, maximised and after a resize.
    reportPdf,
    // The field lies on the article's own editor: the article's node is clicked first.
    articleNode,
    // Cards scanned from SANE's test device through the viewer's facsimile loading.
    scanCards,
};

struct Walk {
    const char* name;
    const char* category;
    const char* table;
    const char* criterion;
    const char* search;
    // The viewer's text field changed, and where it is stored (view, key, column); a
    // collection whose viewer has no plain text field is only opened.
    const char* field;
    const char* view;
    const char* key;
    const char* column;
    // The viewer's page that holds the field, when it has pages.
    const char* fieldPage;
    Also also;
};

void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.name; }

const Walk kWalks[] = {
    {"Ordbok", "Ordboka", "Artikkel", "Oppslag (%)", "f%", "DBMemoDimKommentar", "zyl_leks_brimlex.v_artikkel", "artikkel_id", "dim_kommentar", "Dimensjonering", Also::articleNode},
    {"Metaordbok", "Metaordboka", "Metaordboksartikkel", "Oppslagsformer (%)", "%", "DBComment", "zyl_leks_metaordbok.v_artikkel", "artikkel", "kommentar", nullptr, Also::nothing},
    {"Setel", "Setlar", "Setel", "Kontekst (%)", "%", "DBMemoKommentar", "zyl_leks_setlark.v_setel", "setel_id", "kommentar", nullptr, Also::nothing},
    // The record's lines are read only, its subfields' texts lie in a grid and its
    // indicators are chosen from lists: no plain text field.
    {"Bibliografi", "Setlar", "Bibliografipost", "Forfattar og tittel (%)", "%", nullptr, nullptr, nullptr, nullptr, nullptr, Also::nothing},
    // The collectors' page is read only.
    {"Innsamlar", "Setlar", "Innsamlar", "Namn (%)", "%", nullptr, nullptr, nullptr, nullptr, nullptr, Also::nothing},
    // The excerpt is shown as a read-only page.
    {"Korpus", "Korpus", "Korpusutdrag", "Søkjestreng (%)", "%", nullptr, nullptr, nullptr, nullptr, nullptr, Also::nothing},
    {"Lemma", "Taggarleksikon", "Lemma", "Grunnform (%)", "%", "ed_kjelde_namn", "zyl_leks_tagger.v_lemma", "lemma_id", "kjelde_namn", nullptr, Also::nothing},
    {"Paradigme", "Taggarleksikon", "Paradigme", "Paradigme (%)", "%", "ed_forklaring", "zyl_leks_tagger.v_paradigme", "id", "forklaring", nullptr, Also::nothing},
    {"Namnekort", "Stadnamn", "Namnekort", "Oppslagsform (%)", "%", "dxMemoHurtigregSetelmerknad", "zyl_namn_kortarkiv.v_stadnamn", "stadnamn_id", "merknad", "Hurtigregistrering", Also::scanCards},
    {"Kart", "Stadnamn", "Kart", "Kart-namn (%)", "%", "DBEditHERAD", "zyl_namn_kart.v_kart", "kart_id", "herad", nullptr, Also::nothing},
    // The category is chosen through a search window and the names lie in a grid: no
    // plain text field.
    {"Namneetymologi", "Namneetymologi", "Namnesetel", "Kategori (%)", "%", nullptr, nullptr, nullptr, nullptr, nullptr, Also::nothing},
    {"Rapport", "System", "Rapport", "Tittel (%)", "%", "ed_tittel", "zylrpt.v_zylrpt_rapport", "rapport_id", "tittel", "Rapport", Also::reportPdf},
    {"Omsetjing", "System", "Omsetjingstekst", "ID (%)", "%", "ed_category", "zyl_translation.v_zyl_trans_strings", "id", "category", nullptr, Also::nothing},
    {"Systemsak", "System", "Systemsaker", "Skildring (%)", "%", "ed_beskrivelse", "zyl_system.systemsak", "saksnr", "beskrivelse", nullptr, Also::nothing},
};

// The dictionary's walk ends in the navigator's list of the dictionary's articles.
const char* const kNavigatorListWalk = "Ordbok";

class CollectionWalk : public EndToEnd, public ::testing::WithParamInterface<Walk> {
protected:
    void TearDown() override {
        EndToEnd::TearDown();
        restoreChangedRow();
        if (!lastCardBefore_.isEmpty())
            psql(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id > %1").arg(lastCardBefore_));
    }

    // The visible row `row` of the result grid: one of its cells.
    MapItem hit(int row) const {
        return need(
            [row](const MapItem& item) {
                return item.kind == QLatin1String("cell") && item.owner == QLatin1String("grid1") &&
                       item.key == QString::number(row) && !item.text.isEmpty();
            },
            row == 0 ? "the first hit" : "the second hit");
    }

    // A change left unsaved is discarded when the program asks.
    void openHit(int row, bool discardChange = false) {
        if (row > 0)
            x_->click(need(isTab(QStringLiteral("Søking")), "the search page's tab").rect);
        x_->doubleClick(hit(row).rect);
        if (discardChange) {
            // Clicked once the window manager has placed the question, not where Qt put it first.
            expect(x_->waitForWindow(QStringLiteral("^Objekt er endret"), kWaitMs), "the question whether to save the change");
            x_->click(need(isButton(QStringLiteral("Forkast")), "the question's Forkast").rect);
        }
        need([](const MapItem& item) { return isTab(QStringLiteral("Objektvisning"))(item) && item.flag; },
             "the viewer page current after the double-click");
    }

    // No cut text, no overlapping controls, and a maximised window exactly on its workspace.
    void expectLaidOut(const char* where) const {
        const MapItems items = map_->read();
        QRect workspace;
        for (const MapItem& item : items)
            if (item.kind == QLatin1String("workspace"))
                workspace = item.rect;
        for (const MapItem& item : items) {
            if (item.kind == QLatin1String("clipped") || item.kind == QLatin1String("overlap"))
                ADD_FAILURE() << where << ": " << item.kind.toStdString() << " in " << item.owner.toStdString() << ": "
                              << item.key.toStdString() << " " << item.text.toStdString();
            if (item.kind == QLatin1String("child") && item.flag) {
                EXPECT_EQ(item.rect, workspace) << where << ": the maximised " << item.text.toStdString();
            }
        }
    }

    // Every row's key and stored value, so the changed row can be put back as it was.
    QStringList storedRows(const Walk& walk) const {
        return psql(QStringLiteral("select string_agg(%1 || ':' || case when %2 is null then 'N' else 'V' || "
                                   "encode(convert_to(%2, 'UTF8'), 'hex') end, ',') from %3")
                        .arg(QLatin1String(walk.key), QLatin1String(walk.column), QLatin1String(walk.view)))
            .split(u',');
    }

    // The viewer's part and page that hold the field brought to the front.
    void showField(const Walk& walk) {
        if (walk.also == Also::articleNode)
            x_->click(need(
                          [](const MapItem& item) {
                              return item.kind == QLatin1String("node") && item.owner == QLatin1String("dxTreeList1") &&
                                     item.key == QLatin1String("0");
                          },
                          "the article's node")
                          .rect);
        if (walk.fieldPage)
            x_->click(need(isTab(QString::fromUtf8(walk.fieldPage)), "the field's page").rect);
    }

    void changeField(const Walk& walk) {
        before_ = storedRows(walk);
        typed_ = QStringLiteral("e2e %1").arg(QLatin1String(walk.name));
        showField(walk);
        x_->click(need(isWidget(QString::fromLatin1(walk.field)), "the field to change").rect);
        x_->key(QStringLiteral("ctrl+a"));
        x_->type(typed_);
        need([&](const MapItem& item) { return isWidget(QString::fromLatin1(walk.field))(item) && item.text == typed_; },
             "the typed text in the field");
        // The meta-dictionary's viewer says "Commit" where the others say "Lagre".
        x_->click(need([](const MapItem& item) {
                           return isButton(QStringLiteral("Lagre"))(item) || isButton(QStringLiteral("Commit"))(item);
                       },
                       "an enabled Lagre")
                      .rect);
        const QString count = QStringLiteral("select count(*) from %1 where %2 = '%3'")
                                  .arg(QLatin1String(walk.view), QLatin1String(walk.column), typed_);
        EXPECT_TRUE(pollUntil(kWaitMs, [&] { return psql(count) == QLatin1String("1"); })) << "the saved text";
    }

    void restoreChangedRow() {
        const Walk& walk = GetParam();
        if (typed_.isEmpty())
            return;
        const QString key = psql(QStringLiteral("select %1 from %2 where %3 = '%4'")
                                     .arg(QLatin1String(walk.key), QLatin1String(walk.view), QLatin1String(walk.column), typed_));
        for (const QString& row : before_) {
            if (key.isEmpty() || row.section(u':', 0, 0) != key)
                continue;
            const QString value = row.section(u':', 1);
            const QString literal = value == QLatin1String("N")
                                        ? QStringLiteral("null")
                                        : QStringLiteral("convert_from(decode('%1', 'hex'), 'UTF8')").arg(value.mid(1));
            psql(QStringLiteral("update %1 set %2 = %3 where %4 = '%5'")
                     .arg(QLatin1String(walk.view), QLatin1String(walk.column), literal, QLatin1String(walk.key), key));
        }
    }

    // The demo's PDF run executed, its PDF tab in front; its page is read in the window
    // maximised in the maximised main window, and again once the main window has its
    // former size back, each by a double-click on the window's title.
    void runReportAndReadItsPdf() {
        const auto isPdfRun = isCell(QStringLiteral("cell"), QStringLiteral("ZylDBGridGenerert"), QStringLiteral("Tittel"),
                                     QStringLiteral("Alle ordklassar (PDF)"));
        x_->click(need(isPdfRun, "the PDF run").rect);
        need([&](const MapItem& item) { return isPdfRun(item) && item.flag; }, "the PDF run current after its click");
        clickButton(QStringLiteral("Kjør rapport"));
        x_->click(need([](const MapItem& item) { return isTab(QStringLiteral("PDF"))(item) && item.owner == QLatin1String("PageControlGenerert"); },
                       "the PDF tab of the run")
                      .rect);
        const auto isMain = isWidget(QStringLiteral("FormMain"));
        const QRect normal = need(isMain, "the main window").rect;
        doubleClickTitle(normal, -10);
        need([&](const MapItem& item) { return isMain(item) && item.rect.width() > normal.width(); }, "the main window maximised");
        const auto isReportWindow = [](const MapItem& item) {
            return item.kind == QLatin1String("child") && item.text == QLatin1String("Rapport");
        };
        doubleClickTitle(need(isReportWindow, "the report's window").rect, 8);
        need([&](const MapItem& item) { return isReportWindow(item) && item.flag; }, "the report's window maximised");
        const QRect maximised = expectPdfText("the PDF in the maximised window");
        const QRect full = need(isMain, "the main window").rect;
        doubleClickTitle(full, -10);
        need([&](const MapItem& item) { return isMain(item) && item.rect.width() < full.width(); },
             "the main window at its former size");
        need([&](const MapItem& item) { return isWidget(QStringLiteral("PdfView"))(item) && item.rect != maximised; },
             "the PDF view sized with the main window");
        expectPdfText("the PDF after the main window was sized");
        expectLaidOut("the report's run");
    }

    // "Legg til faksimiler", the place of the cards chosen as a user types it into each box,
    // "Start innskanning" on the default device (SANE's test scanner with its feeder):
    // every page becomes a committed card of that place with its picture, listed as read.
    // The loading window is closed again.
    void scanCards() {
        lastCardBefore_ = psql(QStringLiteral("select coalesce(max(stadnamn_id), 0) from zyl_namn_kortarkiv.v_stadnamn"));
        clickButton(QStringLiteral("Legg til faksimiler"));
        const std::pair<const char*, const char*> place[] = {{"ComboBoxStandardArkiv", "Namnearkivet i Bergen"},
                                                             {"ComboBoxStandardFylke", "Hordaland"},
                                                             {"ComboBoxStandardHerred", "Kvam"}};
        for (const auto& [box, text] : place) {
            x_->click(need(isWidget(QString::fromLatin1(box)), "a box of the cards' place").rect);
            x_->type(QString::fromUtf8(text));
            x_->key(QStringLiteral("Return"));
        }
        clickButton(QStringLiteral("Start innskanning"));
        const QString scanned = QStringLiteral(
            "select count(*) from zyl_namn_kortarkiv.v_stadnamn s join zyl_namn_kortarkiv.v_lokalisering l using (stadnamn_id) "
            "join zyl_namn_kortarkiv.v_bilete b using (stadnamn_id) where s.stadnamn_id > %1 and s.status = 'Skanna' "
            "and s.arkivnamn = 'Namnearkivet i Bergen' and l.fylke = 'Hordaland' and l.herred = 'Kvam'")
                                    .arg(lastCardBefore_);
        need(
            [](const MapItem& item) {
                return item.owner == QLatin1String("dxTreeListLastaObjekt") && item.text.startsWith(QLatin1String("Setel nr "));
            },
            "a scanned card in the list");
        // Done when the button starts a scan again.
        need(isButton(QStringLiteral("Start innskanning")), "the scan finished");
        EXPECT_GE(psql(scanned).toInt(), 1) << "no scanned card with its place and picture";
        // Laid out whole with its status bar's times shown, at the size it opened with.
        const auto isLoading = [](const MapItem& item) {
            return item.kind == QLatin1String("child") && item.text == QLatin1String("Innlasting av faksimilar");
        };
        const QRect loading = need(isLoading, "the facsimile loading window").rect;
        expectLaidOut("the facsimile loading window");
        // Closed by the close button at the right of its title bar.
        x_->click(QRect(loading.right() - 15, loading.top() + 11, 1, 1));
        expect(map_->waitUntil([&](const MapItems& items) { return std::none_of(items.begin(), items.end(), isLoading); },
                               kWaitMs),
               "the facsimile loading window closed");
    }

    // The navigator's entry "Artiklar til kontroll" clicked: the window of the list it
    // leads to, which shows the list's articles. The navigator lists its rows newest first,
    // so the fixture's entry is the last of that name (a synchronisation may have copied one
    // of the first demo dictionary's above it).
    void openNavigatorsList() {
        const QString entryName = QStringLiteral("Artiklar til kontroll");
        const QString listName = QStringLiteral("Ordboksartiklar til kontroll");
        const auto isEntry = [&](const MapItem& item) {
            return item.kind == QLatin1String("cell") && item.text == entryName;
        };
        need(isEntry, "the navigator's entry");
        std::optional<MapItem> entry;
        for (const MapItem& item : map_->read())
            if (isEntry(item) && (!entry || item.key.toInt() > entry->key.toInt()))
                entry = item;
        expect(entry.has_value(), "the navigator's entry");
        x_->click(entry->rect);
        need([&](const MapItem& item) { return item.kind == QLatin1String("child") && item.text == listName; },
             "the list's window");
        const QString headword = psql(QStringLiteral(
            "select min(a.ord) from zyl_leks_brimlex.v_artikkel a join zyl_metadata.lister__listedata d "
            "on d.objekt_id = a.artikkel_id join zyl_metadata.lister__liste l on l.liste_id = d.liste_id "
            "where l.namn = '%1' and d.tabell_id = 1000").arg(listName));
        expect(!headword.isEmpty(), "an article in the list");
        need([&](const MapItem& item) { return item.owner == QLatin1String("grid1") && item.text == headword; },
             "the list's article in its window");
        expectLaidOut("the navigator's list");
    }

    // A window's title bar: the window manager's above a top-level window's area (offset
    // negative), the workspace's own at the top of a child window's.
    void doubleClickTitle(const QRect& window, int offset) const {
        x_->doubleClick(QRect(window.center().x(), window.top() + offset, 1, 1));
    }

    // Dark pixels on the screen in the upper half of the PDF view, where the report's
    // heading and table lie (its frame and scroll bar left out); the view's place.
    QRect expectPdfText(const char* where) const {
        const QString shot = artifactStem() + QStringLiteral("_pdf.png");
        QRect view;
        int dark = 0;
        const bool shown = pollUntil(kWaitMs, [&] {
            view = need(isWidget(QStringLiteral("PdfView")), "the PDF view").rect;
            if (!x_->screenshot(shot))
                throw std::runtime_error("no screenshot: ImageMagick's import is missing or failed");
            const QImage screen(shot);
            const QRect upper = QRect(view.left() + 4, view.top() + 4, view.width() - 30, view.height() / 2) & screen.rect();
            dark = 0;
            for (int y = upper.top(); y <= upper.bottom(); ++y)
                for (int x = upper.left(); x <= upper.right(); ++x)
                    dark += qGray(screen.pixel(x, y)) < 128 ? 1 : 0;
            return dark >= kTextPixels;
        });
        QFile::remove(shot);
        EXPECT_TRUE(shown) << where << ": " << dark << " dark pixels in " << view.width() << "x" << view.height();
        return view;
    }

    // Far fewer than the report's heading and four table rows give at any width shown.
    static constexpr int kTextPixels = 200;

    QStringList before_;
    QString typed_;
    QString lastCardBefore_;
};

TEST_P(CollectionWalk, SearchOpenSaveAndStep) {
    const Walk& walk = GetParam();
    start(true);
    openSearchWindow(QString::fromUtf8(walk.category), QString::fromUtf8(walk.table));
    search(QString::fromUtf8(walk.criterion), QString::fromUtf8(walk.search));
    hit(1);
    expectLaidOut("the search window");
    openHit(0);
    expectLaidOut("the viewer");
    if (walk.field)
        changeField(walk);
    if (walk.also == Also::reportPdf)
        runReportAndReadItsPdf();
    if (walk.also == Also::scanCards)
        scanCards();
    // A run's new documents are the viewer's change until saved; the walk keeps none.
    openHit(1, walk.also == Also::reportPdf);
    if (walk.field) {
        showField(walk);
        need([&](const MapItem& item) { return isWidget(QString::fromLatin1(walk.field))(item) && item.text != typed_; },
             "the second hit's own text in the field");
    }
    expectLaidOut("the second hit");
    if (QLatin1String(walk.name) == QLatin1String(kNavigatorListWalk))
        openNavigatorsList();
}

INSTANTIATE_TEST_SUITE_P(Collections, CollectionWalk, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

} // namespace
