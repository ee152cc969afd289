// The map scanning window against SANE's test device on a clone of the map viewer's
// session: the device set up with its inspector, scanning with and without the device
// dialog, the questions before saving, a save (the map, its TIFF and the status texts),
// saving again, an empty picture, the close question, and the image commands. The maps
// a test saves are its own and removed by zyltest.
#include "foundation/ZylInspector.h"
#include "platform/PgResult.h"
#include "platform/Sane.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestScanners.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylScannerDialogs.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"
#include "viewers/namemaps/ZYLP_StaticLinkZYLNamnKart.h"
#include "viewers/namemaps/ZYLV_FormZylNamnKartLastFraSkanner.h"
#include "viewers/namemaps/ZYLV_FrameZYLNamnKartViewer.h"
#include "viewers/namemaps/ZYL_WIAInspector.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

namespace {

// A scanner that refuses one value of one option and passes the rest on.
class RefusingScanner : public TZylWIAScanner {
public:
    // Wraps another scanner, sharing its ownership, so the real test device still answers every
    // read while one chosen write fails.
    RefusingScanner(std::shared_ptr<TZylWIAScanner> inner, QByteArray option, QVariant refused)
        : inner_(std::move(inner)), option_(std::move(option)), refused_(std::move(refused)) {}
    std::optional<platform::sane::OptionInfo> option(const QByteArray& name) const override { return inner_->option(name); }
    QVariant value(const QByteArray& name) const override { return inner_->value(name); }
    bool setValue(const QByteArray& name, const QVariant& value) override {
        // Throws before the inner scanner is reached, so the device keeps its former value. Both
        // name and value must match: with "mode" and "Color" refused, setting "mode" to "Gray"
        // still goes through.
        if (name == option_ && value == refused_)
            throw platform::sane::SaneError(platform::sane::StatusInvalid, platform::sane::statusText(platform::sane::StatusInvalid));
        return inner_->setValue(name, value);
    }

private:
    std::shared_ptr<TZylWIAScanner> inner_;
    QByteArray option_;
    QVariant refused_;
};

// Works with two database sessions: the scanning window saves on its own, and the second one reads
// the results, so a check through it passes only for committed rows.
class NamnKartLastFraSkanner : public viewertest::BrowsedViewerFixture<TZYLNamnKartViewer> {
protected:
    NamnKartLastFraSkanner()
        : BrowsedViewerFixture({zylnamnkart::InitializePackage, zylnamnkart::LinkPackage, zylnamnkart::FinalizePackage}) {}

    // The order matters: the test scanners are chosen before a device is opened, the scan area is
    // set before the window reads it, and the viewer exists only after the base class has set up.
    void SetUp() override {
        testsupport::useTestScanners();
        device = testsupport::freshTestScanner();
        // Small scans are quick.
        device->setValue("br-x", 40);
        device->setValue("br-y", 30);
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        BrowsedViewerFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would use a viewer that may not have been made.
        if (HasFatalFailure())
            return;
        browseTable("V_KART", "ZYL_NAMN_KART");
        viewer->ShowObject(QStringLiteral("1"), {});
        // The counter replaces the sound and lets a test count the beeps. The function captures
        // this fixture, so TearDown has to take it away again.
        TFormZylNamnKartLastFraSkanner::SetBeep([this] { ++beeps; });
        scanning = qobject_cast<TFormZylNamnKartLastFraSkanner*>(viewer->OpenScanner());
        ASSERT_TRUE(scanning);
        // The device list arrives while the event loop runs, so the wait must let events through
        // before the inspector rows can be looked up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scanning->DevicesListed(); }, testsupport::kPatienceMs));
        ASSERT_TRUE(scanning->Inspector()->Row(QStringLiteral("X-Resolution")));
        // With the dialog off a scan runs straight through; a test that wants the modal dialog
        // turns it on and prepares an answer first.
        scanning->ShowScanDialog()->setChecked(false);
        // The highest id before the test marks the border: rows above it are removed in TearDown.
        // An empty table gives 0 instead of null.
        maxBefore = committed(QStringLiteral("select coalesce(max(kart_id), 0) from zyl_namn_kart.v_kart"));
    }
    void TearDown() override {
        TFormZylNamnKartLastFraSkanner::SetBeep({});
        if (scanning) {
            testsupport::MessageRecorder discard;
            // Closing with an unsaved scan asks a question, so its answer is laid ready before
            // close(). The window may be gone afterwards; the QPointer is then null and the delete
            // does nothing.
            discard.answerNext(QStringLiteral("Forkast forrige"));
            scanning->close();
            delete scanning.data();
        }
        // Ends the viewer's transaction before the second session deletes, so that no lock it
        // holds stands in the way.
        if (viewer && viewer->GetDBServices())
            viewer->GetDBServices()->Rollback();
        closeWindow();
        if (second) {
            // PostgreSQL refuses further statements in a transaction where one has failed, so a
            // query that failed during the test must be rolled back before the cleanup can run.
            second->rollback();
            second->execute(QStringLiteral("delete from zyl_namn_kart.v_kart where kart_id > %1").arg(maxBefore));
            second->commit();
        }
        BrowsedViewerFixture::TearDown();
    }

    // Gives the first column of the first row. The rollback ends the reading transaction, so the
    // second session holds nothing open between checks; the text is taken out before that.
    QString committed(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    QString row(const char* caption) {
        TZylInspectorRow* found = scanning->Inspector()->Row(QString::fromLatin1(caption));
        // A missing row gives a text that no expected value equals, so the comparison fails with a
        // readable message instead of a null pointer being followed.
        return found ? found->value() : QStringLiteral("<ingen>");
    }
    // Edits an inspector row as a user would and commits the edit.
    void edit(const char* caption, const QString& text) {
        TZylInspectorRow* found = scanning->Inspector()->Row(QString::fromLatin1(caption));
        ASSERT_TRUE(found);
        TZylInspector* inspector = scanning->Inspector()->Inspector();
        // The row must be in edit before it has an editor. The editor is then loaded with the
        // row's current data, changed in the way its kind allows, and the pending edit committed.
        ASSERT_TRUE(inspector->editRow(found));
        found->setEditorData(inspector->openEditor());
        if (auto* line = qobject_cast<QLineEdit*>(inspector->openEditor()))
            line->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(inspector->openEditor()))
            combo->setCurrentIndex(combo->findText(text));
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(inspector->openEditor())) {
            // A spin box has no public way to set its text, so the keys are typed. Selecting
            // everything first makes them replace the old number: "300" over "200" gives 300 and
            // not a mix of both.
            spin->selectAll();
            QTest::keyClicks(spin, text);
        }
        inspector->commitPendingEdit();
    }
    void scan() {
        // Empties the collected status texts, so that the next TakeStatusTexts gives those of this
        // scan alone.
        scanning->TakeStatusTexts();
        scanning->Action("ActionSkanne")->trigger();
    }
    void describe(const QString& archive, const QString& county, const QString& district, const QString& type,
                  const QString& name) {
        // For a text the list lacks, findText gives -1, and setting that index leaves the box with
        // nothing chosen. The cases with missing fields depend on this.
        scanning->Archive()->setCurrentIndex(scanning->Archive()->findText(archive));
        scanning->County()->setText(county);
        scanning->District()->setText(district);
        scanning->MapType()->setCurrentIndex(scanning->MapType()->findText(type));
        scanning->MapName()->setText(name);
    }
    // Lets the server hash the stored picture, so two maps can be compared without fetching their
    // data.
    QString md5(const QString& map) {
        return committed(QStringLiteral("select md5(data) from zyl_namn_kart.v_kart_bilde where kart_id = %1").arg(map));
    }

    std::shared_ptr<platform::sane::Device> device;
    std::unique_ptr<platform::Session> second;
    // Becomes null when the window is destroyed, which is how the tests tell a window that closed
    // from one that stayed.
    QPointer<TFormZylNamnKartLastFraSkanner> scanning;
    QString maxBefore;
    int beeps = 0;
};

TEST_F(NamnKartLastFraSkanner, TheDeviceIsSetUpWithItsInspectorWhoseEditsReachTheScans) {
    EXPECT_EQ(scanning->DeviceName()->text(), QStringLiteral("Noname frontend-tester (test:0)"));
    // A single expanded group holds the option rows as its children, so the captions are read one
    // level down, in the order they are shown.
    const QList<TZylInspectorRow*> top = scanning->Inspector()->Inspector()->topLevelRows();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0]->caption(), QStringLiteral("Item Properties"));
    EXPECT_TRUE(scanning->Inspector()->Inspector()->isExpanded(top[0]->index()));
    QStringList captions;
    for (TZylInspectorRow* r : top[0]->childRows())
        captions << r->caption();
    EXPECT_EQ(captions, (QStringList{"X-Resolution", "Y-Resolution", "Data type", "X-Position", "Y-Position", "X-Extent",
                                     "Y-Extent"}));
    EXPECT_EQ(row("X-Resolution"), QStringLiteral("200"));
    EXPECT_EQ(row("Y-Resolution"), QStringLiteral("200"));
    EXPECT_EQ(row("Data type"), QStringLiteral("Color"));
    EXPECT_EQ(row("X-Extent"), QStringLiteral("40"));
    auto* dataType = dynamic_cast<TZylInspectorPickRow*>(scanning->Inspector()->Row(QStringLiteral("Data type")));
    ASSERT_TRUE(dataType);
    QStringList offered;
    for (int i = 0; i < dataType->itemCount(); ++i)
        offered << dataType->itemText(i);
    // The device's own words are "Gray" and "Color"; the row offers them under the pick list's
    // captions.
    EXPECT_EQ(offered, (QStringList{"Grayscale", "Color"}));
    // The processing options as they start.
    EXPECT_EQ(scanning->Pages()->tabText(1), QStringLiteral("Prosessering"));
    EXPECT_FALSE(scanning->FlipVertically()->isChecked());
    EXPECT_TRUE(scanning->ReduceTo8Bit()->isChecked());
    EXPECT_TRUE(scanning->ShowCornerAfterCrop()->isChecked());
    EXPECT_TRUE(scanning->BeepAfterSave()->isChecked());
    // Filled anew, never twice over.
    scanning->SetDBServices(scanning->Services());
    // The services were already set when the window opened, so appending on this second call would
    // give 8 map types and 4 archives.
    EXPECT_EQ(scanning->MapType()->count(), 4);
    EXPECT_EQ(scanning->Archive()->count(), 2);

    scan();
    ASSERT_TRUE(scanning->View()->HasImage());
    // The width at 200 dpi is the base for the next comparison: 40 mm / 25.4 * 200 is about 315
    // pixels.
    const int narrow = scanning->View()->Image().width();
    EXPECT_EQ(scanning->TakeStatusTexts(), (QStringList{"Skanner bilete", "Prosesserer bilete"}));
    EXPECT_FALSE(scanning->IsSaved());

    // A value the device rounds is shown as it took it.
    TZylInspectorRow* resolution = scanning->Inspector()->Row(QStringLiteral("X-Resolution"));
    // The row's check is called directly, without an editor, because the text it returns is what
    // the row will show.
    EXPECT_EQ(resolution->commitCheck()(resolution, QStringLiteral("150.4")), QStringLiteral("150"));
    // One option serves both axes.
    edit("X-Resolution", QStringLiteral("300"));
    EXPECT_EQ(row("X-Resolution"), QStringLiteral("300"));
    EXPECT_EQ(row("Y-Resolution"), QStringLiteral("300"));
    testsupport::MessageRecorder messages;
    // The former scan is unsaved, so the next one asks about it first. The answer has to be laid
    // ready before scan(), which does not return until the question is answered.
    messages.answerNext(QStringLiteral("Forkast forrige"));
    scan();
    // Going from 200 to 300 dpi makes the picture half as wide again, about 315 to 472 pixels. The
    // margin of 2 takes up rounding to whole pixels.
    EXPECT_NEAR(scanning->View()->Image().width(), narrow * 3 / 2, 2);
    // 50 mm wide at 300 dpi.
    edit("X-Extent", QStringLiteral("50"));
    EXPECT_EQ(row("X-Extent"), QStringLiteral("50"));
    messages.answerNext(QStringLiteral("Forkast forrige"));
    scan();
    // 50 / 25.4 * 300 is about 590.6 pixels, so the edited extent as well as the edited resolution
    // has reached the device.
    EXPECT_NEAR(scanning->View()->Image().width(), 50 / 25.4 * 300, 2);

    // A scanner refusing colour: the message, the rest of the setup, the inspector attached.
    scanning->SetupScanner(std::make_shared<RefusingScanner>(std::make_shared<TZylSaneWIAScanner>(device), "mode",
                                                          QStringLiteral("Color")),
                         QStringLiteral("Nektar farge"));
    EXPECT_EQ(messages.texts().last(), platform::sane::statusText(platform::sane::StatusInvalid));
    // The edits above left the resolution at 300. Reading 200 again shows that the setup carried
    // on with its other values after the colour mode was refused.
    EXPECT_EQ(row("X-Resolution"), QStringLiteral("200"));
    EXPECT_TRUE(scanning->Inspector()->Row(QStringLiteral("Data type")));
    // Changes to an accepted mode first, so the refused edit that follows has a different value to
    // fall back to and the fallback can be seen.
    edit("Data type", QStringLiteral("Grayscale"));
    EXPECT_EQ(row("Data type"), QStringLiteral("Grayscale"));
    // Refused: the scanner's text once, the row as it was.
    const int shown = int(messages.texts().size());
    edit("Data type", QStringLiteral("Color"));
    EXPECT_EQ(row("Data type"), QStringLiteral("Grayscale"));
    // Exactly one more message: the refused edit is reported once, even though committing it also
    // sets the row back.
    ASSERT_EQ(messages.texts().size(), shown + 1);
    EXPECT_EQ(messages.texts().last(), platform::sane::statusText(platform::sane::StatusInvalid));
}

TEST_F(NamnKartLastFraSkanner, AScanIsSavedAsANewMapWithItsTiffAndAgainOnlyWhenAsked) {
    // The device dialog: "Avbryt" scans nothing.
    scanning->ShowScanDialog()->setChecked(true);
    testsupport::MessageRecorder messages;
    // The click is arranged beforehand because the modal dialog holds up scan() until it is
    // answered.
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    scan();
    EXPECT_FALSE(scanning->View()->HasImage());
    // A cancelled scan leaves the window counting as saved, as it does before the first scan, so
    // there is nothing to ask about afterwards.
    EXPECT_TRUE(scanning->IsSaved());
    // Accepts the options dialog as it stands. The cast also proves that the modal window opened
    // is the options dialog and not some message box.
    testsupport::inNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<ZylScannerOptionsDialog*>(modal);
        ASSERT_TRUE(dialog);
        dialog->accept();
    });
    scan();
    ASSERT_TRUE(scanning->View()->HasImage());
    // A scan through the dialog reports "Skannar bilete", one without it "Skanner bilete". The two
    // texts differ by a letter and are compared exactly.
    EXPECT_EQ(scanning->TakeStatusTexts(), (QStringList{"Skannar bilete", "Prosesserer bilete"}));
    EXPECT_FALSE(scanning->IsSaved());

    // The missing fields, named in their order; "Avbryt" saves nothing.
    struct Case {
        const char* name;
        QStringList fields; // archive, county, district, type, name
        QString question;
    };
    const Case cases[] = {
        {"alle tomme", {"", "", "", "", ""}, "Manglar data for arkivnamn, fylke, herad, karttype, kartnamn, vil du likevel lagre?"},
        {"herad og kartnamn", {"Kartarkivet i Oslo", "Telemark", "", "Skisse", ""},
         "Manglar data for herad, kartnamn, vil du likevel lagre?"},
    };
    // Each round cancels the question, so the same unsaved scan serves every case and nothing is
    // written between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        describe(c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4]);
        // Counting the messages before and after shows that the missing fields are gathered in one
        // question, not asked about one by one.
        const int before = int(messages.texts().size());
        messages.answerNext(QStringLiteral("Avbryt"));
        EXPECT_FALSE(scanning->Save());
        ASSERT_EQ(messages.texts().size(), before + 1);
        EXPECT_EQ(messages.texts().last(), c.question);
        EXPECT_FALSE(scanning->IsSaved());
    }

    // None missing: no question.
    describe(QStringLiteral("Kartarkivet i Oslo"), QStringLiteral("Telemark"), QStringLiteral("Vinje"),
             QStringLiteral("Gradteigskart"), QStringLiteral("Vinje nord"));
    const int asked = int(messages.texts().size());
    scanning->TakeStatusTexts();
    scanning->Action("ActionLagre")->trigger();
    EXPECT_EQ(messages.texts().size(), asked);
    EXPECT_TRUE(scanning->IsSaved());
    // The texts give the order of a save: the map's data first, then the TIFF is made and sent. A
    // failure in a later step therefore has to take back a map row already written.
    EXPECT_EQ(scanning->TakeStatusTexts(), (QStringList{"Lagrer metadata om bilete", "Genererer TIFF-data",
                                                      "Sender data til server", "Lagring fullført"}));
    EXPECT_EQ(beeps, 1);
    // Saving clears only the map's name and keeps the county, so the next map from the same place
    // needs little typing.
    EXPECT_TRUE(scanning->MapName()->text().isEmpty());
    EXPECT_EQ(scanning->County()->text(), QStringLiteral("Telemark"));
    const QString map = QString::number(scanning->LastMapId());
    // In SQL a null in any part makes the whole joined text null, so this one comparison also
    // shows that all five fields were stored.
    EXPECT_EQ(committed(QStringLiteral("select kart_arkiv || '/' || fylke || '/' || herad || '/' || kart_type || '/' || "
                                       "kart_namn from zyl_namn_kart.v_kart where kart_id = %1").arg(map)),
              QStringLiteral("Kartarkivet i Oslo/Telemark/Vinje/Gradteigskart/Vinje nord"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) || '/' || min(format) from zyl_namn_kart.v_kart_bilde "
                                       "where kart_id = %1").arg(map)),
              QStringLiteral("1/TIFF"));
    // What libtiff reads: 8 bits, one sample, a palette (a colour scan), the map's name.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(scanning->LastTiff());
    // TIFFOpen takes a path, so the bytes are written out and the file closed first. A
    // QTemporaryFile stays on disk until the object itself is destroyed.
    file.close();
    TIFF* tiff = TIFFOpen(file.fileName().toLocal8Bit().constData(), "r");
    ASSERT_NE(tiff, nullptr);
    // TIFFGetField writes through untyped variable arguments, so these must have the exact width
    // libtiff uses for the tags: 16 bits. The document name comes back as a pointer into the open
    // TIFF.
    uint16_t bits = 0, samples = 0, photometric = 0;
    char* name = nullptr;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_DOCUMENTNAME, &name);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(samples, 1);
    // The reduction to 8 bits starts switched on, so a colour scan is stored as one palette index
    // per pixel instead of three colour samples.
    EXPECT_EQ(photometric, PHOTOMETRIC_PALETTE);
    // The name belongs to the TIFF handle and has to be compared before TIFFClose releases it.
    EXPECT_STREQ(name, "Vinje nord");
    TIFFClose(tiff);

    // Saved already: asked, and "Lagre på nytt" makes a second map of the same picture.
    messages.answerNext(QStringLiteral("Avbryt"));
    EXPECT_FALSE(scanning->Save());
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Data er allereie lagra!"));
    // The first save cleared the name. It must be the same again, both to avoid the question about
    // missing data and because it is written into the TIFF: another name would change the bytes
    // and the md5 compared below.
    scanning->MapName()->setText(QStringLiteral("Vinje nord"));
    messages.answerNext(QStringLiteral("Lagre på nytt"));
    EXPECT_TRUE(scanning->Save());
    const QString again = QString::number(scanning->LastMapId());
    EXPECT_NE(again, map);
    EXPECT_EQ(md5(again), md5(map));

    // A database error: rolled back, shown, the scan still unsaved and savable.
    scanning->ShowScanDialog()->setChecked(false);
    // The last scan is saved, so this one replaces it without a question.
    scan();
    ASSERT_FALSE(scanning->IsSaved());
    describe(QString(), QStringLiteral("Telemark"), QStringLiteral("Vinje"), QStringLiteral("Skisse"), QStringLiteral("x"));
    const int errors = int(messages.texts().size());
    messages.answerNext(QStringLiteral("Lagre"));
    EXPECT_FALSE(scanning->Save());
    // Two messages: the question about missing data, answered with "Lagre", and then the error
    // from the database, which does not take a map without an archive.
    EXPECT_EQ(messages.texts().size(), errors + 2);
    EXPECT_FALSE(scanning->IsSaved());
    // Nothing above the last saved id means that the failed save left no map row behind.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kart.v_kart where kart_id > %1").arg(again)),
              QStringLiteral("0"));
    // Choosing an archive is the only change before the second try, so the failed save must have
    // kept both the scan and the other fields.
    scanning->Archive()->setCurrentIndex(0);
    EXPECT_TRUE(scanning->Save());
}

TEST_F(NamnKartLastFraSkanner, AnEmptyPictureIsRefusedAndTheCloseQuestionKeepsAnUnsavedScan) {
    // Before any scan: saved already, and then the empty picture is refused with nothing left.
    testsupport::MessageRecorder messages;
    // All fields are filled in, so the question about missing data stays away and just the two
    // messages expected below can come.
    describe(QStringLiteral("Kartarkivet i Oslo"), QStringLiteral("Telemark"), QStringLiteral("Vinje"),
             QStringLiteral("Skisse"), QStringLiteral("Tomt"));
    messages.answerNext(QStringLiteral("Lagre på nytt"));
    EXPECT_FALSE(scanning->Save());
    EXPECT_EQ(messages.texts(), (QStringList{"Data er allereie lagra!", "Biletet er tomt og kan ikkje skrivast som TIFF"}));
    // The map's data is written before the TIFF is made, so the refusal of the empty picture must
    // also take back the map row.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kart.v_kart where kart_id > %1").arg(maxBefore)),
              QStringLiteral("0"));

    scan();
    ASSERT_FALSE(scanning->IsSaved());
    // Without an archive a save first asks about missing data and, if told to go on, fails in the
    // database. The closing attempts below use both.
    scanning->Archive()->setCurrentIndex(-1);
    // "Avbryt", a "Lagre" whose missing-data question is cancelled, and a failing "Lagre"
    // keep the scanning; "Forkast forrige" closes it.
    messages.answerNext(QStringLiteral("Avbryt"));
    scanning->close();
    // The pointer still being set shows that the window was not destroyed; being visible shows
    // that it was not merely hidden either.
    ASSERT_TRUE(scanning);
    EXPECT_TRUE(scanning->isVisible());
    // The answers are used in order: this one for the close question, the next for the question
    // about missing data.
    messages.answerNext(QStringLiteral("Lagre"));
    messages.answerNext(QStringLiteral("Avbryt"));
    scanning->close();
    ASSERT_TRUE(scanning);
    EXPECT_TRUE(scanning->isVisible());
    messages.answerNext(QStringLiteral("Lagre"));
    // Going on despite the missing archive takes the save to the database, which refuses it; the
    // close must then be given up as well.
    messages.answerNext(QStringLiteral("Lagre"));
    scanning->close();
    ASSERT_TRUE(scanning);
    EXPECT_TRUE(scanning->isVisible());
    EXPECT_FALSE(scanning->IsSaved());
    messages.answerNext(QStringLiteral("Forkast forrige"));
    scanning->close();
    // The window is destroyed from the event loop and not inside close(), so the test has to wait
    // for the pointer to become null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanning.isNull(); }, testsupport::kPatienceMs));
}

TEST_F(NamnKartLastFraSkanner, RotatingCroppingAndUndoWorkOnTheShownPicture) {
    // Red in the top left corner, blue in the bottom right, 40 x 20.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Two differently coloured corners and unequal sides tell the turns apart: a wrong direction
    // moves the red pixel, and a quarter turn swaps 40 x 20 to 20 x 40.
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(39, 19, qRgb(0, 0, 255));
    ZylImageView* view = scanning->View();
    view->SetImage(picture);
    scanning->Action("ActionRoter90Venstre")->trigger();
    // Stops here on a wrong size, since the pixel read below would then lie outside the picture.
    ASSERT_EQ(view->Image().size(), QSize(20, 40));
    // Counter-clockwise: the top left corner goes to the bottom left.
    EXPECT_EQ(view->Image().pixel(0, 39), qRgb(255, 0, 0));
    const QImage rotated = view->Image();
    // The selection reaches exactly to the right and bottom edges: 5 + 15 = 20 and 10 + 30 = 40.
    // An error of one in either direction would show in the size after the crop.
    view->SetSelection(QRect(5, 10, 15, 30));
    EXPECT_EQ(view->Selection(), QRect(5, 10, 15, 30));
    scanning->Action("ActionCropToSelected")->trigger();
    EXPECT_EQ(view->Image().size(), QSize(15, 30));
    // At 100 % on the lower right corner, the focus in "Kartnamn".
    EXPECT_EQ(view->Zoom(), 100);
    // A window that is not active has no widget with the real focus, but it remembers which one is
    // to get it, so the window's own focusWidget is accepted too.
    EXPECT_TRUE(scanning->MapName()->hasFocus() || QApplication::focusWidget() == scanning->MapName()
                || scanning->focusWidget() == scanning->MapName());
    scanning->Action("ActionAngre")->trigger();
    // One undo takes back the crop alone: the picture is the turned one again, not the first.
    EXPECT_EQ(view->Image(), rotated);
    scanning->Action("ActionRoter90Hogre")->trigger();
    // The right turn cancels the left one. QImage's == also compares the pixel format, which
    // turning may change, so the picture is converted before it is compared.
    EXPECT_EQ(view->Image().convertToFormat(QImage::Format_RGB32), picture);
    scanning->Action("ActionRoter180")->trigger();
    // Half a turn moves the pixel at (x, y) to (39 - x, 19 - y), so red and blue change places.
    EXPECT_EQ(view->Image().pixel(39, 19), qRgb(255, 0, 0));
    EXPECT_EQ(view->Image().pixel(0, 0), qRgb(0, 0, 255));
    // The selection cleared, the crop does nothing.
    view->ClearSelection();
    EXPECT_TRUE(view->Selection().isEmpty());
    const QImage before = view->Image();
    scanning->Action("ActionCropToSelected")->trigger();
    EXPECT_EQ(view->Image(), before);
}

} // namespace
