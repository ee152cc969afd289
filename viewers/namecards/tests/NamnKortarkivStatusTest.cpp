// The status operation on many cards as the operation system runs it, on cards the test
// makes and commits as demo; a second session, as zyltest, sees what each run committed
// and removes the cards again.
#include "viewers/namecards/ZYLV_NamnKortarkivStatusOperasjon.h"

#include "platform/Exception.h"
#include "platform/PgResult.h"
#include "schema/ZYL_Operations.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivStatusValg.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {

using platform::BoundValue;

class CardStatusOperation : public metatest::SessionTest {
protected:
    // The login the operation runs as.
    virtual QString user() const { return QStringLiteral("demo"); }
    void SetUp() override {
        logOn(user());
        build(-1);
        cards = table(1700);
        check = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        check->commit();
    }
    void TearDown() override {
        if (check) {
            check->rollback();
            for (const QString& id : made)
                check->execute(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = $1::bigint"),
                               {BoundValue(id)});
            check->commit();
        }
        SessionTest::TearDown();
    }

    // A committed card of the test's own, registered and then taken through the steps by
    // one of the responsible; its id.
    QString make(const QStringList& steps = {}) {
        const auto demo = testsupport::connectedSession(QStringLiteral("demo"));
        const QString id = demo->execute(QStringLiteral(
            "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Registrert')")).text(0, 0);
        demo->commit();
        made << id;
        advance(id, steps);
        return id;
    }
    // Takes a card through the steps as one of the responsible, and commits.
    void advance(const QString& id, const QStringList& steps) {
        const auto demo = testsupport::connectedSession(QStringLiteral("demo"));
        for (const QString& step : steps)
            demo->execute(QStringLiteral("select stadnamn_rediger.sett_status($1::bigint, $2, '')"),
                          {BoundValue(id), BoundValue(step)});
        demo->commit();
    }
    void run(const QStringList& ids) {
        const zyl::Ref<TZylSimpleTableObjectIterator> objects(new TZylSimpleTableObjectIterator);
        for (const QString& id : ids)
            objects->Add(cards, id);
        TZYLNamnKortarkivSetStatusOperations handler;
        handler.Execute(zyl::Ref<IZylOperationArguments>(new TZylOperationArguments(
            ZylModeOperationOnRow, zyl::Ref<IZylTableObjectIterator>(), zyl::Ref<IZylTableObjectIterator>(objects.get()))));
    }
    QString statusOf(const QString& id) {
        const platform::PgResult r = check->execute(
            QStringLiteral("select status from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = $1::bigint"),
            {BoundValue(id)});
        const QString status = r.rowCount() ? r.text(0, 0) : QStringLiteral("<none>");
        check->rollback();
        return status;
    }
    int historyOf(const QString& id) {
        const int rows = check->execute(
            QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_status_historie where stadnamn_id = $1::bigint"),
            {BoundValue(id)}).text(0, 0).toInt();
        check->rollback();
        return rows;
    }
    // Answers "Sett status": records its items and columns, checks the status given (none
    // for an empty one) and presses the button.
    void answerStatus(const QString& status, const QString& button = QStringLiteral("OK")) {
        testsupport::inNextModal([this, status, button](QWidget* modal) {
            auto* form = qobject_cast<TZYLV_NamnStatusForm*>(modal);
            ASSERT_TRUE(form);
            offered = form->Items();
            columns = form->findChild<QGridLayout*>()->columnCount();
            for (QRadioButton* radio : form->findChildren<QRadioButton*>())
                if (radio->text() == status)
                    radio->setChecked(true);
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        });
    }

    TZylMetaData_Table* cards = nullptr;
    std::unique_ptr<platform::Session> check;
    QStringList made;
    QStringList offered;
    int columns = 0;
};

TEST_F(CardStatusOperation, ARefusalLetsTheUserGoOnOrStopKeepingWhatWasDone) {
    struct Case {
        const char* name;
        const char* answer; // to the one refusal, of KARI's card 5
        const char* third;  // the third card's status afterwards
        bool aborted;
    };
    for (const Case& c : {Case{"go on", "Forsøk neste", "Til kontroll", false}, Case{"stop", "Avbryt", "Registrert", true}}) {
        SCOPED_TRACE(c.name);
        const QString first = make();
        const QString third = make();
        testsupport::MessageRecorder boxes;
        boxes.answerNext(QString::fromUtf8(c.answer));
        answerStatus(QStringLiteral("Til kontroll"));
        if (c.aborted)
            EXPECT_THROW(run({first, QStringLiteral("5"), third}), platform::EAbort);
        else
            run({first, QStringLiteral("5"), third});
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_EQ(boxes.messages()[0].caption, "Ulovleg status");
        EXPECT_TRUE(boxes.messages()[0].text.contains(QStringLiteral("Kort 5 er reservert av KARI")))
            << boxes.messages()[0].text.toStdString();
        // The card done before the refusal stays done, also when the user stops.
        EXPECT_EQ(statusOf(first), "Til kontroll");
        EXPECT_EQ(statusOf(third), QString::fromUtf8(c.third));
        EXPECT_EQ(statusOf(QStringLiteral("5")), "Reservert");
    }
    EXPECT_EQ(offered, (QStringList{"Skanna", "Reservert", "Registrert", "Til kontroll", "Kontrollert", "Uleseleg", "Godkjend"}));
    EXPECT_EQ(columns, 2);
}

TEST_F(CardStatusOperation, ACardListedTwiceChangesOnceACancelChangesNothingAndNoChoiceIsRefused) {
    const QString id = make();
    testsupport::MessageRecorder boxes;
    answerStatus(QStringLiteral("Til kontroll"), QStringLiteral("Avbryt"));
    run({id});
    EXPECT_EQ(historyOf(id), 1);

    boxes.answerNext(QStringLiteral("Forsøk neste"));
    answerStatus(QString());
    run({id});
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_TRUE(boxes.messages()[0].text.contains(QStringLiteral("Ukjend status: «»"))) << boxes.messages()[0].text.toStdString();
    EXPECT_EQ(historyOf(id), 1);

    answerStatus(QStringLiteral("Til kontroll"));
    run({id, QStringLiteral(" ") + id, id});
    EXPECT_EQ(historyOf(id), 2);
    EXPECT_EQ(statusOf(id), "Til kontroll");
    EXPECT_EQ(boxes.messages().size(), 1);
}

// The responsible controls and approves a list in steps; a card that would skip one is
// refused and the rest go on.
TEST_F(CardStatusOperation, TheResponsibleControlsApprovesAndReopensStepByStep) {
    const QString inControl = make({QStringLiteral("Til kontroll")});
    const QString registered = make();
    testsupport::MessageRecorder boxes;
    boxes.answerNext(QStringLiteral("Forsøk neste"));
    answerStatus(QStringLiteral("Kontrollert"));
    run({inControl, registered});
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_TRUE(boxes.messages()[0].text.contains(QStringLiteral("Ulovleg statusovergang frå Registrert til Kontrollert")))
        << boxes.messages()[0].text.toStdString();
    EXPECT_EQ(statusOf(inControl), "Kontrollert");
    for (const char* status : {"Godkjend", "Kontrollert"}) {
        answerStatus(QString::fromUtf8(status));
        run({inControl});
        EXPECT_EQ(statusOf(inControl), QString::fromUtf8(status));
    }
    EXPECT_EQ(statusOf(registered), "Registrert");
    EXPECT_EQ(boxes.messages().size(), 1);
}

class CardStatusOperationAsRegistrant : public CardStatusOperation {
protected:
    QString user() const override { return QStringLiteral("zyltest"); }
};

// A registrant sends cards to control; controlling, approving and reopening are refused
// card by card, each with the server's reason.
TEST_F(CardStatusOperationAsRegistrant, ControlsApprovesAndReopensNothing) {
    const QString registered = make();
    const QString inControl = make({QStringLiteral("Til kontroll")});
    const QString controlled = make({QStringLiteral("Til kontroll"), QStringLiteral("Kontrollert")});
    const QString approved = make({QStringLiteral("Til kontroll"), QStringLiteral("Kontrollert"), QStringLiteral("Godkjend")});
    const struct {
        const char* status;
        QString card;
        const char* refusal;
    } cases[] = {
        {"Kontrollert", inControl, "Berre dei ansvarlege for namnekorta kan setje status «Kontrollert»"},
        {"Godkjend", controlled, "Berre dei ansvarlege for namnekorta kan setje status «Godkjend»"},
        {"Kontrollert", approved, "kan berre opnast att av dei ansvarlege for namnekorta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        testsupport::MessageRecorder boxes;
        boxes.answerNext(QStringLiteral("Forsøk neste"));
        answerStatus(QString::fromUtf8(c.status));
        run({c.card});
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_EQ(boxes.messages()[0].caption, "Ulovleg status");
        EXPECT_TRUE(boxes.messages()[0].text.contains(QString::fromUtf8(c.refusal))) << boxes.messages()[0].text.toStdString();
    }
    EXPECT_EQ(statusOf(inControl), "Til kontroll");
    EXPECT_EQ(statusOf(controlled), "Kontrollert");
    EXPECT_EQ(statusOf(approved), "Godkjend");
    answerStatus(QStringLiteral("Til kontroll"));
    run({registered});
    EXPECT_EQ(statusOf(registered), "Til kontroll");
    // An approved card is no one's to delete: reopened for the cleaning up.
    advance(approved, {QStringLiteral("Kontrollert")});
}

} // namespace
