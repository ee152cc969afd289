// The object view against the database's presenters: addresses taken apart, documents of
// slips, articles and echoed keys (every key bound, never spliced), the pictures they
// point at, refused calls, errors back to the caller or shown once, printing and fonts.
#include "MetaDataTestSupport.h"

#include "foundation/ZYL_DOABasis.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "schema/ZYL_ObjectViewHTMLRequest.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/DemoIds.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace demoids;

using metatest::messageOf;

// The presenter of this table answers with the key it was given, so the document shows exactly
// what reached the database.
constexpr int kEcho = 961;
// A table that the metadata knows, but that has no presenter; asking for its document must raise.
constexpr int kNoPresenter = 962;

// Checks the split of an address into protocol, host, script and parameters without a view or a
// database.
TEST(ObjectViewHTMLRequest, TakesAddressesApart) {
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        const char* script;
        // A list of pairs and not a map, so the comparison covers the order of the parameters as
        // well.
        QList<QPair<QString, QString>> parameters;
    };
    // The second and third cases fix the order of work. Parameters are split at "&" and at the
    // first "=", and only then decoded: "a%26b%3Dc%25" arrives as "a&b=c%", and "exec=f(1)=2"
    // keeps its second equals sign. A name without "=" gets an empty value, and the protocol keeps
    // its case.
    const Case cases[] = {
        {"internal://database/objectviewer.cgi?tabid=108&primarykey=1", "internal", "database", "objectviewer.cgi",
         {{"tabid", "108"}, {"primarykey", "1"}}},
        {"internal://database/objectviewer.cgi?tabid=1&primarykey=a%26b%3Dc%25", "internal", "database",
         "objectviewer.cgi", {{"tabid", "1"}, {"primarykey", "a&b=c%"}}},
        {"internal://database/display.cgi?exec=f(1)=2&flag", "internal", "database", "display.cgi",
         {{"exec", "f(1)=2"}, {"flag", ""}}},
        {"HTTP://host:80/a/b.png", "HTTP", "host:80", "a/b.png", {}},
        {"no-protocol/x.cgi?a=%C3%A6", "", "no-protocol", "x.cgi", {{"a", QStringLiteral("æ")}}},
        {"internal://database", "internal", "database", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const TZylHTMLRequest r = ZylParseHTMLRequest(QString::fromUtf8(c.url));
        EXPECT_EQ(r.protocol, QString::fromUtf8(c.protocol));
        EXPECT_EQ(r.host, QString::fromUtf8(c.host));
        EXPECT_EQ(r.script, QString::fromUtf8(c.script));
        EXPECT_EQ(r.parameters, c.parameters);
    }
    const TZylHTMLRequest r = ZylParseHTMLRequest(QStringLiteral("internal://d/images.cgi?w=&h=5"));
    // An empty value counts as none: "w=" gives the default, just as the absent mimeout does,
    // while "h=5" gives its own value.
    EXPECT_EQ(r.parameter(QStringLiteral("w"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(r.parameter(QStringLiteral("h"), QStringLiteral("0")), QStringLiteral("5"));
    EXPECT_EQ(r.parameter(QStringLiteral("mimeout"), QStringLiteral("image/jpeg")), QStringLiteral("image/jpeg"));
}

// The exec text comes out of an address, so it is taken apart into a routine name and literal
// values and is not run as SQL. Whatever does not fit that form gives no call at all.
TEST(ObjectViewHTMLRequest, AcceptsOnlyOneRoutineWithLiterals) {
    struct Case {
        const char* schema;
        const char* exec;
        bool accepted;
        const char* package;
        const char* routine;
        // Numbers stay text, as written, and NULL becomes an invalid QVariant, which keeps it
        // apart from an empty string.
        QVariantList arguments;
    };
    // Of a schema with two parts the last is the package, so "ZYL.Pakke" gives "Pakke"; three
    // parts are refused. A doubled quote stands for one quote inside a literal: 'a;b'')' is the
    // single value a;b') and neither its semicolon nor its parenthesis ends the call. Outside a
    // literal, operators, names, a second statement or a missing parenthesis refuse the whole
    // text.
    const Case cases[] = {
        {"zyl_objectpresentation", "ashtml('ZYL_DEMO_ORDBOK.ARTIKKEL', '1', 'Q')", true, "zyl_objectpresentation",
         "ashtml", {QStringLiteral("ZYL_DEMO_ORDBOK.ARTIKKEL"), QStringLiteral("1"), QStringLiteral("Q")}},
        {"ZYL.Pakke", " lag ( 'O''Brien' , -12 , 3.5 , NULL ) ", true, "Pakke", "lag",
         {QStringLiteral("O'Brien"), QStringLiteral("-12"), QStringLiteral("3.5"), QVariant()}},
        {"p", "r()", true, "p", "r", {}},
        {"p", "r('a;b'')')", true, "p", "r", {QStringLiteral("a;b')")}},
        {"zyl_objectpresentation", "ashtml('a'); select 1", false, "", "", {}},
        {"zyl_objectpresentation", "ashtml('x' || y)", false, "", "", {}},
        {"zyl_objectpresentation", "ashtml(x)", false, "", "", {}},
        {"zyl_objectpresentation", "ashtml('a', 1x)", false, "", "", {}},
        {"zyl_objectpresentation", "ashtml('a'", false, "", "", {}},
        {"zyl_objectpresentation", "a.ashtml('a')", false, "", "", {}},
        {"a.b.c", "r()", false, "", "", {}},
        {"a;b", "r()", false, "", "", {}},
        {"", "r()", false, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.schema) + " / " + c.exec);
        const auto call = ZylParseDisplayCall(QString::fromUtf8(c.schema), QString::fromUtf8(c.exec));
        // ASSERT and not EXPECT, because the lines below read the call and may do so only when
        // there is one.
        ASSERT_EQ(call.has_value(), c.accepted);
        if (!call)
            continue;
        EXPECT_EQ(call->package, QString::fromUtf8(c.package));
        EXPECT_EQ(call->routine, QString::fromUtf8(c.routine));
        EXPECT_EQ(call->arguments, c.arguments);
    }
}

class ObjectViewHTML : public metatest::ControllerTest {
protected:
    // Builds a view on one table but gives it no key, so no document is loaded until the test asks
    // for one. Switches such as SetViewSource can therefore be set before the first load.
    void open(int applicationId, int tableId) {
        makeControllers(applicationId);
        metaController->SetActive(true);
        view = std::make_unique<TZylObjectViewHTML>();
        view->resize(600, 400);
        view->SetDBServices(zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false)));
        view->SetMetaData(metaController);
        view->SetTableID(tableId);
    }
    // The view was given the session and the controller of the base fixture, so it has to go
    // before they are taken down.
    void TearDown() override {
        view.reset();
        ControllerTest::TearDown();
    }

    QString shown() const { return view->browser()->toPlainText(); }
    // The document written out again by Qt, not the text the presenter sent. Ampersands in
    // addresses come out as "&amp;", and the tests must turn them back before using an address.
    QString html() const { return view->browser()->document()->toHtml(); }
    QByteArray bytesOf(const QString& sql) {
        platform::PgResult r = session->execute(sql);
        return r.value(0, 0).toByteArray();
    }
    // The SQL must be encoded, or an "&" or "=" in it would be taken for the address's own. Both
    // arguments go in through one call to arg: with two calls an encoded comma, "%2C", would be
    // read as place %2 and be overwritten by the datatype.
    QString imageUrl(const QString& sql, const QString& datatype = QStringLiteral("BLOB")) const {
        return QStringLiteral("internal://database/images.cgi?sql=%1&datatype=%2")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(sql)), datatype);
    }

    std::unique_ptr<TZylObjectViewHTML> view;
};

TEST_F(ObjectViewHTML, ShowsASlipWithItsFacsimileAndFollowsTheLinkToItsArticle) {
    open(1, kSlipTable);
    // Switched on before the key is set, so that the first document is already written to the
    // source window.
    view->SetViewSource(true);
    view->SetPrimaryKey(QStringLiteral("1"));
    // The key is turned into an address, and the browser loads that address like any other.
    EXPECT_EQ(view->browser()->source(), QUrl(QStringLiteral("internal://database/objectviewer.cgi?tabid=108&primarykey=1")));
    for (const char* text : {"bok", "substantiv", "Registrert"})
        EXPECT_TRUE(shown().contains(QLatin1String(text))) << text;

    // The picture came through images.cgi with exactly the stored bytes.
    const QRegularExpression img(QStringLiteral(R"re(<img src="([^"]+)")re"));
    const QString src = img.match(html()).captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    ASSERT_TRUE(src.contains(QLatin1String("images.cgi"))) << html().toStdString();
    const QByteArray stored = bytesOf(QStringLiteral("select faksimile from zyl_demo_arkiv.setel where setel_id = 1"));
    // Asks for the picture directly, by the address found in the document, and compares it with
    // the column byte for byte.
    EXPECT_EQ(view->ImageRequest(src).toByteArray(), stored);
    // The same address through the document itself, the way the browser gets the picture when it
    // draws the page.
    const QVariant loaded = view->browser()->document()->resource(QTextDocument::ImageResource, QUrl(src));
    EXPECT_TRUE(loaded.isValid());
    // Confirms that the stored bytes are a real picture, so the comparison above was not between
    // two empty values.
    EXPECT_EQ(QImage::fromData(stored).size(), QSize(640, 480));

    // The source window holds the document between two lines of asterisks.
    const QString stars = QStringLiteral("***********************");
    const QStringList lines = view->sourceWindow()->text().split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), stars);
    EXPECT_EQ(lines.last(), stars);
    EXPECT_TRUE(view->sourceWindow()->text().contains(QLatin1String("<h2>bok</h2>")));

    // The same key again asks nothing.
    view->SetPrimaryKey(QStringLiteral("1"));
    // Each loaded document adds two lines of asterisks. The count is still 2, so nothing was
    // loaded again; after the link below it is 4.
    EXPECT_EQ(view->sourceWindow()->text().count(stars), 2);

    // The article link is followed inside the view.
    const QRegularExpression link(QStringLiteral(R"re(<a href="([^"]+)")re"));
    const QString href = link.match(html()).captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    ASSERT_TRUE(href.contains(QLatin1String("display.cgi")));
    // Stands in for a mouse click: the signal is the one QTextBrowser sends for a link.
    emit view->browser()->anchorClicked(QUrl(href));
    EXPECT_TRUE(view->browser()->source().toString().contains(QLatin1String("display.cgi")));
    EXPECT_TRUE(shown().startsWith(QLatin1String("bok"))) << shown().toStdString();
    EXPECT_EQ(view->sourceWindow()->text().count(stars), 4);
    // A link to anywhere else is not followed.
    emit view->browser()->anchorClicked(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    // The address is still that of the article, so the foreign link neither replaced the document
    // nor cleared it.
    EXPECT_TRUE(view->browser()->source().toString().contains(QLatin1String("display.cgi")));

    // A missing slip is a document of its own.
    view->SetPrimaryKey(QStringLiteral("999999"));
    EXPECT_EQ(shown(), QStringLiteral("Objektet finnes ikke"));
}

// Every key travels through an address and then into a call to the database, and must come out of
// both unchanged.
TEST_F(ObjectViewHTML, BindsEveryKeyAndReadsLongDocumentsWhole) {
    open(16, kEcho);
    // The keys hold characters with a meaning on the way: the quote in SQL, "&" between
    // parameters, and "%" before an escape. The fourth would change a condition if it were put
    // into the statement as text.
    for (const char* key : {"O'Brien", "a&b", "50%", "1' or '1'='1", "æ ø å"}) {
        SCOPED_TRACE(key);
        view->SetPrimaryKey(QString::fromUtf8(key));
        EXPECT_EQ(shown(), QString::fromUtf8(key) + QStringLiteral("\nQTEXTBROWSER"));
    }
    // This key makes the presenter answer with that many letters ø. Each takes two bytes in UTF-8,
    // so a reader that stopped at a fixed size or mixed up bytes and characters would give another
    // length or a broken letter.
    view->SetPrimaryKey(QStringLiteral("lengd:100000"));
    EXPECT_EQ(shown(), QString(100000, QChar(0xF8)));

    // The empty key shows nothing new.
    view->SetPrimaryKey({});
    EXPECT_EQ(shown().size(), 100000);
}

// A request can fail in two ways: one that the view should serve but cannot raises a message,
// while one for another protocol gives an invalid value and no error.
TEST_F(ObjectViewHTML, RefusesWhatItCannotServe) {
    open(16, kEcho);
    // Shared by the first three cases. The message names the script and the protocol, not the part
    // of the call that was refused.
    const QString refused = QStringLiteral("Kan ikke håndtere skript [display.cgi], protokoll [internal]");
    struct Case {
        QString url;
        QString message;
    };
    const QString display = QStringLiteral("internal://database/display.cgi?schema=%1&exec=%2");
    const Case cases[] = {
        {display.arg(QStringLiteral("zyl_objectpresentation"),
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("ashtml('a'); select 1")))),
         refused},
        {display.arg(QStringLiteral("zyl_objectpresentation"),
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("x' || y")))),
         refused},
        {display.arg(QStringLiteral("a.b.c"), QStringLiteral("r()")), refused},
        {QStringLiteral("internal://database/nothing.cgi?a=1"),
         QStringLiteral("Kan ikke håndtere skript [nothing.cgi], protokoll [internal]")},
        {QStringLiteral("internal://database/objectviewer.cgi?tabid=%1&primarykey=1").arg(kNoPresenter),
         QStringLiteral("Ingen objektpresentasjon for tabellen ZYL_TEST_PRESENTASJON.UTAN")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The request after << is made only when the check fails, since GoogleTest evaluates the
        // streamed text only then.
        EXPECT_TRUE(messageOf([&] { view->DocumentRequest(c.url); }).contains(c.message))
            << messageOf([&] { view->DocumentRequest(c.url); }).toStdString();
    }
    for (const char* tabid : {"x", "4711"}) {
        const QString message = messageOf([&] {
            view->DocumentRequest(QStringLiteral("internal://database/objectviewer.cgi?tabid=%1&primarykey=1")
                                      .arg(QLatin1String(tabid)));
        });
        // An id that is no number is looked up as -1, so "x" is reported as table -1, while 4711
        // is reported as itself.
        EXPECT_TRUE(message.contains(QStringLiteral("Fant ikke tabell med id: %1")
                                         .arg(qstrcmp(tabid, "x") == 0 ? QStringLiteral("-1") : QLatin1String(tabid))));
        // The message also names the method in which the error arose, which callers see along with
        // the cause.
        EXPECT_TRUE(message.contains(QLatin1String("TZylObjectViewHTML.DocumentRequest")));
    }
    // Only "internal" exactly is served; nothing is handed over for another protocol.
    EXPECT_FALSE(view->DocumentRequest(QStringLiteral("Internal://database/objectviewer.cgi?tabid=961&primarykey=1"))
                     .isValid());
    EXPECT_FALSE(view->ImageRequest(QStringLiteral("ftp://x/y.png")).isValid());

    // The caller of SetPrimaryKey gets the document's error once the browser is done.
    view->SetTableID(kNoPresenter);
    EXPECT_TRUE(messageOf([&] { view->SetPrimaryKey(QStringLiteral("1")); })
                    .contains(QLatin1String("Ingen objektpresentasjon")));
}

// The slip's key is a number in the database, so a bound text that is no number makes the
// conversion fail before any row is read.
TEST_F(ObjectViewHTML, AKeyThatIsNoNumberFailsOnANumericKeyAndWritesNothing) {
    open(1, kSlipTable);
    // All slips joined in the order of their ids into one value, so that a change to any of them
    // shows in a single comparison. The cast to bytea lets bytesOf read it as it reads the
    // pictures.
    const QByteArray before = bytesOf(QStringLiteral("select string_agg(setel_id || oppslag, ',' order by setel_id)::bytea "
                                                     "from zyl_demo_arkiv.setel"));
    // PostgreSQL's own message for a text it cannot convert. Had the key been put into the
    // statement as text, the condition would have been true for every row and nothing would have
    // failed.
    EXPECT_TRUE(messageOf([&] { view->SetPrimaryKey(QStringLiteral("1' or '1'='1")); })
                    .contains(QLatin1String("invalid input syntax")));
    // Also shows that the session still answers after the error.
    EXPECT_EQ(bytesOf(QStringLiteral("select string_agg(setel_id || oppslag, ',' order by setel_id)::bytea "
                                     "from zyl_demo_arkiv.setel")),
              before);
}

// Covers both sources of a picture: a select carried in an internal address, and an ordinary web
// address.
TEST_F(ObjectViewHTML, AnswersPicturesFromTheDatabaseAndOverHttp) {
    open(16, kEcho);
    // Zero bytes throughout: code that treated the value as a C string would stop at the first one
    // and return nothing.
    EXPECT_EQ(view->ImageRequest(imageUrl(QStringLiteral("select decode(repeat('00', 20000), 'hex')"))).toByteArray(),
              QByteArray(20000, '\0'));
    // A null picture is an answer without bytes, not an error.
    EXPECT_EQ(view->ImageRequest(imageUrl(QStringLiteral("select null::bytea"))).toByteArray(), QByteArray());
    // Text is handed over as UTF-8, so the one letter æ becomes two bytes.
    EXPECT_EQ(view->ImageRequest(imageUrl(QStringLiteral("select 'æ'::text"), QStringLiteral("CLOB"))).toByteArray(),
              QByteArray("\xC3\xA6"));
    EXPECT_TRUE(messageOf([&] { view->ImageRequest(imageUrl(QStringLiteral("select 1"), QStringLiteral("GIF"))); })
                    .contains(QLatin1String("Ukjent datatype: GIF")));
    EXPECT_TRUE(messageOf([&] { view->ImageRequest(QStringLiteral("internal://database/other.cgi")); })
                    .contains(QStringLiteral("Kan ikke håndtere skript [other.cgi], protokoll [internal]")));

    // A second statement or a data change never runs.
    session->execute(QStringLiteral("create temp table bilete (b bytea)"));
    session->execute(QStringLiteral("insert into bilete values ('\\x01')"));
    // The first two would delete the row if they ran. The last two only read, but give two rows
    // and two columns, and a picture is exactly one value.
    for (const char* sql : {"select b from bilete; delete from bilete",
                            "with d as (delete from bilete returning b) select b from d",
                            "select b from bilete union all select b from bilete", "select b, b from bilete"}) {
        SCOPED_TRACE(sql);
        // The text that messageOf gives when its function returned normally, so any real message
        // passes this check.
        EXPECT_NE(messageOf([&] { view->ImageRequest(imageUrl(QString::fromUtf8(sql))); }),
                  QStringLiteral("<nothing raised>"));
        EXPECT_EQ(session->execute(QStringLiteral("select count(*) from bilete")).value(0, 0).toInt(), 1);
    }

    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/bilete.png"), "PNGBYTES", "image/png");
    // Written in capitals to show that this protocol is recognised in either case, unlike
    // "internal", which must match exactly.
    const QString http = server.url(QStringLiteral("/bilete.png")).toString().replace(QLatin1String("http"),
                                                                                       QLatin1String("HTTP"));
    EXPECT_EQ(view->ImageRequest(http).toByteArray(), QByteArray("PNGBYTES"));
    // One request for one picture: the address is not fetched twice.
    EXPECT_EQ(server.requestCount(QStringLiteral("/bilete.png")), 1);
    // The address keeps its form, but nothing listens there any longer, so the fetch fails at once
    // and without any outside network.
    server.stop();
    const QString unreachable = server.url(QStringLiteral("/bilete.png")).toString();
    // Only the start is compared, because the cause that follows the blank line is worded by the
    // network layer.
    EXPECT_TRUE(messageOf([&] { view->ImageRequest(unreachable); })
                    .startsWith(QStringLiteral("Problemer med å hente ressursen: ") + unreachable
                                + QStringLiteral(" via HTTP\r\n\r\n")));
}

// The browser asks for pictures in the middle of laying out a page, where an error must not escape
// and a dialog must not open. It gets empty bytes, and the message follows later from the event
// loop.
TEST_F(ObjectViewHTML, AFailedPictureIsShownOnceAndAnswersNoBytes) {
    open(16, kEcho);
    testsupport::MessageRecorder recorder;
    const QString broken = imageUrl(QStringLiteral("select (1/0)::text::bytea"));
    EXPECT_EQ(view->browser()->loadResource(QTextDocument::ImageResource, QUrl(broken)), QVariant(QByteArray()));
    // The same address again, as a browser may ask more than once for one picture; this must not
    // lead to a second message.
    EXPECT_EQ(view->browser()->loadResource(QTextDocument::ImageResource, QUrl(broken)), QVariant(QByteArray()));
    EXPECT_TRUE(recorder.messages().isEmpty());   // queued, not inside the browser's call
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.messages().isEmpty(); }, testsupport::kPatienceMs));
    // Gives a second message, if one was queued, the chance to arrive before they are counted.
    // Without this the check for exactly one could pass too early.
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains(QLatin1String("division by zero"))) << recorder.texts().first().toStdString();
}

TEST_F(ObjectViewHTML, CopiesPrintsAndKeepsItsFont) {
    open(16, kEcho);
    view->SetPrimaryKey(QStringLiteral("O'Brien"));
    view->show();
    view->activateWindow();
    // Keyboard focus goes only to a widget in an active window, so the test waits for that before
    // it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), testsupport::kPatienceMs));
    view->browser()->setFocus();
    QMenu* menu = view->popupMenu();
    // Finds a menu item by its text, with the "&" that marks the shortcut letter, and gives
    // nullptr if there is none. The two checks below make sure that the items exist before they
    // are triggered.
    const auto item = [menu](const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    ASSERT_NE(item(QStringLiteral("Velg &alt")), nullptr);
    ASSERT_NE(item(QStringLiteral("&Kopier")), nullptr);
    item(QStringLiteral("Velg &alt"))->trigger();
    item(QStringLiteral("&Kopier"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1String("O'Brien")));
    EXPECT_TRUE(view->ViewSourceOnPopup());
    view->SetViewSourceOnPopup(false);
    // The item stays in the menu and is only hidden, so it can still be found by its text.
    EXPECT_FALSE(item(QStringLiteral("&Vis kildekode"))->isVisible());

    // A page range prints those pages; a selection is refused.
    view->SetPrimaryKey(QStringLiteral("lengd:20000"));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("utskrift.pdf")));
    // A shorter document would make the page count in the file meaningless, so the test stops here
    // if the text does not reach page 3.
    ASSERT_GE(view->PageCount(printer), 3);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    view->PrintTo(printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Counts the page objects in the PDF: pages 2 and 3 give 2. The word boundary leaves out
    // "/Pages", the node that holds them, and Latin-1 turns each byte into one character, so the
    // binary parts do no harm.
    EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), 2);
    // Only the print range changes, so the refusal is due to the selection and not to the printer
    // or the document.
    printer.setPrintRange(QPrinter::Selection);
    EXPECT_EQ(messageOf([&] { view->PrintTo(printer); }), QStringLiteral("Kan ikke skrive deler av dokumentet"));

    // The font goes to the user's settings and a new view reads it back.
    QFont font = view->browser()->document()->defaultFont();
    font.setFamily(QStringLiteral("DejaVu Serif"));
    font.setPointSize(13);
    view->ApplyFont(font, QColor(0x12, 0x34, 0x56));
    // Gets no database, table or key: what it knows about the font it can only have read when it
    // was constructed.
    TZylObjectViewHTML second;
    EXPECT_EQ(second.DefFontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(second.DefFontSize(), 13);
    // The colour is one number with red in the highest byte: 0x12, 0x34 and 0x56 give 0x123456.
    EXPECT_EQ(second.DefFontColor(), 0x123456);
}

} // namespace
