// The tool bars of the main window, the article search window and the article editor:
// every button shows a picture and a tool tip, no two buttons of a window share a
// picture, and the editor's pictures have outlines of their own.
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZylImageList.h"
#include "shell/Forms/ZYLF_FMain.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace brimlextest {
namespace {

class ToolBarPictures;

struct WindowCase {
    const char* name;
    // The window's tool bars, the editor's left out of the search window's.
    std::function<QList<QToolBar*>(ToolBarPictures&)> bars;
};

class ToolBarPictures : public EditorTest, public ::testing::WithParamInterface<WindowCase> {
public:
    using EditorTest::editor;
    using EditorTest::window;
    QList<QToolBar*> barsOf(QWidget* root, QWidget* without) {
        QList<QToolBar*> bars;
        for (QToolBar* bar : root->findChildren<QToolBar*>())
            if (!without || !without->isAncestorOf(bar))
                bars << bar;
        return bars;
    }
    std::unique_ptr<TFormMain> main;
};

QImage pictureOf(const QToolButton* button) {
    return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_P(ToolBarPictures, EveryButtonShowsAPictureOfItsOwnAndATip) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const QList<QToolBar*> bars = GetParam().bars(*this);
    ASSERT_FALSE(bars.isEmpty());
    QList<std::pair<QString, QImage>> seen;
    for (QToolBar* bar : bars)
        for (QAction* action : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (action->isSeparator() || !button)
                continue;
            const QString name = button->defaultAction() ? button->defaultAction()->text() : button->toolTip();
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_FALSE(button->toolTip().isEmpty());
            const QImage picture = pictureOf(button);
            for (const auto& [other, image] : std::as_const(seen))
                EXPECT_NE(picture, image) << "the same picture as " << other.toStdString();
            seen.append({name, picture});
        }
    EXPECT_GE(seen.size(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ToolBarPictures,
    ::testing::Values(WindowCase{"MainWindow",
                                 [](ToolBarPictures& t) {
                                     t.main = std::make_unique<TFormMain>();
                                     return t.barsOf(t.main.get(), nullptr);
                                 }},
                      WindowCase{"SearchWindow", [](ToolBarPictures& t) { return t.barsOf(t.window, t.editor); }},
                      WindowCase{"ArticleEditor", [](ToolBarPictures& t) { return t.barsOf(t.editor, nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor's pictures, at the indexes its actions name, are told apart by their shapes,
// not only by colour.
class ToolBarPicturesOfTheEditor : public EditorTest {};

TEST_F(ToolBarPicturesOfTheEditor, HaveOutlinesOfTheirOwn) {
    ASSERT_TRUE(open());
    TImageList* images = editor->DatabaseImageList;
    ASSERT_EQ(images->Count(), 27);
    QList<QImage> outlines;
    for (int i = 0; i < images->Count(); ++i) {
        QImage outline = images->Image(i).convertToFormat(QImage::Format_Alpha8);
        EXPECT_FALSE(outline.isNull());
        for (int j = 0; j < outlines.size(); ++j)
            EXPECT_NE(outline, outlines[j]) << "pictures " << j << " and " << i;
        outlines << outline;
    }
}

} // namespace
} // namespace brimlextest
