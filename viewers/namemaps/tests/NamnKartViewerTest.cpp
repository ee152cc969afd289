// The map viewer on the demo maps: what map 2 shows with its two pictures, map 3 without
// any, deleting and "Angre", "Ny", saving and printing the picture, a saved comment and a
// map without its type, and the scanning window on a session of its own. The maps a test
// commits are its own, made and removed by zyltest.
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/AfterIdle.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/PreviewCloser.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestScanners.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"
#include "viewers/namemaps/ZYLP_StaticLinkZYLNamnKart.h"
#include "viewers/namemaps/ZYLV_FormZylNamnKartLastFraSkanner.h"
#include "viewers/namemaps/ZYLV_FrameZYLNamnKartViewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testsupport::afterIdle;

// The base class is given the table to browse and a delete statement taking one id, for the rows
// that the tests make and list themselves.
class NamnKartViewer : public viewertest::OwnRowsViewerFixture<TZYLNamnKartViewer> {
protected:
    NamnKartViewer()
        : OwnRowsViewerFixture({zylnamnkart::InitializePackage, zylnamnkart::LinkPackage, zylnamnkart::FinalizePackage},
                               "V_KART", "ZYL_NAMN_KART",
                               QStringLiteral("delete from zyl_namn_kart.v_kart where kart_id = $1::bigint")) {}

    void SetUp() override {
        // Chosen before the viewer is made, so that a scanning window opened from it finds the
        // test devices.
        testsupport::useTestScanners();
        OwnRowsViewerFixture::SetUp();
    }

    // Reads the current record of the map data set as text, so a test must have shown a map first.
    QString field(const char* name) { return viewer->MapDataSet()->fieldByName(QString::fromLatin1(name))->asString(); }
    // A sketch map of the Oslo archive, committed by the second session and removed after.
    QString madeMap(const QString& name) {
        // The type is filled in because a map without one cannot be posted. The name goes in as a
        // bound value, and the new id comes back from the same statement.
        const QString map = second->execute(QStringLiteral(
            "insert into zyl_namn_kart.v_kart (kart_id, kart_arkiv, kart_type, kart_namn) "
            "values (nextval('zyl_namn_kart.seq_kart_id'), 'Kartarkivet i Oslo', 'Skisse', $1) returning kart_id"),
            {platform::BoundValue(name)}).text(0, 0);
        // Until this commit the viewer's session cannot see the map. The id is listed for removal
        // only afterwards, so an insert that fails leaves nothing to remove.
        second->commit();
        made << map;
        return map;
    }
    QImage stored(const QString& mediaObject) {
        const platform::PgResult data =
            second->execute(QStringLiteral("select data from zyl_namn_kart.v_kart_bilde where media_objekt_id = %1")
                                .arg(mediaObject));
        // PostgreSQL sends the bytes as text, "\x" followed by two hex digits for each byte.
        // Skipping two characters leaves the plain hex digits that fromHex decodes.
        const QImage image = QImage::fromData(QByteArray::fromHex(data.text(0, 0).mid(2).toLatin1()));
        second->rollback();
        return image;
    }
};

TEST_F(NamnKartViewer, MapTwoShowsItsFieldsAndStandardPictureWhichSavesAndPrintsAndMapThreeLeavesTheView) {
    show(QStringLiteral("2"));
    const struct {
        const char* field;
        const char* value;
    } fields[] = {{"KART_ID", "2"},         {"KART_NAMN", "Kvam utskifting 1880"}, {"HERAD", "Kvam"},
                  {"FYLKE", "Hordaland"},   {"KART_TYPE", "Utskiftingskart"},     {"KART_ARKIV", "Kartarkivet i Bergen"}};
    for (const auto& f : fields)
        EXPECT_EQ(field(f.field), QString::fromUtf8(f.value)) << f.field;
    platform::DataSet* images = viewer->ImageDataSet();
    // The checks below step through both records, so a wrong count ends the test here.
    ASSERT_EQ(images->recordCount(), 2);
    EXPECT_EQ(images->fieldByName(QStringLiteral("FORMAT"))->asString(), QStringLiteral("TIFF"));
    const QString standard = images->fieldByName(QStringLiteral("MEDIA_OBJEKT_ID"))->asString();
    // The first record must be the one marked as standard in the database, since that is the
    // picture the viewer opens with.
    EXPECT_EQ(standard, committed(QStringLiteral("select media_objekt_id from zyl_namn_kart.v_kart_bilde "
                                                 "where kart_id = 2 and standard = 1")));
    images->next();
    EXPECT_EQ(images->fieldByName(QStringLiteral("FORMAT"))->asString(), QStringLiteral("TIFF"));
    // Goes back to the standard picture after the look at the second record, so the view is
    // compared with the right one.
    images->first();
    ZylImageView* view = viewer->ImageView();
    ASSERT_TRUE(view->HasImage());
    const QImage picture = stored(standard);
    // Two null images are equal, so without this check a picture that could not be read would pass
    // the comparison below.
    ASSERT_FALSE(picture.isNull());
    // Both are brought to one pixel format, as QImage's == takes pictures of different formats to
    // be unequal.
    EXPECT_EQ(view->Image().convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(view->FitMode(), int(ZylImageView::FitWindow));

    QStringList popup;
    for (QAction* action : viewer->ImagePopup()->actions())
        popup << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(popup, (QStringList{"Tilpass", "-", "Lagre til fil...", "Skriv ut..."}));

    // The decoded picture is written, in the chosen format, JPEG offered first.
    QTemporaryDir dir;
    QStringList offered;
    QString title;
    // Prepared before the action is triggered, because the modal file dialog keeps trigger() from
    // returning. The texts are copied out here, while the dialog still exists.
    testsupport::inNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        offered = dialog->nameFilters();
        title = dialog->windowTitle();
        dialog->selectNameFilter(QStringLiteral("PNG (*.png)"));
        // The name is given without an ending, and the file is then looked for as kart.png, so the
        // ending must come from the chosen filter.
        testsupport::chooseFile(dialog, dir.filePath(QStringLiteral("kart")));
    });
    viewer->SaveImageAction()->trigger();
    EXPECT_EQ(title, QStringLiteral("Lagre til fil"));
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
    const QImage written(dir.filePath(QStringLiteral("kart.png")));
    // PNG loses nothing, so the pixels can be compared exactly; a JPEG would differ slightly from
    // the picture.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));

    QString jobName;
    testsupport::inNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_TRUE(preview);
        // The job name is read while the preview is open, and the preview is then rejected so that
        // the test prints nothing.
        jobName = preview->printer()->docName();
        preview->reject();
    });
    viewer->PrintImageAction()->trigger();
    EXPECT_EQ(jobName, QApplication::applicationDisplayName());

    // No picture: an empty grid and the view as it was.
    show(QStringLiteral("3"));
    EXPECT_EQ(field("KART_NAMN"), QStringLiteral("Skisse av Storavatnet"));
    EXPECT_EQ(viewer->ImageDataSet()->recordCount(), 0);
    EXPECT_EQ(view->Image().cacheKey(), viewer->ImageView()->Image().cacheKey());
    // Map 3 has no picture of its own, so the view still holds the one from map 2. Code that reads
    // the view must go by the image data set to know whether the picture belongs to the map.
    EXPECT_EQ(view->Image().convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));

    // "Ny" makes no map.
    testsupport::MessageRecorder messages;
    // The actions are enabled and disabled when the program is idle, and triggering a disabled
    // QAction does nothing, so the test waits until the action can be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->NewAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->RecordActions()->NewAction->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Metoden er ikke implementert")});
}

TEST_F(NamnKartViewer, DeletingAMapWaitsForLagreAndAngreBringsItBack) {
    show(QStringLiteral("2"));
    testsupport::MessageRecorder messages;
    // The answer is the button's full text, including the & that marks its shortcut key.
    messages.answerNext(QStringLiteral("&Slett"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->DeleteAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->RecordActions()->DeleteAction->trigger();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Slett objekt"));
    EXPECT_TRUE(viewer->MapDataSet()->isEmpty());
    // The viewer's data set is already empty, but the other session still counts one map: the
    // delete is not committed. That also lets the test use a demo map without losing it.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kart.v_kart where kart_id = 2")), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->UndoAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->RecordActions()->UndoAction->trigger();
    ASSERT_EQ(viewer->MapDataSet()->recordCount(), 1);
    EXPECT_EQ(field("KART_NAMN"), QStringLiteral("Kvam utskifting 1880"));
    // The pictures must return together with the map; a map alone would mean that only the upper
    // data set was read again.
    EXPECT_EQ(viewer->ImageDataSet()->recordCount(), 2);
}

TEST_F(NamnKartViewer, ASavedCommentIsCommittedAndAMapWithoutTypeStaysInEdit) {
    // The comment gets committed, so the test uses a map of its own and leaves the demo maps as
    // they are.
    const QString map = madeMap(QStringLiteral("Prøvekart"));
    show(map);
    platform::DataSet* maps = viewer->MapDataSet();
    // The data set must be in edit before a field takes a value. That change is also what lets
    // "Lagre" become enabled.
    maps->edit();
    maps->fieldByName(QStringLiteral("KOMMENTAR"))->setValue(QStringLiteral("Teikna med blyant"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->SaveAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->RecordActions()->SaveAction->trigger();
    // Read through the second session, which sees the comment only if the save has committed it.
    EXPECT_EQ(committed(QStringLiteral("select kommentar from zyl_namn_kart.v_kart where kart_id = %1").arg(map)),
              QStringLiteral("Teikna med blyant"));

    maps->edit();
    maps->fieldByName(QStringLiteral("KART_TYPE"))->clear();
    EXPECT_ANY_THROW(maps->post());
    // A refused post leaves the record in edit, so the user can put the type right and try again.
    // The cancel then drops the change, so the viewer does not end the test with an open edit.
    EXPECT_EQ(maps->state(), platform::dsEdit);
    maps->cancel();
}

// A list read before another session deleted its map still offers the id: the viewer
// says once that the object is gone and shows nothing, then shows the next map as usual.
TEST_F(NamnKartViewer, AMapDeletedByAnotherSessionIsReportedOnceAndLeavesTheViewerEmpty) {
    const QString map = madeMap(QStringLiteral("Borte snart"));
    // Showing another map first gives the viewer fields and pictures that must be gone when the
    // deleted map is asked for.
    show(QStringLiteral("2"));
    second->execute(QStringLiteral("delete from zyl_namn_kart.v_kart where kart_id = %1").arg(map));
    second->commit();

    testsupport::MessageRecorder messages;
    show(map);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Objektet finst ikkje lenger.")});
    EXPECT_TRUE(viewer->CurrentObjectID().isEmpty());
    // The data set is closed, not just empty as after a delete in the viewer itself, so its fields
    // cannot be read in this state.
    EXPECT_FALSE(viewer->MapDataSet()->isActive());

    show(QStringLiteral("3"));
    // Still one message in all: the missing map is not reported again when the viewer moves on.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(field("KART_NAMN"), QStringLiteral("Skisse av Storavatnet"));
}

TEST_F(NamnKartViewer, TheScannerButtonOpensTheScanningWindowOnASessionOfItsOwn) {
    show(QStringLiteral("1"));
    QPointer<TFormZylNamnKartLastFraSkanner> scanning = qobject_cast<TFormZylNamnKartLastFraSkanner*>(viewer->OpenScanner());
    ASSERT_TRUE(scanning);
    EXPECT_EQ(scanning->windowTitle(), QStringLiteral("Skanne kart"));
    // The server process id differs from connection to connection, so two unequal ids prove that
    // the window does not share the viewer's session and its transactions.
    const auto pid = [](const zyl::Ref<IZylDBServices>& services) {
        return services->OpenDataSet(QStringLiteral("select pg_backend_pid()"))->field(0)->asString();
    };
    // Checked first because the lines below call through these services.
    ASSERT_TRUE(scanning->Services());
    EXPECT_NE(pid(scanning->Services()), pid(viewer->GetDBServices()));
    EXPECT_EQ(scanning->MapType()->count(), 4);
    EXPECT_EQ(scanning->Archive()->count(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanning->DevicesListed(); }, testsupport::kPatienceMs));
    // Nothing has been scanned, so the window counts as saved and closes without a question. It is
    // destroyed from the event loop, hence the wait.
    scanning->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanning.isNull(); }, testsupport::kPatienceMs));
}

} // namespace
