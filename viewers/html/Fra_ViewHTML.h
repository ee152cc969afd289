#pragma once
// The common HTML viewer: any table whose registry row names it shows its objects as the
// document the database writes for them, read-only, with previous and next of the
// search result, a font choice and printing.

#include "foundation/ZylImageList.h"
#include "schema/Fra_ObjectViewer.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

class QAction;
class TZylObjectViewHTML;

class TZylViewHTML : public TZylObjectViewerFrame {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZylViewHTML";

    TZylViewHTML(QObject* owner, TZYL_MetaController* metaController, int tableId);

    // An empty id keeps the page shown.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    // Forgets the id; nothing is rendered anew.
    void ClearObject(bool newObject) override;

    QString ObjectId() const { return objectId_; }
    int TableId() const { return tableId_; }
    TZYL_MetaController* MetaController() const { return metaController_; }
    TZylObjectViewHTML* View() const { return view_; }
    const TImageList& Images() const { return images_; }

    QAction* const ActionPrevious;
    QAction* const ActionNext;
    QAction* const ActionFont;
    QAction* const ActionPrint;

protected:
    void BrowserChanged() override;

private:
    void SetActionTexts();
    void UpdateActions();
    void Idle(QObject* sender, bool& done);

    TZYL_MetaController* metaController_;
    int tableId_;
    QString objectId_;
    TImageList images_{16, 16};
    TZylObjectViewHTML* view_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZylViewHTML::Idle)};
};

// The viewer unit's initialization: adds the class to the common viewer package.
void RegisterViewHtml();
