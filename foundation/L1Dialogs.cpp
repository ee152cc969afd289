/*
 * Asks a question with Yes, No and Cancel and returns the first two as true and false. Cancel
 * leaves by an abort instead of a return value; the two public confirm functions share the dialog
 * and differ only in how they raise that abort.
 */
#include "foundation/L1Utils.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"

namespace {

enum class Answer { Yes, No, Cancel };

Answer askYesNoCancel(const QString& message) {
    // The result is read as a position in the button list: 0 is Yes, 1 is No, and any other value
    // counts as Cancel.
    const int pressed = ZylMessageBox(ZylMessageType::Confirmation, QString(), message,
                                      {ZylButtonYes(), ZylButtonNo(), ZylButtonCancel()}, 0, 2);
    return pressed == 0 ? Answer::Yes : pressed == 1 ? Answer::No : Answer::Cancel;
}

} // namespace

bool ZylConfirmYesNoCancel(const QString& message) {
    const Answer answer = askYesNoCancel(message);
    if (answer == Answer::Cancel)
        ZylAbortOperation();
    return answer == Answer::Yes;
}

bool L1ConfirmYesNoCancel(const QString& message) {
    const Answer answer = askYesNoCancel(message);
    if (answer == Answer::Cancel)
        throw EAbort(QStringLiteral("Operation aborted"));
    return answer == Answer::Yes;
}

void L1ShowInfo(const QString& message) {
    ZylShowInfo(message);
}
