/*
 * Hooks a dataset's apply step so that a lock request, action 'L', runs rediger.laas_artikkel for
 * the row's ARTIKKEL_ID on the dataset's own session.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelLaas.h"

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"

void LaasArtikkelVedEndring(platform::DataSet* dataSet) {
    dataSet->setApplyRecordHandler([](platform::DataSet* d, char action, bool& applied) {
        if (action != 'L') return;
        d->session()->execute(QStringLiteral("select rediger.laas_artikkel($1)"),
                              {{d->fieldByName(QStringLiteral("ARTIKKEL_ID"))->value(), platform::otInteger,
                                QStringLiteral("artikkel_id")}});
        // Set only after the call, so an exception leaves it unset.
        applied = true;
    });
}
