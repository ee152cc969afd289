// The "Egenskaper" dialogs of list directories and list rows against the demo catalogue:
// the rows and their texts, which fields the user may change, OK committing (seen from
// a second session) and a failing OK leaving the row as stored.
#include "CatalogueTestSupport.h"

#include "platform/DatabaseError.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "tests/support/DemoIds.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using namespace demoids;


// What a dialog showed: its rows by label in order, each field's text and enabled state.
struct Shown {
    QString caption;
    QSize size;
    // Every label's text from top to bottom, including labels that have no field of their own.
    QStringList rows;
    // Keyed by label text, as is enabled. Looking up a missing label gives an empty text, so a
    // test that expects an empty one proves less than one that expects words.
    QMap<QString, QString> texts;
    QMap<QString, bool> enabled;
    QStringList buttons;
};

// Once the properties dialog shows, records it, lets change edit it, then clicks the
// button; fails the test when none shows in time.
class DialogAnswer {
public:
    // Has to exist before ShowProperties is called: that call returns when the dialog closes, and
    // the timer ticks in the event loop that runs meanwhile.
    DialogAnswer(QString button, std::function<void(QDialog*)> change = {})
        : button_(std::move(button)), change_(std::move(change)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        deadline_.start();
    }

    Shown shown;
    bool answered = false;

private:
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No modal window yet, or a different one: keep polling until the patience runs out, then
        // fail and stop. The time is checked on ticks, so this needs a running event loop.
        if (!dialog || dialog->objectName() != u"ZylPropertiesDialog") {
            if (deadline_.elapsed() > testsupport::kPatienceMs) {
                timer_.stop();
                ADD_FAILURE() << "no properties dialog showed";
            }
            return;
        }
        // Stopped before the dialog is touched, so that events handled during the change or the
        // click can't answer it a second time.
        timer_.stop();
        // Recorded before the change, so shown holds what the dialog opened with and not what the
        // test typed.
        record(dialog);
        if (change_)
            change_(dialog);
        answered = true;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button_) {
                // The click may close the dialog, so the loop is left at once and the other
                // buttons are not touched.
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << button_.toStdString();
        // Without the wanted button nothing would close the dialog and ShowProperties would not
        // return; rejecting it lets the test go on to report the failure.
        dialog->reject();
    }

    void record(QDialog* dialog) {
        shown.caption = dialog->windowTitle();
        shown.size = dialog->size();
        QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        // findChildren follows the order of the object tree, which need not be the order on
        // screen; sorting by y gives the rows as the user reads them.
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        for (QLabel* label : labels) {
            shown.rows << label->text();
            // A field is found by its object name, which equals the text of its label. Labels
            // without such a widget are listed in rows and get no text or state.
            QWidget* field = dialog->findChild<QWidget*>(label->text());
            if (!field)
                continue;
            shown.enabled[label->text()] = field->isEnabled();
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                shown.texts[label->text()] = edit->text();
            else if (auto* box = qobject_cast<QComboBox*>(field))
                shown.texts[label->text()] = box->currentText();
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            shown.buttons << b->text();
    }

    QString button_;
    std::function<void(QDialog*)> change_;
    QTimer timer_;
    QElapsedTimer deadline_;
};

void setText(QDialog* dialog, const QString& field, const QString& text) {
    // The field must be a QLineEdit with this object name, as findChild answers null otherwise.
    dialog->findChild<QLineEdit*>(field)->setText(text);
}

void choose(QDialog* dialog, const QString& field, const QString& entry) {
    auto* box = dialog->findChild<QComboBox*>(field);
    // The entry must match a text in the box: for an unknown one findText answers -1, which leaves
    // the box with nothing selected.
    box->setCurrentIndex(box->findText(entry));
}

// Finds a direct child by id, null when there is none. List rows and directories have ids of their
// own kinds, so T decides which is compared: GetListId for TZylDBSelectionObject, GetDirectoryId
// for other types. Children of another class are skipped by the cast.
template <class T>
T* childWithId(TZylDirectoryObject* directory, int id) {
    // Both lists are loaded first, and both are searched, because the caller gives an id without
    // saying which list the child is in.
    directory->EnsureSubDirectoriesLoaded();
    directory->EnsureContentsLoaded();
    for (const auto* list : {&directory->SubDirectoryList(), &directory->ContentList()})
        for (TZylDirectoryContentObject* obj : list->Items()) {
            if constexpr (std::is_same_v<T, TZylDBSelectionObject>) {
                if (auto* row = dynamic_cast<T*>(obj); row && row->GetListId() == id)
                    return row;
            } else if (auto* sub = dynamic_cast<T*>(obj); sub && sub->GetDirectoryId() == id) {
                return sub;
            }
        }
    return nullptr;
}

class ExplorerProperties : public ::testing::Test {
protected:
    listtest::CatalogueOfUser demo{QStringLiteral("demo")};
    // Reads through its own session and so sees committed data alone; a value that demo has
    // changed but not committed would not show here.
    listtest::Observer observer;
};

// Opens the dialog for three directories with falling rights: an own one, one that the group may
// write and one that others may only read. It always cancels, so the cases leave the stored
// directories alone.
TEST_F(ExplorerProperties, DirectoryDialogFieldsFollowOwnershipAndWriteRights) {
    TZylDBSelectionDirectoryObject* own = demo.makeDirectory(kWorkDirectory);
    ASSERT_NE(own, nullptr);
    const struct {
        const char* what;
        TZylDBSelectionDirectoryObject* directory;
        // The name follows the right to write; owner, group, mode and type follow ownership.
        // Directory 3 shows the difference: its name can be edited, the other four fields can not.
        bool nameEnabled, ownerEnabled;
        QString owner, group, mode, type;
    } cases[] = {
        {"own", own, true, true, "Demobrukar", "Redaksjonen", "Gruppa les", ""},
        {"another's, group writes", demo.lists->FindDirectory(3), true, false, "Databaseeigar", "Redaksjonen",
         "Gruppa skriv", ""},
        {"another's, all read", demo.lists->FindDirectory(4), false, false, "Databaseeigar", "Redaksjonen",
         "Alle les", "STANDARDNAVIGATOR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.directory, nullptr);
        DialogAnswer answer(QStringLiteral("Avbryt"));
        c.directory->ShowProperties();
        // Checked before the contents, because an unanswered dialog leaves shown empty and each
        // comparison below would fail for that one reason.
        ASSERT_TRUE(answer.answered);
        EXPECT_EQ(answer.shown.caption, "Egenskaper");
        EXPECT_EQ(answer.shown.size, QSize(400, 350));
        EXPECT_EQ(answer.shown.rows, (QStringList{"Navn", "Eier", "Gruppe", "Modus", "Type"}));
        EXPECT_EQ(answer.shown.buttons, (QStringList{"Ok", "Avbryt"}));
        EXPECT_EQ(answer.shown.texts["Navn"], c.directory->GetDirectoryName());
        EXPECT_EQ(answer.shown.enabled["Navn"], c.nameEnabled);
        for (const char* row : {"Eier", "Gruppe", "Modus", "Type"})
            EXPECT_EQ(answer.shown.enabled[row], c.ownerEnabled) << row;
        EXPECT_EQ(answer.shown.texts["Eier"], c.owner);
        EXPECT_EQ(answer.shown.texts["Gruppe"], c.group);
        EXPECT_EQ(answer.shown.texts["Modus"], c.mode);
        EXPECT_EQ(answer.shown.texts["Type"], c.type);
    }
}

TEST_F(ExplorerProperties, DirectoryDialogOkCommitsAndCancelChangesNothing) {
    TZylDBSelectionDirectoryObject* own = demo.makeDirectory(kWorkDirectory);
    ASSERT_NE(own, nullptr);
    const QString id = QString::number(own->GetDirectoryId());
    // Name, mode and type in one text. The coalesce is needed because a null type would make the
    // whole joined text null.
    const QString sql = "select namn || '/' || modus || '/' || coalesce(katalogtype, '') from lister__katalog "
                        "where katalog_id = " + id;
    const QString before = observer.seen(sql).value(0);
    {
        // The name is edited and then cancelled, so the test tells a dropped edit from no edit.
        // The block ends this answer before the next one starts; two at a time would poll for the
        // same dialog.
        DialogAnswer answer(QStringLiteral("Avbryt"), [](QDialog* d) { setText(d, "Navn", "Avbrote"); });
        own->ShowProperties();
    }
    EXPECT_EQ(observer.seen(sql).value(0), before);
    {
        DialogAnswer answer(QStringLiteral("Ok"), [](QDialog* d) {
            setText(d, "Navn", "Omdøypt");
            choose(d, "Modus", "Privat");
            choose(d, "Type", "STANDARDNAVIGATOR");
        });
        own->ShowProperties();
    }
    // "Privat" is stored as mode 1. The type is stored as the text that was chosen.
    EXPECT_EQ(observer.seen(sql).value(0), "Omdøypt/1/STANDARDNAVIGATOR");
    // The object in memory has to follow the stored row without being loaded again.
    EXPECT_EQ(own->GetName(), "Omdøypt");
}

// Goes through lists and shortcuts and compares the rows of their dialogs. A shortcut shows its
// target in the second row, where a list shows its object type, and has no row for the kind of
// list.
TEST_F(ExplorerProperties, ListDialogRowsFollowTheKindOfRow) {
    TZylDBSelectionDirectoryObject* work = demo.lists->FindDirectory(kWorkDirectory);
    TZylDBSelectionDirectoryObject* navigator = demo.lists->FindDirectory(11);
    TZylDBSelectionDirectoryObject* standard = demo.lists->FindDirectory(4);
    TZylDBSelectionDirectoryObject* shared = demo.lists->FindDirectory(3);
    ASSERT_TRUE(work && navigator && standard && shared);
    // Taken from the metadata, so the expected text follows the display name of table 101 instead
    // of repeating it.
    const QString article = demo.controllers->controller->MetaData()->FindTableByID(101)->DisplayName();
    const QStringList listRows{"Navn", "Objekttype", "Listetype", "Eier", "Gruppe", "Modus"};
    const QStringList shortcutRows{"Navn", "Snarveg til", "Eier", "Gruppe", "Modus"};
    // Fetched ahead of the table since it is used twice: as the directory shortcut case, and after
    // the loop with a target that doesn't exist.
    TZylDBSelectionObject* lost = childWithId<TZylDBSelectionObject>(navigator, 31);
    ASSERT_NE(lost, nullptr);
    const struct {
        const char* what;
        TZylDBSelectionObject* row;
        QStringList rows;
        QString info;       // "Objekttype" or "Snarveg til"
        QString kind;       // "Listetype"
        // writable is expected of the name field, owner of the owner, group and mode fields.
        bool writable, owner;
    } cases[] = {
        {"pick list", childWithId<TZylDBSelectionObject>(work, 20), listRows, article, "Plukkliste", true, true},
        {"SQL list", childWithId<TZylDBSelectionObject>(work, 21), listRows, article, "Brukerdefinert liste", true,
         true},
        {"stored search", childWithId<TZylDBSelectionObject>(work, 22), listRows, article, "Søkeliste", true, true},
        {"several tables", childWithId<TZylDBSelectionObject>(work, 23), listRows, "Flere objekttyper", "Plukkliste",
         true, true},
        {"another's, read only", childWithId<TZylDBSelectionObject>(shared, 26), listRows, "Flere objekttyper",
         "Plukkliste", false, false},
        {"search form shortcut", childWithId<TZylDBSelectionObject>(standard, 32), shortcutRows,
         "Søkeskjema for " + article, "", false, false},
        {"list shortcut", childWithId<TZylDBSelectionObject>(navigator, 30), shortcutRows,
         childWithId<TZylDBSelectionObject>(work, 27)->GetPath(), "", true, true},
        {"directory shortcut", lost, shortcutRows, work->GetPath(), "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.row, nullptr);
        DialogAnswer answer(QStringLiteral("Avbryt"));
        c.row->ShowProperties();
        ASSERT_TRUE(answer.answered);
        EXPECT_EQ(answer.shown.rows, c.rows);
        // The second row carries the information that differs: "Objekttype" for a list, "Snarveg
        // til" for a shortcut.
        EXPECT_EQ(answer.shown.texts[c.rows.at(1)], c.info);
        // Some expected texts are computed, such as the paths. If one of them came out empty the
        // comparison above could pass without showing anything.
        EXPECT_FALSE(answer.shown.texts[c.rows.at(1)].isEmpty());
        if (c.rows == listRows) {
            EXPECT_EQ(answer.shown.texts["Listetype"], c.kind);
        }
        EXPECT_EQ(answer.shown.enabled["Navn"], c.writable);
        for (const char* row : {"Eier", "Gruppe", "Modus"})
            EXPECT_EQ(answer.shown.enabled[row], c.owner) << row;
    }

    // A shortcut whose target cannot be found shows no path at all.
    lost->Loading = true;
    lost->SetShortcutToDirectoryId(987654);
    lost->Loading = false;
    DialogAnswer answer(QStringLiteral("Avbryt"));
    lost->ShowProperties();
    EXPECT_EQ(answer.shown.texts["Snarveg til"], "");
}

// First an OK that goes through, then one that fails halfway on the same row. The second part
// relies on the first: "Ny namn/demo/2" is both the result of the one and the state that the other
// must leave.
TEST_F(ExplorerProperties, ListDialogOkCommitsAndAFailureLeavesTheRowAsStored) {
    TZylDBSelectionDirectoryObject* own = demo.makeDirectory(kWorkDirectory);
    ASSERT_NE(own, nullptr);
    TZylDBSelectionObject* row = own->CreateList(101, nullptr);
    ASSERT_NE(row, nullptr);
    const QString sql = QStringLiteral("select namn || '/' || usr || '/' || modus from lister__liste where liste_id = %1")
                            .arg(row->GetListId());
    {
        // Not in the group the row has: only the name changes.
        DialogAnswer answer(QStringLiteral("Ok"), [](QDialog* d) { setText(d, "Navn", "Ny namn"); });
        row->Loading = true;
        // Gives the row a group that the dialog can't offer this user, so the group field opens
        // empty. An OK must still go through with that field left as it is.
        row->SetGroupId(2);
        row->Loading = false;
        row->ShowProperties();
        EXPECT_EQ(answer.shown.texts["Gruppe"], "");
    }
    // The new name is committed, while the owner is still demo and the mode still 2.
    EXPECT_EQ(observer.seen(sql).value(0), "Ny namn/demo/2");
    EXPECT_EQ(row->GetName(), "Ny namn");

    // Given away first, the mode can no longer be set: nothing of the dialog stays.
    DialogAnswer answer(QStringLiteral("Ok"), [](QDialog* d) {
        setText(d, "Navn", "Gjeve bort");
        choose(d, "Eier", "Databaseeigar");
        choose(d, "Modus", "Privat");
    });
    // The database error must come out of ShowProperties to the caller and not be swallowed by the
    // dialog.
    EXPECT_THROW(row->ShowProperties(), platform::DatabaseError);
    EXPECT_EQ(observer.seen(sql).value(0), "Ny namn/demo/2");
    // The row object is checked as well as the database: undoing the stored changes alone would
    // leave the new name and owner in memory, out of step with the table.
    EXPECT_EQ(row->GetName(), "Ny namn");
    EXPECT_EQ(row->GetListName(), "Ny namn");
    EXPECT_EQ(row->GetOwner(), "demo");
    EXPECT_EQ(row->GetMode(), 2);
}

} // namespace
