// The "Egenskaper" dialogs of a list directory and a list row: a column of labelled
// fields built in code, pick lists of owners, groups, modes and directory types read
// from the catalogue, and OK storing what changed.
#include "shell/Units/ZYL_ExplorerDBObjects.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZYL_ListQuery.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 350;
constexpr int kLabelLeft = 10;
constexpr int kLabelWidth = 70;
constexpr int kFieldLeft = 80;
constexpr int kPropertiesMargin = 10;
constexpr int kGap = 5;

// The dialog frame: rows of a label and a field, then "Ok" and "Avbryt" under them.
class PropertiesDialog : public QDialog {
public:
    explicit PropertiesDialog(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("ZylPropertiesDialog"));
        setWindowTitle(QStringLiteral("Egenskaper"));
        resize(kWidth, kHeight);
    }

    // Each field is named after its label, so it can be found again.
    template <class Field>
    Field* addRow(const QString& caption, Field* field) {
        auto* label = new QLabel(caption, this);
        field->setParent(this);
        field->setObjectName(caption);
        label->setGeometry(kLabelLeft, top_ + 3, kLabelWidth, label->sizeHint().height());
        field->setGeometry(kFieldLeft, top_, kWidth - kFieldLeft - kPropertiesMargin, field->sizeHint().height());
        top_ += field->sizeHint().height() + kGap;
        return field;
    }

    QLineEdit* addEdit(const QString& caption, const QString& text, bool enabled) {
        auto* edit = addRow(caption, new QLineEdit(text));
        edit->setEnabled(enabled);
        return edit;
    }

    // A read-only edit in the button colour: information, not input.
    void addInfo(const QString& caption, const QString& text) {
        auto* edit = addRow(caption, new QLineEdit(text));
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
    }

    // Entries from a query (text column, value column) after the given ones; the entry
    // whose value equals current is selected, none when no value does.
    QComboBox* addPickList(const QString& caption, platform::Session* session, const QString& sql,
                           const QList<QPair<QString, QVariant>>& leading, const QVariant& current, bool enabled) {
        auto* box = addRow(caption, new QComboBox);
        for (const auto& [text, value] : leading)
            box->addItem(text, value);
        if (!sql.isEmpty()) {
            platform::Query q;
            q.setSession(session);
            q.setSql(sql);
            q.execute();
            for (; !q.eof(); q.next())
                box->addItem(q.field(1).toString(), q.field(0));
        }
        box->setCurrentIndex(-1);
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toString() == current.toString()) {
                box->setCurrentIndex(i);
                break;
            }
        box->setEnabled(enabled);
        return box;
    }

    void addButtons() {
        const int buttonTop = top_;
        auto* ok = new QPushButton(QStringLiteral("Ok"), this);
        auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
        ok->setDefault(true);
        const int center = kWidth / 2;
        ok->move(center - ok->sizeHint().width() - kPropertiesMargin, buttonTop);
        cancel->move(center + kPropertiesMargin, buttonTop);
        ok->resize(ok->sizeHint());
        cancel->resize(cancel->sizeHint());
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setFixedSize(kWidth, std::max(kHeight, buttonTop + ok->sizeHint().height() + kGap));
    }

    // Centred on the main window when there is one.
    int run() {
        if (QWidget* main = ZylMainForm())
            move(main->geometry().center() - rect().center());
        return exec();
    }

private:
    int top_ = kPropertiesMargin;
};

const QString kOwners = QStringLiteral("select usr, namn from lister__brukarar order by namn");
const QString kGroups = QStringLiteral(
    "select t1.gruppe_id, gruppe from lister__grupper t1, lister__brukar_gruppe t2 "
    "where t1.gruppe_id = t2.gruppe_id and usr = user order by gruppe");
const QString kModes = QStringLiteral("select modus_id, modus from lister__modus order by modus_id");
const QString kDirectoryTypes =
    QStringLiteral("select katalogtype, katalogtype from lister__katalogtyper order by katalogtype");

QString tableNameOf(TZYL_MetaController* controller, int tableId) {
    const zyl::Ref<IZYLMetaData> metaData = controller ? controller->MetaData() : zyl::Ref<IZYLMetaData>();
    TZylMetaData_Table* table = metaData && tableId != 0 ? metaData->FindTableByID(tableId) : nullptr;
    return table ? table->DisplayName() : QStringLiteral("Ukjent tabelltype");
}

bool isOwner(platform::Session* session, const QString& owner) {
    return session && session->logonUsername().toUpper() == owner.toUpper();
}

// The pick lists of ownership shared by both dialogs. A list without a selection (a group
// the user is not in is not offered) leaves its value as it is.
struct Ownership {
    QComboBox* owner;
    QComboBox* group;
    QComboBox* mode;

    Ownership(PropertiesDialog& dialog, platform::Session* session, const QString& currentOwner, int currentGroup,
              int currentMode) {
        const bool owns = isOwner(session, currentOwner);
        owner = dialog.addPickList(QStringLiteral("Eier"), session, kOwners, {}, currentOwner, owns);
        group = dialog.addPickList(QStringLiteral("Gruppe"), session, kGroups, {}, currentGroup, owns);
        mode = dialog.addPickList(QStringLiteral("Modus"), session, kModes, {}, currentMode, owns);
    }

    static QVariant chosen(QComboBox* box, const QVariant& stored) {
        return box->currentIndex() < 0 ? stored : box->currentData();
    }
};

} // namespace

void TZylDBSelectionDirectoryObject::ShowProperties() {
    platform::Session* session = GetSession();
    PropertiesDialog dialog(ZylMainForm());
    QLineEdit* name = dialog.addEdit(QStringLiteral("Navn"), DirectoryName, IsWritable());
    const Ownership ownership(dialog, session, Owner, GroupId, Mode);
    QComboBox* type = dialog.addPickList(QStringLiteral("Type"), session, kDirectoryTypes,
                                         {{QString(), QString()}}, DirectoryType, isOwner(session, Owner));
    dialog.addButtons();
    if (dialog.run() != QDialog::Accepted)
        return;
    try {
        // Each setter commits its own change.
        StoreName(name->text());
        SetOwner(Ownership::chosen(ownership.owner, Owner).toString());
        SetGroupId(Ownership::chosen(ownership.group, GroupId).toInt());
        SetMode(Ownership::chosen(ownership.mode, Mode).toInt());
        SetDirectoryType(Ownership::chosen(type, DirectoryType).toString());
        session->commit();
    } catch (...) {
        session->rollback();
        throw;
    }
}

void TZylDBSelectionObject::ShowProperties() {
    platform::Session* session = GetSession();
    PropertiesDialog dialog(ZylMainForm());
    QLineEdit* name = dialog.addEdit(QStringLiteral("Navn"), ListName, IsWritable());
    if (!ShortcutType.isEmpty()) {
        QString target;
        if (ShortcutType == u"KATALOG" || ShortcutType == u"LISTE") {
            auto* root = FindAncestorOfClass<TZylDBSelectionRootDirectoryObject>();
            ZYL_ASSERT_MSG(root != nullptr, QStringLiteral("Kan ikke finne rotkatalog"));
            TZylDirectoryContentObject* found = ShortcutType == u"KATALOG"
                                                    ? static_cast<TZylDirectoryContentObject*>(
                                                          root->FindDirectory(ShortcutToDirectoryId))
                                                    : root->FindList(ShortcutToListId);
            // A target gone or out of reach shows nothing rather than some other path.
            if (found)
                target = found->GetPath();
        } else {
            QString table = QStringLiteral("Ukjent snarvegtype");
            if (ShortcutType == u"SOKJESKJEMA")
                table = tableNameOf(GetMetaController(), TableId);
            target = QStringLiteral("Søkeskjema for %1").arg(table);
        }
        dialog.addInfo(QStringLiteral("Snarveg til"), target);
    } else {
        QString tableText = QStringLiteral("Flere objekttyper");
        if (TableId > 0)
            tableText = tableNameOf(GetMetaController(), TableId);
        dialog.addInfo(QStringLiteral("Objekttype"), tableText);
        // The entries keep their order; SQL text is the user-defined list and a stored
        // search the search list.
        const int entryOfKind[] = {0, 2, 1};
        QComboBox* kind = dialog.addPickList(QStringLiteral("Listetype"), session, QString(),
                                             {{QStringLiteral("Plukkliste"), 0},
                                              {QStringLiteral("Søkeliste"), 1},
                                              {QStringLiteral("Brukerdefinert liste"), 2}},
                                             QVariant(), IsWritable());
        kind->setCurrentIndex(entryOfKind[ZylListQueryKind(QueryText)]);
    }
    const Ownership ownership(dialog, session, Owner, GroupId, Mode);
    dialog.addButtons();
    if (dialog.run() != QDialog::Accepted)
        return;
    const QString oldName = ListName;
    const QString oldOwner = Owner;
    const int oldGroup = GroupId;
    const int oldMode = Mode;
    try {
        StoreName(name->text());
        SetOwner(Ownership::chosen(ownership.owner, Owner).toString());
        SetGroupId(Ownership::chosen(ownership.group, GroupId).toInt());
        SetMode(Ownership::chosen(ownership.mode, Mode).toInt());
        session->commit();
    } catch (...) {
        session->rollback();
        // The rollback undid every change: the row shows what is stored again.
        Loading = true;
        StoreName(oldName);
        SetOwner(oldOwner);
        SetGroupId(oldGroup);
        SetMode(oldMode);
        Loading = false;
        throw;
    }
}
