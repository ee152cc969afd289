/*
 * Puts a tool bar around an HTML panel that shows one object of a table at a time. The constructor
 * builds the actions and the layout, but the panel gets its database services, metadata and table
 * id only in BrowserChanged, so a browser is attached before the first object is shown. After
 * that, ShowObject hands each id to the panel as its key. Previous and next go to the frame's
 * browsing methods and are enabled only while there is a browser; font and print go straight to
 * the panel.
 */
#include "viewers/html/Fra_ViewHTML.h"

#include "foundation/ZYL_Basis.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "viewers/common/ZylViewHtmlSettings.h"
#include "viewers/html/U_ViewFellesInit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hint has two parts divided by "|": "Forrige|Vis forrige fra søkeresultat" gives the tool tip
// "Forrige" and the rest as the status tip.
void setTexts(QAction* action, const QString& caption, const QString& hint)
{
    action->setText(caption);
    ZylSetActionHint(action, hint);
}

// The placeholder is seen only until SetActionTexts runs at the end of the constructor. The parent
// owns the action.
QAction* makeAction(QObject* parent, const char* name, const QString& placeholder)
{
    auto* action = new QAction(placeholder, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A button of the tool bar that has no action yet.
QToolButton* placeholderButton(QToolBar* bar, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setIcon(icon);
    // Disabled, since a click would have nothing to run; the button only keeps its place and
    // picture in the bar.
    button->setEnabled(false);
    bar->addWidget(button);
    return button;
}

} // namespace

TZylViewHTML::TZylViewHTML(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylObjectViewerFrame(owner, metaController, tableId, QStringLiteral("ZylViewHTML")),
      ActionPrevious(makeAction(this, "ActionPrevious", QStringLiteral("Previous"))),
      ActionNext(makeAction(this, "ActionNext", QStringLiteral("Next"))),
      ActionFont(makeAction(this, "ActionFont", QStringLiteral("Font"))),
      ActionPrint(makeAction(this, "ActionPrint", QStringLiteral("Print"))),
      metaController_(metaController),
      tableId_(tableId),
      view_(new TZylObjectViewHTML(this))
{
    // The strip has to be loaded before the icons below are taken, as each is picked by its
    // position in it, from 0 to 9.
    images_.AddStrip(QImage(QStringLiteral(":/html/images/viewhtml.png")), Qt::transparent);
    ActionPrevious->setIcon(images_.Icon(4));
    ActionNext->setIcon(images_.Icon(5));
    ActionFont->setIcon(images_.Icon(8));
    ActionPrint->setIcon(images_.Icon(9));
    connect(ActionPrevious, &QAction::triggered, this, [this] { BrowsePrevious(); });
    connect(ActionNext, &QAction::triggered, this, [this] { BrowseNext(); });
    connect(ActionFont, &QAction::triggered, view_, &TZylObjectViewHTML::SelectFont);
    connect(ActionPrint, &QAction::triggered, view_, &TZylObjectViewHTML::Print);

    auto* navigation = new QToolBar(this);
    navigation->setObjectName(QStringLiteral("ToolBar1"));
    QToolButton* dropDown = placeholderButton(navigation, images_.Icon(0));
    dropDown->setPopupMode(QToolButton::MenuButtonPopup);
    dropDown->setMenu(new QMenu(dropDown));
    navigation->addSeparator();
    placeholderButton(navigation, images_.Icon(1));
    placeholderButton(navigation, images_.Icon(2));
    navigation->addSeparator();
    placeholderButton(navigation, images_.Icon(3));
    navigation->addSeparator();
    navigation->addAction(ActionPrevious);
    navigation->addAction(ActionNext);
    auto* page = new QToolBar(this);
    page->setObjectName(QStringLiteral("ToolBar2"));
    page->addAction(ActionFont);
    page->addAction(ActionPrint);

    auto* bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(navigation);
    bars->addWidget(page);
    // The stretch takes the spare width, so both bars stay together at the left.
    bars->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bars);
    // Only the panel has a stretch factor, so it gets the height the bars leave over.
    layout->addWidget(view_, 1);
    view_->setObjectName(QStringLiteral("ZylObjectViewHTML"));
    ZylApplyViewHtmlSettings(view_);

    SetActionTexts();
    // Without a browser this disables previous and next from the start, before any idle cycle has
    // run.
    UpdateActions();
}

void TZylViewHTML::SetActionTexts()
{
    setTexts(ActionPrevious, QStringLiteral("Forrige"), QStringLiteral("Forrige|Vis forrige fra søkeresultat"));
    setTexts(ActionNext, QStringLiteral("Neste"), QStringLiteral("Neste|Vis neste fra søkeresultat"));
    setTexts(ActionFont, QStringLiteral("Skrifttype"), QStringLiteral("Skrifttype|Velg standard skrifttype og størrelse"));
    setTexts(ActionPrint, QStringLiteral("Skriv ut..."), QStringLiteral("Skriv ut|Send innholdet til skriver"));
}

// The viewer's id and the panel's key can differ: after "2" and then an empty id, ObjectId() is
// empty while the panel still holds "2".
void TZylViewHTML::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&)
{
    objectId_ = objectId;
    if (!objectId.isEmpty())
        view_->SetPrimaryKey(objectId);
}

// The panel is not told, so its key and page remain; the argument makes no difference here.
void TZylViewHTML::ClearObject(bool) { objectId_.clear(); }

void TZylViewHTML::BrowserChanged()
{
    TZylObjectViewerFrame::BrowserChanged();
    const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
    // The check guards only the call on the services. A null reference still goes on to the panel
    // below, so the panel does not hold on to those of a browser that has been taken away.
    if (services)
        services->AssignConnectionToAll(this);
    view_->SetDBServices(services);
    view_->SetMetaData(metaController_);
    view_->SetTableID(tableId_);
    UpdateActions();
}

// Looks only at whether there is a browser, not at the position in its result, so both actions
// stay enabled on the first and last rows.
void TZylViewHTML::UpdateActions()
{
    const bool browsing = bool(GetBrowser());
    ActionPrevious->setEnabled(browsing);
    ActionNext->setEnabled(browsing);
}

// Repeats the update on each idle call and leaves the done flag as it was.
void TZylViewHTML::Idle(QObject*, bool&) { UpdateActions(); }

// Called from the once-only step of InitializePackage, so initializing again does not add the
// class twice.
void RegisterViewHtml() { zylfellesviewer::PackageInit().RegisterViewer(ZylViewerClass<TZylViewHTML>()); }
