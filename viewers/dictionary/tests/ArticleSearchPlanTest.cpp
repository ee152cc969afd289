// The article search by headword over a large dictionary: the statements the search
// window builds for a prefix typed on "Oppslagsord" are planned with an index on the
// headword, in headword order without sorting every hit, and in key order reading no more
// than the prefix's hits. Checked on the plans the server makes for them as the window
// runs them (through a cursor, or as far as the first screen), over generated
// dictionaries in schemas of the test's own, dropped after (and before, should a run have
// left them).
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "tests/support/GeneratedDictionary.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

const QString kSchema = QStringLiteral("zyl_soek_plan");
const QString kAlphabetSchema = QStringLiteral("zyl_soek_plan_abc");
constexpr int kFirstScreen = 100;

// The most rows one step of a plan read (those it passed on and those its filters
// dropped, over all its loops), and the plan.
struct ReadRows {
    double most = 0;
    QString plan;
};

void addRowsRead(const QJsonObject& node, double& most) {
    const double loops = node.value(QStringLiteral("Actual Loops")).toDouble();
    const double read = (node.value(QStringLiteral("Actual Rows")).toDouble()
                         + node.value(QStringLiteral("Rows Removed by Filter")).toDouble()
                         + node.value(QStringLiteral("Rows Removed by Index Recheck")).toDouble())
                        * loops;
    most = std::max(most, read);
    for (const QJsonValue& child : node.value(QStringLiteral("Plans")).toArray())
        addRowsRead(child.toObject(), most);
}

class ArticleSearchPlan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
        ZYLFdmMain->TheMetaController->BrowseTableByName(QStringLiteral("V_ARTIKKEL"), QStringLiteral("ZYL_LEKS_BRIMLEX"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                window = form;
        session = testsupport::connectedSession(QStringLiteral("zyltest"));
        dropSchema();
        testsupport::makeGeneratedDictionary(*session, kSchema, 20000);
    }
    void TearDown() override {
        if (session) {
            session->rollback();
            dropSchema();
            dropSchema(kAlphabetSchema);
        }
        delete window.data();
        ZylSetBrowseImplementation({});
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    void dropSchema(const QString& schema = kSchema) {
        session->execute(QStringLiteral("drop schema if exists ") + schema + QStringLiteral(" cascade"));
        session->commit();
    }

    // The statement the window runs for the text typed on "Oppslagsord", sorted as the
    // sort box names it.
    QString searchStatement(const QString& text, const QString& sort) {
        const zyl::Ref<IZylTableNode> root = window->QueryBuilder()->GetRootNode();
        bool typed = false;
        for (TZylInspectorRow* row : window->Inspector()->rows())
            if (ZylInspectorRow_HasNodeField(row) && ZylInspectorRow_GetNodeField(row)->GetTableNode().get() == root.get()
                && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QStringLiteral("ORD")) {
                ZylInspectorRow_SetSearchText(row, text);
                typed = true;
            }
        EXPECT_TRUE(typed);
        const int sortIndex = window->cboSortering->findText(sort);
        EXPECT_GE(sortIndex, 0) << sort.toStdString();
        window->cboSortering->setCurrentIndex(sortIndex);
        window->acExecuteSearch->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(window->ResultDataSet()->session()); }, testsupport::kPatienceMs));
        return window->GetResultSQL();
    }

    // The plan of the statement over the generated dictionary, declared as the window's
    // dataset declares its cursor.
    QString planOf(QString sql) {
        sql.replace(QStringLiteral("ZYL_LEKS_BRIMLEX."), kSchema + u'.', Qt::CaseInsensitive);
        const platform::PgResult plan =
            session->execute(QStringLiteral("explain declare zyl_plan no scroll cursor with hold for ") + sql);
        QStringList lines;
        for (int row = 0; row < plan.rowCount(); ++row)
            lines << plan.text(row, 0);
        return lines.join(u'\n');
    }

    // What the statement over the schema's dictionary reads for its first screen, run as
    // far as the screen.
    ReadRows rowsRead(QString sql, const QString& schema) {
        sql.replace(QStringLiteral("ZYL_LEKS_BRIMLEX."), schema + u'.', Qt::CaseInsensitive);
        const platform::PgResult plan = session->execute(
            QStringLiteral("explain (analyze, format json) select * from (%1) s limit %2").arg(sql).arg(kFirstScreen));
        const QJsonArray top = QJsonDocument::fromJson(plan.text(0, 0).toUtf8()).array();
        ReadRows read;
        read.plan = plan.text(0, 0);
        if (!top.isEmpty())
            addRowsRead(top.first().toObject().value(QStringLiteral("Plan")).toObject(), read.most);
        return read;
    }

    QPointer<TfrmObjektRedigering> window;
    std::unique_ptr<platform::Session> session;
};

TEST_F(ArticleSearchPlan, APrefixOnTheHeadwordIsFoundThroughAnIndexInEitherOrder) {
    ASSERT_TRUE(window);
    const QString keyOrder = window->cboSortering->itemText(1);
    const struct {
        const char* text;
        bool headwordOrder;
    } cases[] = {{"S%", true}, {"kj%", true}, {"S%", false}, {"kj%", false}};
    const QRegularExpression headwordCondition(QStringLiteral("Index Cond: .*\\b(oppslags)?ord\\b"));
    for (const auto& c : cases) {
        const QString sql = searchStatement(QString::fromUtf8(c.text), c.headwordOrder ? QStringLiteral("Oppslagsord") : keyOrder);
        SCOPED_TRACE(sql.toStdString());
        const QString plan = planOf(sql);
        SCOPED_TRACE(plan.toStdString());
        EXPECT_FALSE(plan.contains(QStringLiteral("Seq Scan on lemma")));
        if (c.headwordOrder) {
            // Through an index on the headword; a common prefix in the headword's own order
            // from the first match on, nothing sorted. A rare one may have its few hits
            // sorted: whether vacuum could mark the pages all-visible (not while other
            // sessions hold older snapshots) decides between that and the ordered index.
            EXPECT_TRUE(plan.contains(headwordCondition));
            if (QString::fromUtf8(c.text) == QStringLiteral("S%")) {
                EXPECT_FALSE(plan.contains(QStringLiteral("Sort")));
            }
        } else {
            // The hits' keys found through the headword's index and only they sorted.
            EXPECT_TRUE(plan.contains(headwordCondition));
        }
    }
}

// In key order the first screen reads the prefix's hits and the screen's rows, wherever
// the hits lie among the keys: spread over them, or counted along the alphabet, where a
// walk in key order would read every article before the first hit.
TEST_F(ArticleSearchPlan, TheFirstScreenInKeyOrderReadsNoMoreRowsThanThePrefixHas) {
    ASSERT_TRUE(window);
    const QString keyOrder = window->cboSortering->itemText(1);
    dropSchema(kAlphabetSchema);
    testsupport::makeGeneratedDictionary(*session, kAlphabetSchema, 60000, testsupport::DictionaryKeys::InHeadwordOrder);
    for (const QString& schema : {kSchema, kAlphabetSchema})
        for (const char* text : {"S%", "kj%"}) {
            const QString sql = searchStatement(QString::fromUtf8(text), keyOrder);
            SCOPED_TRACE(schema.toStdString() + ": " + sql.toStdString());
            const int hits = session
                                 ->execute(QStringLiteral("select count(*) from %1.v_artikkel where upper(ord) like $1").arg(schema),
                                           {platform::BoundValue(QString::fromUtf8(text).toUpper())})
                                 .value(0, 0)
                                 .toInt();
            ASSERT_GT(hits, kFirstScreen);
            const ReadRows read = rowsRead(sql, schema);
            SCOPED_TRACE(read.plan.toStdString());
            EXPECT_LE(read.most, hits + kFirstScreen);
        }
}

} // namespace
