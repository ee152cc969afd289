#pragma once
// The article editor as the program shows it: the data module started for "demo" in
// application -1, the dictionary package linked (or every package the program links), and
// the search window of the articles (or sense blocks) open with the editor as its viewer
// and browser. A second session, as zyltest, looks at what the editor's session has
// committed and removes the articles a test made (their headwords carry this process's
// suffix).

#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "schema/ZYL_SearchDialog.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RaisedMessage.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLP_StaticLinkZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDockSites.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/ZylLinkedPackages.h"
#include "tests/support/AfterIdle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <unistd.h>

namespace brimlextest {

using Node = zyl::Ref<IZylTreeNode>;

using testsupport::afterIdle;
using testsupport::RaisedMessageOrEmpty;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        second->commit();
        if (linkEveryPackage)
            ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), ZylInitializeLinkedPackages,
                                                                ZylLinkPackages));
        else
            ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"),
                                                                zylleksbrimlex::InitializePackage,
                                                                zylleksbrimlex::LinkPackage));
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        delete window.data();
        if (second) {
            second->rollback();
            second->execute(QStringLiteral("delete from zyl_leks_brimlex.artikkel where artikkel_id in (select artikkel_id "
                                           "from zyl_leks_brimlex.v_artikkel where strpos(ord, '%1') > 0)")
                                .arg(suffix()));
            second->execute(QStringLiteral("delete from zyl_leks_brimlex.lemma where strpos(ord, '%1') > 0").arg(suffix()));
            second->commit();
        }
        ZylSetBrowseImplementation({});
        if (ZYLFdmMain) {
            ZYLFdmMain->UnRegisterViewers();
            if (linkEveryPackage)
                ZylFinalizeLinkedPackages();
            else
                zylleksbrimlex::FinalizePackage();
        }
        delete std::exchange(ZYLFdmMain, nullptr);
        for (const QString& text : unknownViewers.texts())
            EXPECT_EQ(text, QStringLiteral("Unknown viewer"));
    }

    // This process's mark on the headwords it makes.
    static QString suffix() { return QStringLiteral("_t%1").arg(getpid()); }

    // Opens the search window of a table of the dictionary; its viewer is the editor.
    TZYLLeksBrimlexViewer* open(const QString& table = QStringLiteral("V_ARTIKKEL")) {
        ZYLFdmMain->TheMetaController->BrowseTableByName(table, QStringLiteral("ZYL_LEKS_BRIMLEX"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                window = form;
        EXPECT_TRUE(window);
        if (!window || !window->Viewer())
            return nullptr;
        editor = dynamic_cast<TZYLLeksBrimlexViewer*>(window->Viewer()->GetControl());
        EXPECT_TRUE(editor);
        return editor;
    }
    platform::Session* editorSession() { return window->ResultDataSet()->session(); }

    // Types text into the search row of the field and searches (F5).
    void search(const QString& fieldName, const QString& text) {
        for (TZylInspectorRow* row : window->Inspector()->rows())
            if (ZylInspectorRow_HasNodeField(row)
                && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == fieldName)
                ZylInspectorRow_SetSearchText(row, text);
        window->acExecuteSearch->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(window->ResultDataSet()->session()); }, testsupport::kPatienceMs));
    }
    int keyColumn() {
        for (int c = 0; c < window->Grid()->columnCount(); ++c)
            if (window->Grid()->column(c)->fieldName() == window->KeyField()->fieldName())
                return c;
        ADD_FAILURE() << "no key column";
        return -1;
    }
    QStringList listedIds() {
        QStringList ids;
        const int column = keyColumn();
        for (int r = 0; r < window->Grid()->rowCount(); ++r)
            ids << window->Grid()->cellValue(r, column).toString();
        return ids;
    }
    // Focuses the row and waits for the window's rest before the viewer shows it.
    void focusRow(int row) {
        window->Grid()->setFocusedRow(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
    }

    QString caption(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    // As caption, "" when there is no row.
    QString seen(const QString& sql) {
        const platform::PgResult r = second->execute(sql);
        const QString text = r.rowCount() ? r.text(0, 0) : QString();
        second->rollback();
        return text;
    }
    QString frontTab() {
        QTabWidget* tabs = editor->DockSites->PageControlMain();
        return tabs->tabText(tabs->currentIndex());
    }
    Node focused() { return editor->GetTreeview()->GetFocusedNode(); }
    static bool isA(const Node& node, BrimlexNode type) { return node && node->GetNodeType() == BrimlexNodeType(type); }
    // The first node of that type below node, depth first, loading on the way.
    static Node findBelow(const Node& node, BrimlexNode type) {
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i) {
            if (isA(node->GetChild(i), type))
                return node->GetChild(i);
            if (Node found = findBelow(node->GetChild(i), type))
                return found;
        }
        return {};
    }
    static Node childWithId(const Node& node, const QString& id) {
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (node->GetChild(i)->GetID() == id)
                return node->GetChild(i);
        return {};
    }

    // The field's texts over the dataset's rows, its current row kept.
    static QStringList column(platform::DataSet* dataSet, const char* field) {
        QStringList values;
        if (!dataSet->isActive() || dataSet->isEmpty())
            return values;
        const platform::DataSet::Bookmark mark = dataSet->bookmark();
        for (dataSet->first(); !dataSet->eof(); dataSet->next())
            values << dataSet->fieldByName(QString::fromLatin1(field))->asString();
        dataSet->gotoBookmark(mark);
        return values;
    }
    static QString current(platform::DataSet* dataSet, const char* field) {
        return dataSet->fieldByName(QString::fromLatin1(field))->asString();
    }
    // The message of what call raised; "<nothing raised>" when it raised nothing.
    static QString raisedMessage(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::Exception& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }

    // Once the search dialog shows modally, collects the first column of its rows into
    // listed and focuses the row holding choice; "Velge" then takes it. The caller opens
    // the dialog next.
    static void chooseInNextSearchDialog(TZylSearchDialog* dialog, const QString& choice, QStringList& listed) {
        QTimer::singleShot(0, [dialog, choice, &listed] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, testsupport::kPatienceMs));
            platform::DataSet* rows = dialog->dataSet();
            for (rows->first(); !rows->eof(); rows->next())
                listed << rows->field(0)->asString();
            dialog->grid()->setFocusedRow(int(listed.indexOf(choice)));
        });
        testsupport::clickInNextModal(QStringLiteral("Velge"));
    }

    // A reference node focused on the way shows its object under "Tilvising"; the tables
    // without a viewer say so in a box, and no other box may come unasked. Made before
    // the recorders of the tests' own fixtures, so theirs come first.
    testsupport::MessageRecorder unknownViewers;
    // Every package the program links instead of the dictionary's alone, set by a fixture
    // whose editor shows the objects of another package's viewer.
    bool linkEveryPackage = false;
    std::unique_ptr<platform::Session> second;
    QPointer<TfrmObjektRedigering> window;
    TZYLLeksBrimlexViewer* editor = nullptr;
};

// An editor test that undoes what the editor's transaction holds before the editor goes.
class RollingBackEditorTest : public EditorTest {
protected:
    void TearDown() override {
        if (editor)
            editor->Rollback();
        EditorTest::TearDown();
    }
    // Makes the nodes the tree's selection, and nothing else.
    void select(const QList<Node>& nodes) {
        editor->GetTreeview()->ClearSelection();
        for (const Node& node : nodes)
            node->SetSelected(true);
    }
};

} // namespace brimlextest
