// Cross references taken from what the article search window copies: the articles come
// in the order they were selected.
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Follows articles from a grid selection through the clipboard to a list of references. The
// fixture starts the main data module and installs a browse implementation, since the window is
// opened through them. The test then searches for two articles, selects them one at a time and
// copies, and reads the clipboard back as pairs of table and key.
class BrimlexSearchClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        // The window goes before the data module it was opened through. The pointer is null if no
        // window was found, and deleting null does nothing.
        delete window.data();
        ZylSetBrowseImplementation({});
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    // Finds the key column by its field name, so the order of the grid's columns does not matter.
    // An id without a row gives -1, which must be checked before selecting.
    int rowOf(const QString& id) {
        int key = -1;
        for (int c = 0; c < window->Grid()->columnCount(); ++c)
            if (window->Grid()->column(c)->fieldName() == window->KeyField()->fieldName())
                key = c;
        for (int r = 0; r < window->Grid()->rowCount(); ++r)
            if (window->Grid()->cellValue(r, key).toString() == id)
                return r;
        return -1;
    }
    QPointer<TfrmObjektRedigering> window;
};

TEST_F(BrimlexSearchClipboard, CopiedArticlesBecomeReferencesInTheOrderTheyWereSelected) {
    ZYLFdmMain->TheMetaController->BrowseTableByName(QStringLiteral("V_ARTIKKEL"), QStringLiteral("ZYL_LEKS_BRIMLEX"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
            window = form;
    ASSERT_TRUE(window);
    // The demo's "bok" is article 1, "lese" article 4.
    window->SearchForObjects({QStringLiteral("1"), QStringLiteral("4")}, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(window->ResultDataSet()->session()); }, testsupport::kPatienceMs));
    // 4 is selected before 1, so a copy that sorted by key would give 1000:1 first and fail.
    for (const char* id : {"4", "1"}) {
        const int row = rowOf(QString::fromLatin1(id));
        ASSERT_GE(row, 0) << id;
        // Select without a clear flag adds to the selection, so article 4 stays selected when 1
        // follows.
        window->Grid()->selectionModel()->select(window->Grid()->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    window->CopyToClipboard();

    const zyl::Ref<ILeksBrimlexTableObjectList> references = GetReferenceObjectsFromClipboard();
    QStringList keys;
    for (int i = 0; i < references->GetCount(); ++i)
        keys << QStringLiteral("%1:%2").arg(references->Get(i)->GetTableId()).arg(references->Get(i)->GetObjectKey());
    EXPECT_EQ(keys, (QStringList{"1000:4", "1000:1"}));

    // Plain text alone is no reference.
    QGuiApplication::clipboard()->setText(QStringLiteral("lese\nbok\n"));
    // The answer is an empty list, not a null reference.
    EXPECT_EQ(GetReferenceObjectsFromClipboard()->GetCount(), 0);
}

} // namespace
