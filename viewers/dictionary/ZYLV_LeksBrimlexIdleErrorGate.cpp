/*
 * Runs idle work and remembers the situation of its last failure, so that work is skipped, not
 * merely silenced, until the situation changes.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexIdleErrorGate.h"

#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QApplication>
#include <QDataStream>

void TZylIdleErrorGate::Run(const QByteArray& situation, const std::function<void()>& work) {
    if (failed_ && situation == failedIn_)
        return;
    try {
        work();
        // A success forgets the failure, so a later error in the same situation is shown again.
        failed_ = false;
    } catch (const std::exception& e) {
        failed_ = true;
        failedIn_ = situation;
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
    }
}

void TZylIdleErrorGate::RunIn(TZylLeksBrimlexSubViewer* viewer, const std::function<void()>& work) {
    platform::DataSet* dataSet = GetActiveDataSet(viewer);
    // The key is the raw bytes of the pointers and the bookmark, with 0 for a dataset that is
    // closed or absent.
    QByteArray situation;
    QDataStream(&situation, QIODevice::WriteOnly)
        << quintptr(QApplication::focusWidget()) << quintptr(dataSet)
        << (dataSet && dataSet->isActive() ? dataSet->bookmark() : 0ULL) << quintptr(viewer->GetTreeNode().get());
    Run(situation, work);
}
