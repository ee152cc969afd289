// The form view on one page with every kind of control: a submit sends the successful
// controls in document order, Enter acts as the first submit button, pictures come
// through the hook, links are reported and reset restores what the page said.
#include "platform/HtmlFormView.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives HtmlFormView as a user would and compares the fields it reports with those expected. The
// first test loads this page, finds the widgets made for it, works them and reads each submit from
// a signal spy. The later tests use a second page and skip the signals: they write a form with
// setFormData and read it with formData. Fields travel as "name=value" strings in document order,
// and forms are addressed by their index on the page.
const QByteArray kPage = QStringLiteral(R"(<html><head><title>T</title><script>alert(1)</script></head><body>
<p><img src="/logo.png" alt="Logo"> <a href="http://x.test/om">Om korpuset</a></p>
<form method="post" action="http://x.test/sok" target="_self" enctype="application/x-www-form-urlencoded">
<table><tr><td>Ord:</td><td><input type="text" name="ord" value="hus"></td></tr></table>
<input type="hidden" name="korpus" value="DEMO">
<select name="maks"><option>10</option><option selected value="50">femti</option></select>
<select name="felt" multiple><option selected>a</option><option>b</option><option selected>c</option></select>
<input type="checkbox" name="ja" checked><input type="checkbox" name="nei" value="n">
<input type="radio" name="r" value="1"><input type="radio" name="r" value="2" checked>
<input type="text" name="av" value="x" disabled>
<input type="file" name="fil">
<textarea name="merk">linje æ</textarea>
<input type="submit" name="sok" value="Søk"><input type="submit" name="sok2" value="Anna">
<input type="reset" value="Nullstill">
</form>
<form action="http://x.test/b"><input type="text" name="q"></form>
</body></html>)").toUtf8();

// findChildren searches the whole widget tree, whether or not a widget is visible. The tests pick
// controls by position in this list, so they rely on widgets being found in document order.
template <class W>
QList<W*> all(platform::HtmlFormView& view) { return view.widget()->findChildren<W*>(); }

// Matches the button's caption, which for these inputs is the value attribute and not the name:
// "Anna" finds the control named sok2. The first match wins, and null comes back when there is
// none.
QPushButton* button(platform::HtmlFormView& view, const QString& text)
{
    for (QPushButton* b : all<QPushButton>(view))
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(HtmlFormView, SubmitsTheSuccessfulControlsInDocumentOrder)
{
    platform::HtmlFormView view;
    QStringList asked;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // The hook must be in place before setHtml, since pictures are asked for while the page is
    // loaded. It receives the src as written, "/logo.png", not resolved against any address.
    view.setResourceHook([&](const QString& url) {
        asked << url;
        return png;
    });
    view.setHtml(kPage);
    view.show();

    EXPECT_EQ(asked, QStringList{"/logo.png"});
    bool picture = false;
    QLabel* link = nullptr;
    for (QLabel* l : all<QLabel>(view)) {
        picture = picture || !l->pixmap().isNull();
        if (l->text().contains("Om korpuset"))
            link = l;
    }
    EXPECT_TRUE(picture);
    ASSERT_TRUE(link);
    EXPECT_FALSE(view.widget()->findChildren<QWidget*>().isEmpty());
    // The three are ord, the disabled av and q in the second form. The hidden input has no line
    // edit either.
    EXPECT_EQ(all<QLineEdit>(view).size(), 3);   // no widget for the file input

    // The arguments of formSubmit are, from 0 to 4: action, target, enctype, method in capitals
    // and the list of fields. The spy keeps earlier signals, so each later submit is read at the
    // next index.
    QSignalSpy submits(&view, &platform::HtmlFormView::formSubmit);
    QSignalSpy links(&view, &platform::HtmlFormView::linkClicked);
    emit link->linkActivated("http://x.test/om");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toUrl(), QUrl("http://x.test/om"));

    // What is missing matters as much: av is disabled, nei and the first radio button are
    // unchecked, and fil has no file. An option's value goes before its text, so maks gives 50 and
    // not "femti", while the options of felt have only their text. A checked box without a value
    // sends "on".
    const QStringList common = {"ord=hus", "korpus=DEMO", "maks=50", "felt=a", "felt=c", "ja=on", "r=2",
                                QStringLiteral("merk=linje æ")};
    ASSERT_TRUE(button(view, "Anna"));
    button(view, "Anna")->click();
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits.at(0).at(0).toString(), "http://x.test/sok");
    EXPECT_EQ(submits.at(0).at(1).toString(), "_self");
    EXPECT_EQ(submits.at(0).at(2).toString(), "application/x-www-form-urlencoded");
    EXPECT_EQ(submits.at(0).at(3).toString(), "POST");
    EXPECT_EQ(submits.at(0).at(4).toStringList(), common + QStringList{"sok2=Anna"});

    // Enter in the text field: the first submit button.
    QLineEdit* ord = all<QLineEdit>(view).at(0);
    ord->setText("sol");
    // Emitting the signal directly stands for the Enter key and needs neither focus nor an active
    // window.
    emit ord->returnPressed();
    ASSERT_EQ(submits.size(), 2);
    QStringList first = common + QStringList{QStringLiteral("sok=Søk")};
    first[0] = "ord=sol";
    EXPECT_EQ(submits.at(1).at(4).toStringList(), first);

    // Changed controls, then reset: the page's values again.
    all<QCheckBox>(view).at(1)->setChecked(true);
    all<QRadioButton>(view).at(0)->setChecked(true);
    all<QComboBox>(view).at(0)->setCurrentIndex(0);
    // Item 1 is "b", the one option of felt the page leaves unselected.
    all<QListWidget>(view).at(0)->item(1)->setSelected(true);
    all<QPlainTextEdit>(view).at(0)->setPlainText("anna");
    // The text field still holds "sol" from the Enter step, so the reset has to bring back "hus"
    // as well for the third submit to equal the first.
    button(view, "Nullstill")->click();
    button(view, "Anna")->click();
    ASSERT_EQ(submits.size(), 3);
    EXPECT_EQ(submits.at(2).at(4).toStringList(), common + QStringList{"sok2=Anna"});

    // The second form has no method: GET; Enter without a submit button sends the fields.
    QLineEdit* q = all<QLineEdit>(view).at(2);
    q->setText("x y");
    // This form has its own fields only: nothing from the first form may appear in the list, and
    // no button is added.
    emit q->returnPressed();
    ASSERT_EQ(submits.size(), 4);
    EXPECT_EQ(submits.at(3).at(3).toString(), "GET");
    EXPECT_EQ(submits.at(3).at(4).toStringList(), QStringList{"q=x y"});

    view.clear();
    // No events are processed after clear, so the buttons must already be out of the widget tree
    // when it returns.
    EXPECT_TRUE(all<QPushButton>(view).isEmpty());
}

} // namespace

namespace {

// Two inputs share the name "two", to show how values are dealt out among controls of one name.
// The second form is there to show that writing to form 0 leaves form 1 alone.
const QByteArray kRunForm = QStringLiteral(R"(<html><body>
<form><input type="text" name="t" value="a"><textarea name="ta">x</textarea>
<input type="hidden" name="h" value="fast"><input type="checkbox" name="c" value="J">
<input type="radio" name="r" value="1" checked><input type="radio" name="r" value="2">
<select name="s"><option value="s1">S1</option><option value="s2" selected>S2</option></select>
<select name="m" multiple><option value="m1">M1</option><option value="m2">M2</option><option value="m3">M3</option></select>
<input type="text" name="two"><input type="text" name="two">
<input type="submit" name="go" value="Kjør"><input type="reset" value="Nullstill"><input type="button" name="b" value="B">
</form>
<form><input type="text" name="q" value="andre"></form>
</body></html>)").toUtf8();

} // namespace

// Each case replaces the form's whole content, so the page's own values (t=a, h=fast, s=s2) must
// not shine through where the list lacks a name.
TEST(HtmlFormView, FormDataShownIsReadBackAlike)
{
    // Values go to controls of the same name in document order: with only "two=en" the first input
    // gets "en" and the second becomes empty. The list read back follows the page, not the order
    // given. Texts and hidden fields are listed even when empty, while an unchecked box or a
    // select with nothing chosen is left out, as after "c=N" or "s=s9".
    const struct {
        const char* name;
        QStringList shown;
        QStringList read;
    } cases[] = {
        {"every kind",
         {"t=b", "ta=første\nandre", "h=ny", "c=J", "r=2", "s=s1", "m=m1", "m=m3", "two=en", "two=to"},
         {"t=b", "ta=første\nandre", "h=ny", "c=J", "r=2", "s=s1", "m=m1", "m=m3", "two=en", "two=to"}},
        // Names missing from the list are cleared: empty texts, nothing chosen.
        {"nothing", {}, {"t=", "ta=", "h=", "two=", "two="}},
        {"one of two of a name, out of order", {"two=en", "r=1", "t=a"},
         {"t=a", "ta=", "h=", "r=1", "two=en", "two="}},
        {"values no option has", {"s=s9", "m=m9", "c=N", "r=3"}, {"t=", "ta=", "h=", "two=", "two="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so that no case starts from the values an earlier one left.
        platform::HtmlFormView view;
        view.setHtml(kRunForm);
        ASSERT_EQ(view.formCount(), 2);
        view.setFormData(0, c.shown);
        EXPECT_EQ(view.formData(0), c.read);
        // The other form keeps its own.
        EXPECT_EQ(view.formData(1), QStringList{"q=andre"});
    }
}

// Unlike the submits above, formData names no button, as none was clicked. The unchecked box c and
// the multiple select m, with nothing selected, are left out.
TEST(HtmlFormView, FormDataIsThePagesOwnBeforeAnyIsShownAndNoFormsGiveNone)
{
    platform::HtmlFormView view;
    view.setHtml(kRunForm);
    // No button, the empty texts as "name=".
    EXPECT_EQ(view.formData(0), (QStringList{"t=a", "ta=x", "h=fast", "r=1", "s=s2", "two=", "two="}));
    // Loading a second page into the same view must drop the two forms of the first.
    view.setHtml("<html><body><p>Ingen skjema</p></body></html>");
    EXPECT_EQ(view.formCount(), 0);
    view.clear();
    EXPECT_EQ(view.formCount(), 0);
}
