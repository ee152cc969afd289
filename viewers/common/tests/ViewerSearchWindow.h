#pragma once
// A viewer as the program shows it: its table's search window opened, and with a search
// field given, "%" searched in it and the viewer showing the first row found.

#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <limits>

namespace viewertest {

// The waits below have no bound a loaded machine could outlast; a hang is ctest's to catch.
constexpr int kViewerSearchWindowNoBound = std::numeric_limits<int>::max();

// The table's search window opened into `window` and its viewer; nullptr when the window
// or its viewer is missing.
template <class Viewer>
Viewer* openBrowseWindow(const QString& table, const QString& schema, QPointer<TfrmObjektRedigering>& window) {
    ZYLFdmMain->TheMetaController->BrowseTableByName(table, schema);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
            window = form;
    EXPECT_TRUE(window);
    if (!window || !window->Viewer())
        return nullptr;
    auto* viewer = dynamic_cast<Viewer*>(window->Viewer()->GetControl());
    EXPECT_TRUE(viewer);
    return viewer;
}

// The window goes into `window`; nullptr when the window or its viewer is missing. It
// returns once the window's deferred focus change has shown the first row and is idle, so
// a test's own object is never replaced by it afterwards.
template <class Viewer>
Viewer* openSearchWindow(const char* table, const char* schema, const char* searchField,
                         QPointer<TfrmObjektRedigering>& window) {
    auto* viewer = openBrowseWindow<Viewer>(QString::fromLatin1(table), QString::fromLatin1(schema), window);
    if (!viewer)
        return nullptr;
    for (TZylInspectorRow* row : window->Inspector()->rows())
        if (ZylInspectorRow_HasNodeField(row)
            && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QString::fromLatin1(searchField))
            ZylInspectorRow_SetSearchText(row, QStringLiteral("%"));
    int focusChanges = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window->ChangeNodeTimer, &QTimer::timeout, [&focusChanges] { ++focusChanges; });
    window->acExecuteSearch->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !IsSessionSearching(window->ResultDataSet()->session()) && focusChanges > 0
                   && !window->ChangeNodeTimer->isActive() && !viewer->CurrentObjectID().isEmpty();
        },
        kViewerSearchWindowNoBound));
    QObject::disconnect(counting);
    return viewer;
}

} // namespace viewertest
