#pragma once
// The character map: one stay-on-top tool window for the whole program showing the
// characters defined in the database as buttons. A click types the character's encoded
// form (entity references such as "&#229;") into the focused editor of the active
// document window. The same table of named entities turns references into characters.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylInterface.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QComboBox;
class QScrollArea;
class TUnicodeSpeedButton;
namespace platform {
class StatusBar;
}

// The text with its references decoded: numeric ones ("&#229;", "&#xE5;") and named
// ones through the entities, whose values are decoded in turn. An unknown name gives the
// bare name; an "&" without ";" before the next blank or "&" stays as it is. A number
// that is not one raises the conversion error.
QString ZylDecodeCharmapEntities(const QString& text, const QMap<QString, QString>& entities);

// Where each button goes: in rows from (left, top), a new row when a button would end
// beyond clientWidth, each row as high as its tallest button.
QList<QPoint> ZylCharmapButtonPositions(const QList<QSize>& sizes, int left, int top, int clientWidth);

struct TZylCharmapItem {
    QString name;
    QString combination; // the encoded form, with entity references
    QString explanation;
    QString demoFont;
    QString group;
    int order = 0;
};

class TZylCharmap : public QWidget {
    Q_OBJECT
public:
    explicit TZylCharmap(QWidget* parent = nullptr);

    // Keeps the services and loads entities, groups and characters anew.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    const QMap<QString, QString>& Entities() const { return entities_; }
    QString DecodeEntities(const QString& text) const;
    const QList<TZylCharmapItem>& Items() const { return items_; }
    QList<TUnicodeSpeedButton*> Buttons() const { return buttons_; }
    QComboBox* GroupBox() const { return groups_; }
    QStringList StatusTexts() const;

    void InsertCharacter(const TZylCharmapItem& item);
    void LayoutButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadEntities();
    void loadGroups();
    void loadItems();
    void rebuildButtons();
    void showCharacterInfo(const TZylCharmapItem* item);

    zyl::Ref<IZylDBServices> services_;
    QMap<QString, QString> entities_;
    QList<TZylCharmapItem> items_;
    QList<TUnicodeSpeedButton*> buttons_;
    QComboBox* groups_;
    QScrollArea* scroll_;
    QWidget* content_;
    platform::StatusBar* status_;
};

// Makes the window on first use, gives it the services (reloading) and shows it.
void ShowCharmap(const zyl::Ref<IZylDBServices>& services);

// The named entities live apart from the window, so a preview needs no main form.
struct TZylCharmapEntity {
    QString name;
    QString value; // the name itself when the stored value is empty
};
// The entities sorted by name; of equal names the first read wins.
QList<TZylCharmapEntity> LoadCharmapEntities(const zyl::Ref<IZylDBServices>& services);
// Replaces, for each entity in name order, every "&" + name + ";" of text by the entity's
// value as it stands. Services, when given, load the entities first; without them the
// entities last loaded are used.
QString ReplaceCharmapEntities(const QString& text, const zyl::Ref<IZylDBServices>& services);
// Types the text into the control, one key event per character.
void SendTextAsChars(QWidget* control, const QString& text);
// The window, when it has been made.
TZylCharmap* ZylCharmapWindow();
