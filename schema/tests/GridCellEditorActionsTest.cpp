// The open cell editor of a grid offers its grid first to the edit commands: a handler
// of the grid that takes the command decides, else the editor is served as ever.
#include "foundation/ZylGrid.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_EditActions.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(GridCellEditorActions, TheGridsHandlerDecidesWhenItTakesTheCommand) {
    TZylGrid grid;
    auto* cellEditor = new QLineEdit(grid.viewport());   // where the grid opens its editors
    TZylActionHandler handler;
    handler.SetComponent(&grid);
    bool takes = true;
    QStringList executed;
    handler.OnHandlesAction = [&](QAction*, QObject* sender, bool& handles) { handles = takes && sender == &grid; };
    handler.OnUpdate = [](QAction* action, QObject*) { action->setEnabled(false); };
    handler.OnExecute = [&](QAction*, QObject* sender) { executed << sender->metaObject()->className(); };
    TZylActionPaste paste(nullptr);
    QApplication::clipboard()->setText(QStringLiteral("text"));

    // Taken: the grid's handler is asked and runs, even for a target that is the editor.
    EXPECT_TRUE(paste.HandlesTarget(cellEditor));
    paste.UpdateTarget(cellEditor);
    EXPECT_FALSE(paste.isEnabled());
    paste.ExecuteTarget(cellEditor);
    EXPECT_EQ(executed, QStringList{QStringLiteral("TZylGrid")});
    EXPECT_TRUE(cellEditor->text().isEmpty());

    // Not taken: the editor pastes the plain text as it would anywhere.
    takes = false;
    EXPECT_TRUE(paste.HandlesTarget(cellEditor));
    paste.UpdateTarget(cellEditor);
    EXPECT_TRUE(paste.isEnabled());
    paste.ExecuteTarget(cellEditor);
    EXPECT_EQ(cellEditor->text(), QStringLiteral("text"));
    EXPECT_EQ(executed.size(), 1);

    // A line edit that is no grid's cell editor is never routed to a grid.
    takes = true;
    QLineEdit elsewhere;
    paste.ExecuteTarget(&elsewhere);
    EXPECT_EQ(elsewhere.text(), QStringLiteral("text"));
    EXPECT_EQ(executed.size(), 1);
}

} // namespace
