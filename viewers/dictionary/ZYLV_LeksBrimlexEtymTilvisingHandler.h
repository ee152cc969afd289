#pragma once
// Copy and paste of the etymology's cross references. The bracket-part frame makes one
// for its cross-reference grid and gives it the services and pasteable tables it reads;
// the shared copy and paste commands then reach it through its action handler.
//
// The handler takes copy and paste aimed at the grid while the focus lies in it, the list
// is open and the article stands on a row. Copy needs a selected row; paste a writable
// list and a table on the clipboard that the pasteable tables hold. With a cell editor
// open, an action that this rule does not allow stays the editor's, so a text is still
// copied and pasted there.

#include "foundation/ZYL_Basis.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class TZylActionHandler;
class TZylGrid;
namespace platform {
class DataSet;
}

class TZylLeksBrimlexEtymTilvisingHandler : public QObject {
    Q_OBJECT
public:
    // The grid shows the list; the list's master is the article list (ARTIKKEL_ID).
    TZylLeksBrimlexEtymTilvisingHandler(TZylGrid* grid, platform::DataSet* dataSet, QObject* parent);

    // The services the first order number is read with, and the pasteable tables
    // ("#1000#1001#").
    void SetDBServices(const zyl::Ref<IZylDBServices>& services, const QString& pasteableTables);

    // The handler registered for the grid ("ZylActionHandlerEtymTilvising").
    TZylActionHandler* ActionHandler() const { return handler_; }

    bool HandlesAction(QAction* action, QObject* sender) const;
    // The reference rule.
    bool CopyAllowed() const;
    bool PasteAllowed() const;

    // Inserts the clipboard's references after the article's last one, one posted row
    // each; references the article has already are skipped. A key that is no whole
    // number refuses the paste before any row.
    void Paste();

    // Runs each paste, when set; the frame may join the refreshes its posts ask for.
    std::function<void(const std::function<void()>& paste)> PasteScope;

private:
    int FirstOrder() const;

    TZylGrid* grid_;
    platform::DataSet* dataSet_;
    TZylActionHandler* handler_;
    zyl::Ref<IZylDBServices> services_;
    QString pasteableTables_;
};
