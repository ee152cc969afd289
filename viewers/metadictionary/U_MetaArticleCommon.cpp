#include "viewers/metadictionary/U_MetaArticleCommon.h"

#include "foundation/ZylScreenCursors.h"

TZylMetaordbokSubObjectDragObject::TZylMetaordbokSubObjectDragObject(QWidget* control, TZylMetaData_Table* table)
    : TZylTableObjectsDragObject(control, table)
{
    // Ctrl copies, with the program's own plus cursor; Shift moves as a plain drag does.
    UseKeyboardDropKinds = true;
    CtrlCursor = ZylScreenCursor(crZylDragPlus);
    ShiftCursor = QCursor(Qt::DragMoveCursor);
}
