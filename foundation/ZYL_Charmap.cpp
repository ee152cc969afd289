/*
 * Shows the characters defined in the database as buttons of one tool window and types a clicked
 * one into the active MDI document. SetDBServices fills the window in steps, each of which uses
 * the result of the one before. Buttons know their character only by its index in items_, so a new
 * item list must be followed by rebuildButtons. The entity functions need no window: they share
 * the list of the latest load, which also serves callers without services.
 */
#include "foundation/ZYL_Charmap.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/UnicodeSpeedButton.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/StatusBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Only the caption of the first entry: loadItems recognises that entry by its position, not by
// this text.
const QString kAll = QStringLiteral("Alle");

QList<TZylCharmapEntity>& lastLoadedEntities() {
    static QList<TZylCharmapEntity> entities;
    return entities;
}

// The guarded pointer turns null when the window is destroyed, so ensureCharmap then makes a new
// one instead of returning a dead pointer.
QPointer<TZylCharmap>& charmapWindow() {
    static QPointer<TZylCharmap> window;
    return window;
}

TZylCharmap* ensureCharmap() {
    QPointer<TZylCharmap>& window = charmapWindow();
    if (!window) {
        ZYL_ASSERT_MSG(ZylMainMdiArea(), "The charmap only works for MDI-applications");
        window = new TZylCharmap;
        // One window for the program, gone with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return window;
}

// The range is tested before the cast, up to the last Unicode code point. A code above 0xFFFF
// gives a string of two QChars: 0x1F600 has size 2. The reference serves the error message only.
QString codeToText(long long code, const QString& reference) {
    if (code < 0 || code > 0x10FFFF)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(reference));
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

// Walks the text once, copying what is no reference and decoding each named value by calling
// itself. The set holds the names whose values are being decoded on the way down to this call.
QString decode(const QString& text, const QMap<QString, QString>& entities, QSet<QString>& open) {
    QString result;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            result += c;
            ++i;
            continue;
        }
        // A blank or another "&" ends the search as well, so a lone "&" does not swallow the text
        // up to some later ";".
        int end = i + 1;
        while (end < text.size() && text.at(end) != QLatin1Char(';') && text.at(end) != QLatin1Char(' ')
               && text.at(end) != QLatin1Char('&'))
            ++end;
        // Only the "&" is copied and the scan goes on right behind it, so a reference that starts
        // later is still found: "a&b&c;" keeps "a&b" and decodes c.
        if (end >= text.size() || text.at(end) != QLatin1Char(';')) {
            result += c;
            ++i;
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        if (name.startsWith(QLatin1Char('#'))) {
            // The length is tested first because "&#;" has nothing after the "#". "#xE5" is read
            // from its third character as hexadecimal and "#229" from its second as decimal; both
            // give 229.
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const int code = hex ? ZylHexStrToInt(name.mid(2)) : ZylStrToInt(name.mid(1));
            result += codeToText(code, name);
        } else if (!entities.contains(name)) {
            result += name;
        } else if (open.contains(name)) {
            // A value that refers to itself would never end.
            L1DebugWindow().Warning(QStringLiteral("Tegnkart: entiteten %1 viser til seg sjølv").arg(name));
            result += name;
        } else {
            // The name is open only while its own value is decoded. Thus "&a;&a;" decodes a twice,
            // while a value that leads back to a, even by way of b, stops there with the bare
            // name.
            open.insert(name);
            result += decode(entities.value(name), entities, open);
            open.remove(name);
        }
        i = end + 1;
    }
    return result;
}

// The editor a character goes to: the focused control of the active document window,
// or the open in-place editor of an item view.
QWidget* insertionTarget() {
    QMdiArea* area = ZylMainMdiArea();
    QMdiSubWindow* child = area ? area->activeSubWindow() : nullptr;
    if (!child || !child->widget())
        return nullptr;
    // This is the control in the document that last had the focus, so it is still found after the
    // click has activated the tool window.
    QWidget* target = child->widget()->focusWidget();
    // The cast of a null target gives null too, so a document without a focused control falls
    // through to the null result. An open cell editor is a direct child of the view's viewport;
    // keys sent to the view itself would miss it.
    if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
        for (QWidget* editor : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (editor->isVisible() && editor->focusPolicy() != Qt::NoFocus)
                return editor;
    }
    return target;
}

} // namespace

QString ZylDecodeCharmapEntities(const QString& text, const QMap<QString, QString>& entities) {
    QSet<QString> open;
    return decode(text, entities, open);
}

// With left and top 0, width 80 and three buttons of 30 by 30, the first two go to x 0 and 30; the
// third would end at 90 and starts a new row at (0, 30). A button ending exactly at clientWidth
// still fits.
QList<QPoint> ZylCharmapButtonPositions(const QList<QSize>& sizes, int left, int top, int clientWidth) {
    QList<QPoint> positions;
    int x = left;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // The first button of a row is never wrapped, so one wider than the window takes its place
        // without an empty row before it.
        if (x > left && x + size.width() > clientWidth) {
            x = left;
            top += rowHeight;
            rowHeight = 0;
        }
        positions << QPoint(x, top);
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
    return positions;
}

TZylCharmap::TZylCharmap(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ZylCharmap"));
    setWindowTitle(QStringLiteral("Tegnkart"));
    // Without tracking, move events come only while a mouse button is held, and the status bar
    // could not follow the pointer.
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(this);
    layout->addWidget(pages, 1);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    content_->setMouseTracking(true);
    // The box lies inside the scrolled content without a layout, so it scrolls with the buttons,
    // and LayoutButtons starts below its geometry.
    groups_ = new QComboBox(content_);
    groups_->move(0, 0);
    scroll_->setWidget(content_);
    pages->addTab(scroll_, QStringLiteral("Alle tegn"));
    auto* own = new QScrollArea;
    own->setFrameShape(QFrame::NoFrame);
    pages->addTab(own, QStringLiteral("Mine tegn"));

    status_ = new platform::StatusBar(this);
    status_->addPanel(75);
    status_->addPanel(0, true);
    layout->addWidget(status_);
    // Moves over these widgets tell eventFilter that the pointer has left the buttons, which
    // clears the status bar.
    for (QWidget* w : {static_cast<QWidget*>(pages), static_cast<QWidget*>(scroll_), content_,
                       static_cast<QWidget*>(own)})
        w->installEventFilter(this);

    // The activated signal comes only from the user's choice, so filling the box in loadGroups
    // starts no extra load.
    connect(groups_, &QComboBox::activated, this, [this] {
        loadItems();
        rebuildButtons();
    });
    resize(360, 260);
}

// The order matters: loadItems reads the group that loadGroups has just reset to the first entry,
// and rebuildButtons decodes the captions with the entities loaded first.
void TZylCharmap::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    loadEntities();
    loadGroups();
    loadItems();
    rebuildButtons();
}

QString TZylCharmap::DecodeEntities(const QString& text) const {
    return ZylDecodeCharmapEntities(text, entities_);
}

QStringList TZylCharmap::StatusTexts() const {
    return {status_->panel(0)->text(), status_->panel(1)->text()};
}

void TZylCharmap::loadEntities() {
    entities_.clear();
    for (const TZylCharmapEntity& entity : LoadCharmapEntities(services_))
        entities_.insert(entity.name, entity.value);
}

void TZylCharmap::loadGroups() {
    const auto doa = zyl::queryInterface<IZylOracleDOADBServices>(services_);
    const std::unique_ptr<platform::Query> query = doa->OpenQuery(
        QStringLiteral("select gruppenamn from zyl_metadata.v_zyl_tegnkart_grupper order by gruppenamn"), true);
    groups_->clear();
    groups_->addItem(kAll);
    for (; !query->eof(); query->next())
        groups_->addItem(query->fieldAsString(0));
    groups_->setCurrentIndex(0);
    // No layout sizes the box, so it must be fitted to its new entries before LayoutButtons
    // measures it.
    groups_->adjustSize();
}

// Both queries return the same six columns in the same order, so one loop reads either result.
void TZylCharmap::loadItems() {
    const auto doa = zyl::queryInterface<IZylOracleDOADBServices>(services_);
    platform::Query query;
    query.setSession(doa->GetSession());
    const QString group = groups_->currentText();
    // Covers the first entry and also -1, a box with nothing chosen.
    if (groups_->currentIndex() <= 0) {
        query.setSql(QStringLiteral(
            "select tegnnamn, tegnkombinasjon_ascii, forklaring, demo_font, 'Alle' gruppenamn, "
            "row_number() over (order by tegnnamn) rekkefolge from zyl_metadata.v_zyl_tegnkart_ascii order by tegnnamn"));
    } else {
        // An explanation given for the group goes before the character's general one, and the
        // group's own sequence sets the order of the buttons.
        query.setSql(QStringLiteral(
            "select t1.tegnnamn, t1.tegnkombinasjon_ascii, coalesce(t2.forklaring, t1.forklaring) forklaring, "
            "t1.demo_font, t2.gruppenamn, t2.rekkefolge from zyl_metadata.v_zyl_tegnkart_ascii t1, "
            "zyl_metadata.v_zyl_tegnkart_gruppe t2 where t2.gruppenamn = :gruppe and t1.tegnnamn = t2.tegnnamn "
            "order by t2.gruppenamn, t2.rekkefolge"));
        query.declareVariable(QStringLiteral("gruppe"), platform::otString);
        query.setVariable(QStringLiteral("gruppe"), group);
    }
    query.execute();
    // The old items go only after the query has run, so if it throws, the buttons on screen still
    // match their items.
    items_.clear();
    for (; !query.eof(); query.next())
        items_ << TZylCharmapItem{query.fieldAsString(0), query.fieldAsString(1), query.fieldAsString(2),
                                  query.fieldAsString(3), query.fieldAsString(4), query.fieldAsString(5).toInt()};
}

void TZylCharmap::rebuildButtons() {
    // The old buttons hold indexes into the list that was just replaced, so they are deleted at
    // once and not later.
    qDeleteAll(buttons_);
    buttons_.clear();
    // The menu is found again by its object name, so repeated rebuilds share one menu instead of
    // adding another each time.
    auto* menu = findChild<QMenu*>(QStringLiteral("CharmapPopup"));
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("CharmapPopup"));
        menu->addAction(QStringLiteral("Legg til &privat tegn"), this,
                        [] { ZylShowMessage(QStringLiteral("Denne funksjonaliteten er ikkje implementert enno")); });
    }
    for (int i = 0; i < items_.size(); ++i) {
        const TZylCharmapItem& item = items_[i];
        auto* button = new TUnicodeSpeedButton(content_);
        button->resize(30, 30);
        // Only the caption is decoded; the item keeps the encoded form, which is what a click
        // inserts.
        button->setText(DecodeEntities(item.combination));
        button->setFont(QFont(item.demoFont.isEmpty() ? QStringLiteral("Arial Unicode MS") : item.demoFont, 12));
        button->setToolTip(item.name);
        button->setMouseTracking(true);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, menu,
                [menu, button](const QPoint& pos) { menu->popup(button->mapToGlobal(pos)); });
        // The lambda keeps the index and looks the item up at the click. The connection ends with
        // the button, so no index outlives its list.
        connect(button, &QAbstractButton::clicked, this, [this, i] { InsertCharacter(items_.at(i)); });
        button->installEventFilter(this);
        // This property is how eventFilter tells a character button from the other watched
        // widgets.
        button->setProperty("charmapItem", i);
        buttons_ << button;
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
    }
    LayoutButtons();
}

// Places the buttons below the group box and sizes the content to fit, as the scroll area does not
// resize it. QRect's bottom and right are the last pixel inside, hence the added 1: a box at y 0
// with height 24 has bottom 23, and with the gap of 5 the buttons start at 29.
void TZylCharmap::LayoutButtons() {
    QList<QSize> sizes;
    for (TUnicodeSpeedButton* button : buttons_)
        sizes << button->size();
    const int clientWidth = scroll_->viewport()->width();
    const QList<QPoint> positions =
        ZylCharmapButtonPositions(sizes, groups_->x(), groups_->geometry().bottom() + 1 + 5, clientWidth);
    QRect extent = groups_->geometry();
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->move(positions[i]);
        extent |= buttons_[i]->geometry();
    }
    // The scrolling range once, after every button is placed.
    content_->resize(qMax(clientWidth, extent.right() + 1), extent.bottom() + 1);
}

// A new width moves the row breaks, so the buttons are placed again.
void TZylCharmap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutButtons();
}

// Only looks at mouse moves and returns the base result, so the watched widgets still get their
// events. The item's address is used at once and not kept, since a reload replaces the list.
bool TZylCharmap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const QVariant index = watched->property("charmapItem");
        if (index.isValid()) {
            showCharacterInfo(&items_.at(index.toInt()));
        } else {
            // A move a button let pass on reaches its parent too: that one is not "elsewhere".
            auto* widget = static_cast<QWidget*>(watched);
            const QWidget* under = widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!under || !under->property("charmapItem").isValid())
                showCharacterInfo(nullptr);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Null clears both panels. An item without an explanation shows its name instead.
void TZylCharmap::showCharacterInfo(const TZylCharmapItem* item) {
    status_->panel(0)->setText(item ? item->combination : QString());
    status_->panel(1)->setText(item ? (item->explanation.isEmpty() ? item->name : item->explanation) : QString());
}

// Does nothing when no document has a control to type into. The click has activated the tool
// window, so the focus, the document and the main window are brought back before the text is sent.
void TZylCharmap::InsertCharacter(const TZylCharmapItem& item) {
    QWidget* target = insertionTarget();
    if (!target)
        return;
    target->setFocus();
    // A target was found, so the MDI area exists.
    QMdiArea* area = ZylMainMdiArea();
    if (QMdiSubWindow* child = area->activeSubWindow())
        child->raise();
    area->window()->raise();
    area->window()->activateWindow();
    SendTextAsChars(target, item.combination);
}

void ShowCharmap(const zyl::Ref<IZylDBServices>& services) {
    TZylCharmap* window = ensureCharmap();
    window->SetDBServices(services);
    window->show();
    window->raise();
}

QList<TZylCharmapEntity> LoadCharmapEntities(const zyl::Ref<IZylDBServices>& services) {
    const auto doa = zyl::queryInterface<IZylOracleDOADBServices>(services);
    ZYL_ASSERT(doa);
    const std::unique_ptr<platform::Query> query =
        doa->OpenQuery(QStringLiteral("select entitet, verdi from zyl_metadata.v_zyl_tegnkart_entitet order by entitet"),
                       true);
    // The map sorts by QString's own comparison, so the order of the result does not depend on the
    // database's collation.
    QMap<QString, QString> byName;
    for (; !query->eof(); query->next()) {
        const QString name = query->fieldAsString(0);
        const QString value = query->fieldAsString(1);
        if (!byName.contains(name))
            byName.insert(name, value.isEmpty() ? name : value);
    }
    QList<TZylCharmapEntity> entities;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        entities.append({it.key(), it.value()});
    // Kept for ReplaceCharmapEntities calls that pass no services.
    lastLoadedEntities() = entities;
    return entities;
}

namespace {

// Every name that stands as "&name;" in the text: a name without "&" and ";" can only be
// what lies between a "&" and the next ";". One pass, where asking for each entity would
// read a whole preview once per entity.
QSet<QString> ReferencedNames(const QString& text) {
    // Each round takes the next ";" after an "&" and goes back to the last "&" before it. In
    // "&a&b;" the search starts at 0, finds ";" at 4 and "&" at 2, and adds "b". The backward
    // search always succeeds, since it meets the starting "&" at the latest.
    QSet<QString> names;
    for (qsizetype amp = text.indexOf(u'&'); amp >= 0;) {
        const qsizetype semicolon = text.indexOf(u';', amp + 1);
        if (semicolon < 0)
            break;
        const qsizetype last = text.lastIndexOf(u'&', semicolon);
        names.insert(text.mid(last + 1, semicolon - last - 1));
        amp = text.indexOf(u'&', semicolon + 1);
    }
    return names;
}

} // namespace

// Each entity gets one turn, in name order. With a = "&b;" and b = "x", "&a;" ends as "x"; with b
// = "&a;" and a = "x", "&b;" ends as "&a;", since a's turn is over. Numeric references stay as
// they are. Without services and before any load, the text comes back unchanged.
QString ReplaceCharmapEntities(const QString& text, const zyl::Ref<IZylDBServices>& services) {
    const QList<TZylCharmapEntity> entities = services ? LoadCharmapEntities(services) : lastLoadedEntities();
    QString result = text;
    QSet<QString> referenced = ReferencedNames(result);
    for (const TZylCharmapEntity& entity : entities) {
        // A name that holds "&" or ";" can't appear in the set of referenced names, so its
        // replacement is tried without asking the set.
        const bool plainName = !entity.name.contains(u'&') && !entity.name.contains(u';');
        if (plainName && !referenced.contains(entity.name))
            continue;
        result.replace(QLatin1Char('&') + entity.name + QLatin1Char(';'), entity.value);
        // A value may bring references of its own, or join what stood around the one it
        // replaced: the names are read again.
        referenced = ReferencedNames(result);
    }
    return result;
}

// The key code is 0, so the character travels only in the event's text. sendEvent returns after
// the event is handled, which keeps the characters in order and lets the events live on the stack.
void SendTextAsChars(QWidget* control, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(control, &release);
    }
}

// Null before the first ShowCharmap and again after the window is destroyed.
TZylCharmap* ZylCharmapWindow() {
    return charmapWindow();
}
