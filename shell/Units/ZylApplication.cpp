/*
 * Stops exceptions from event handlers at the point of delivery: notify catches whatever a
 * receiver throws, and ZylHandleCurrentException throws it again to choose the message by its
 * type.
 */
#include "shell/Units/ZylApplication.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "shell/Units/ZylProgramIcon.h"

ZylApplication::ZylApplication(int& argc, char** argv) : QApplication(argc, argv) { setWindowIcon(ZylProgramIcon()); }

bool ZylApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ZylHandleCurrentException();
        // The failed event is reported as not handled.
        return false;
    }
}

void ZylHandleCurrentException() {
    try {
        // Needs an exception in flight; called outside a catch block, a bare throw ends the
        // program. Clauses are tried in order, so EAbort stays ahead of the wider ones.
        throw;
    } catch (const EAbort&) {
        // The user chose to stop; there is nothing to tell.
    } catch (const Exception& e) {
        ZylShowError(e.message());
    } catch (const std::exception& e) {
        ZylShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ZylShowError(QStringLiteral("Ukjent feil."));
    }
}
