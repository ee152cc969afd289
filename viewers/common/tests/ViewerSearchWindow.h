#pragma once
// A viewer as the program shows it: its table's search window opened, "%" searched in the
// search field, and the viewer showing the first row found.

#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylInspector.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace viewertest {

// The window goes into `window`; nullptr when the window or its viewer is missing.
template <class Viewer>
Viewer* openSearchWindow(const char* table, const char* schema, const char* searchField,
                         QPointer<TfrmObjektRedigering>& window) {
    ZYLFdmMain->TheMetaController->BrowseTableByName(QString::fromLatin1(table), QString::fromLatin1(schema));
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
            window = form;
    EXPECT_TRUE(window);
    if (!window || !window->Viewer())
        return nullptr;
    auto* viewer = dynamic_cast<Viewer*>(window->Viewer()->GetControl());
    EXPECT_TRUE(viewer);
    if (!viewer)
        return nullptr;
    for (TZylInspectorRow* row : window->Inspector()->rows())
        if (ZylInspectorRow_HasNodeField(row)
            && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QString::fromLatin1(searchField))
            ZylInspectorRow_SetSearchText(row, QStringLiteral("%"));
    window->acExecuteSearch->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(window->ResultDataSet()->session()); }, testsupport::kPatienceMs));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !viewer->CurrentObjectID().isEmpty() && !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
    return viewer;
}

} // namespace viewertest
