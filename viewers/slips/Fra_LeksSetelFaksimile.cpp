/*
 * Shows one picture read from v_faksimile and offers fit, filter, print and save in a popup menu.
 * ShowNodeObject() compares the node's id with shownFaksimileId_ and queries only when they
 * differ, so the picture in view_ is kept between visits. Printing starts from the menu or from
 * the shared print action that printHandler_ answers, and both routes end in Print(). The order in
 * which the constructor creates the fit actions is tied to the table in updatePopup(), so the two
 * must change together.
 */
#include "viewers/slips/Fra_LeksSetelFaksimile.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/ZYL_StackedPanelControl.h"
#include "schema/Zyl_Actions.h"
#include "viewers/common/ZylImageFileDialogs.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylZoomFilterMenu.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QVBoxLayout>

TFrameLeksSetelFaksimile::TFrameLeksSetelFaksimile(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      view_(new ZylImageView(this)),
      dataSet_(new platform::Query(this)),
      popup_(new QMenu(this)),
      filterMenu_(new QMenu(QStringLiteral("Filter"), popup_)),
      fitGroup_(new QActionGroup(this)),
      actionPrint_(new QAction(QStringLiteral("&Skriv faksimile..."), this)),
      actionSave_(new QAction(QStringLiteral("&Lagre faksimile til fil..."), this)),
      printHandler_(new TZylActionHandler(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelFaksimile"));
    view_->setObjectName(QStringLiteral("ImageEnDBView"));
    view_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    dataSet_->setSql(QStringLiteral("select faksimile from v_faksimile where faksimile_id = :faksimile_id"));
    dataSet_->declareVariable(QStringLiteral("faksimile_id"), platform::otInteger);

    popup_->setObjectName(QStringLiteral("PopupMenu"));
    // A braced list is evaluated from left to right, so fitGroup_ receives the actions in exactly
    // this order. updatePopup() pairs them with fit modes by position and depends on it.
    for (QAction* fit : {fitAction("ActionFitWindow", QStringLiteral("&Tilpass"), ZylImageView::FitWindow),
                         fitAction("ActionFitActualSize", QStringLiteral("&Normal storleik"), ZylImageView::FitActualSize),
                         fitAction("ActionFitHeight", QStringLiteral("&Høgde"), ZylImageView::FitHeight),
                         fitAction("ActionFitWidth", QStringLiteral("&Bredde"), ZylImageView::FitWidth),
                         fitAction("ActionFitPixelToPixel", QStringLiteral("&Punkt for punkt"), ZylImageView::FitPixelToPixel),
                         fitAction("ActionFitCurrentZoom", QStringLiteral("Som &forrige"), ZylImageView::FitCurrentZoom)})
        popup_->addAction(fit);
    popup_->addSeparator();
    filterMenu_->setObjectName(QStringLiteral("FilterMenu"));
    filterItems_ = new ZylZoomFilterMenu(filterMenu_, view_);
    popup_->addMenu(filterMenu_);
    popup_->addSeparator();
    actionPrint_->setObjectName(QStringLiteral("ActionPrint"));
    popup_->addAction(actionPrint_);
    popup_->addSeparator();
    actionSave_->setObjectName(QStringLiteral("ActionSave"));
    popup_->addAction(actionSave_);
    connect(popup_, &QMenu::aboutToShow, this, [this] { updatePopup(); });
    connect(actionPrint_, &QAction::triggered, this, [this] { Print(); });
    connect(actionSave_, &QAction::triggered, this, [this] { Save(); });

    // The view fills the frame's layout, so a right-click normally lands on it and not on the
    // frame; both are connected. The position arrives in the coordinates of the widget that was
    // clicked, which is why each connection captures its own "on" for mapToGlobal().
    for (QWidget* on : {static_cast<QWidget*>(this), static_cast<QWidget*>(view_)}) {
        on->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(on, &QWidget::customContextMenuRequested, this,
                [this, on](const QPoint& at) { popup_->popup(on->mapToGlobal(at)); });
    }
    // The shared print command prints the picture while this frame is the one shown.
    printHandler_->SetComponent(view_);
    // Only actions of the shared print type are claimed; for any other action the cast gives null
    // and the handler declines.
    printHandler_->OnHandlesAction = [](QAction* action, QObject*, bool& handles) {
        handles = qobject_cast<TZylActionPrint*>(action) != nullptr;
    };
    // The enabled state follows the panel alone. Whether there is a picture is checked in Print().
    printHandler_->OnUpdate = [this](QAction* action, QObject*) { action->setEnabled(Panel()->isEnabled()); };
    printHandler_->OnExecute = [this](QAction*, QObject*) { Print(); };
}

// Makes one checkable fit action and adds it to fitGroup_, where Qt's default exclusive policy
// keeps at most one checked. The mode is set on "triggered", which a user's choice emits but
// setChecked() does not, so updatePopup() can move the check mark without changing the view.
QAction* TFrameLeksSetelFaksimile::fitAction(const char* name, const QString& caption, int mode)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    fitGroup_->addAction(action);
    connect(action, &QAction::triggered, this, [this, mode] { view_->SetFitMode(mode); });
    return action;
}

void TFrameLeksSetelFaksimile::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (services)
        services->AssignConnectionTo(dataSet_);
}

// The base class is called last, so it is not reached when the load throws.
void TFrameLeksSetelFaksimile::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    auto* facsimile = qobject_cast<TZylTreeNodeLeksSetelFaksimileObjekt*>(obj);
    ZYL_ASSERT(facsimile);
    // With 7 shown, selecting 7 again skips the query, while selecting 9 runs it. The field starts
    // at -1, so the first facsimile is normally loaded.
    if (facsimile->FaksimileId() != shownFaksimileId_) {
        // The id is stored before the load succeeds, which is why the catch block has to reset it:
        // otherwise a retry on the same node would be taken as already shown.
        shownFaksimileId_ = facsimile->FaksimileId();
        dataSet_->close();
        dataSet_->setVariable(QStringLiteral("faksimile_id"), shownFaksimileId_);
        try {
            dataSet_->execute();
            // The field is read only if the query returned a row; with no row the view is handed
            // an empty byte array.
            view_->LoadFromData(dataSet_->eof() ? QByteArray() : dataSet_->field(0).toByteArray());
            dataSet_->close();
        } catch (...) {
            // Read again the next time it is shown.
            shownFaksimileId_ = -1;
            // Removes what the view held, so that an earlier facsimile is not left standing under
            // the newly chosen node.
            view_->Clear();
            throw;
        }
    }
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
}

// Runs no statement and leaves by exception every time, so a caller must not expect to continue
// after it.
void TFrameLeksSetelFaksimile::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    throw platform::Exception(QStringLiteral("Kan ikkje slette kopling til faksimile"));
}

int TFrameLeksSetelFaksimile::FitMode() const { return view_->FitMode(); }

// Derives the check marks from the view's present mode, so no other code has to keep them in step
// when the mode changes.
void TFrameLeksSetelFaksimile::updatePopup()
{
    const QList<QAction*> fits = fitGroup_->actions();
    const int order[] = {ZylImageView::FitWindow,       ZylImageView::FitActualSize, ZylImageView::FitHeight,
                         ZylImageView::FitWidth,        ZylImageView::FitPixelToPixel,
                         ZylImageView::FitCurrentZoom};
    // Entry i of "order" belongs to action i of the group. If the mode is FitHeight, i = 2
    // matches, and "&Høgde" is checked while the other five are unchecked. The loop runs to the
    // number of actions, so a new fit action without an entry in the table would read past its
    // end.
    for (int i = 0; i < fits.size(); ++i)
        fits.at(i)->setChecked(order[i] == view_->FitMode());
    filterItems_->UpdateChecks();
}

void TFrameLeksSetelFaksimile::Print()
{
    if (view_->HasImage())
        ZylPrintImage(this, view_->Image());
}

void TFrameLeksSetelFaksimile::Save()
{
    if (view_->HasImage())
        ZylSaveImageAs(this, view_->Image(), QStringLiteral("Lagre faksimile"));
}
