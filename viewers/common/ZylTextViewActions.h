#pragma once
// The application's copy and select-all on a read-only HTML view: copy while the view
// has a selection, select-all always, each only while the view has the focus.

class QObject;
class QTextBrowser;

// The handlers are children of the owner, which releases them (ReleaseActionHandlers)
// when it goes.
void ZylServeCopyAndSelectAll(QObject* owner, QTextBrowser* view);
