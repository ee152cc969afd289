/*
 * Turns parsed HTML into rows of Qt labels and controls, and the controls back into "name=value"
 * pairs. setHtml replaces the page and walks the node tree once; text gathers in Page::run until a
 * control, a cell end or a row break places it as a label. Controls read inside a form leave a
 * Control whose closures read, reset and assign the widget, so formData, setFormData and submit
 * need not know widget kinds. Page owns the forms, the scroll area owns the widgets, and clear
 * replaces both.
 */
#include "platform/HtmlFormView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <vector>

namespace platform {

namespace {

QString attr(xmlNode* node, const char* name, bool* present = nullptr)
{
    // Keeps a missing attribute apart from an empty one: missing gives a null QString, value="" an
    // empty one that is not null. Callers use isNull() to choose defaults, such as "on" for a
    // check box.
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (present)
        *present = value != nullptr;
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

bool hasAttr(xmlNode* node, const char* name)
{
    bool present = false;
    attr(node, name, &present);
    return present;
}

QString nameOf(xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toLower();
}

QString textOf(xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

bool startsRow(const QString& tag)
{
    // walk breaks the row both before and after these tags. td and th are left out, so cells stay
    // side by side in the row of their tr.
    static const QStringList tags = {"p", "div", "br", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                     "li", "hr", "form", "table", "ul", "ol"};
    return tags.contains(tag);
}

// A text-like control takes the next value of its name.
QString takeFirst(QStringList& left) { return left.isEmpty() ? QString() : left.takeFirst(); }

} // namespace

// One control of a form: its successful pairs and its reset, read when asked.
struct HtmlFormView::Control {
    QString name;
    QWidget* widget = nullptr;       // null for hidden inputs
    bool submit = false;             // a submit button: successful only when activated
    bool pushButton = false;         // any button: successful only when it submits
    // Asked anew at each submit or formData, so it gives the live state. An empty list means no
    // pair at all; a list holding one empty text gives "name=".
    std::function<QStringList()> values;
    std::function<void()> reset;
    // Takes this control's values from those left for its name, in document order; none
    // left clears it.
    std::function<void(QStringList& left)> assign;
};

// Signal handlers keep raw Form pointers. Page holds each Form by unique_ptr, so they stay valid
// while more forms are added.
struct HtmlFormView::Form {
    QString action, target, enctype, method;
    std::vector<Control> controls;
    // One exclusive group per radio name in this form, so the same name in two forms makes two
    // independent choices.
    QHash<QString, QButtonGroup*> radioGroups;
};

struct HtmlFormView::Page {
    HtmlFormView* view;
    QWidget* body = nullptr;
    QVBoxLayout* rows = nullptr;
    QHBoxLayout* row = nullptr;
    QString run;                     // rich text not yet placed
    std::vector<std::unique_ptr<Form>> forms;
    Form* form = nullptr;            // the form being read

    void newRow()
    {
        // Pending text belongs to the row being left. An empty current row is reused, so
        // "<br><br>" leaves no blank row.
        flushRun();
        if (row && row->count() == 0)
            return;
        auto* holder = new QWidget(body);
        row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setAlignment(Qt::AlignLeft);
        rows->addWidget(holder);
    }

    void place(QWidget* widget)
    {
        flushRun();
        if (!row)
            newRow();
        row->addWidget(widget);
    }

    void flushRun()
    {
        if (run.trimmed().isEmpty()) {
            run.clear();
            return;
        }
        auto* label = new QLabel(run.trimmed(), body);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
        QObject::connect(label, &QLabel::linkActivated, view,
                         [v = view](const QString& url) { emit v->linkClicked(QUrl(url)); });
        // Cleared before newRow, which calls flushRun again: text still held here would be placed
        // again and the two would recurse without end.
        run.clear();
        if (!row)
            newRow();
        row->addWidget(label);
    }

    void submit(Form* f, const Control* activated)
    {
        QStringList results;
        for (const Control& c : f->controls) {
            // A hidden input has no widget and counts as enabled here; input() never adds a
            // disabled one.
            if (c.name.isEmpty() || (c.widget && !c.widget->isEnabled()))
                continue;
            // Compared by address, so `activated` must point into this form's controls, not to a
            // copy. With two submit buttons, only the clicked one adds its pair.
            if (c.pushButton && &c != activated)
                continue;
            for (const QString& v : c.values())
                results.append(c.name + QLatin1Char('=') + v);
        }
        const QString method = f->method.isEmpty() ? QStringLiteral("GET") : f->method.toUpper();
        emit view->formSubmit(f->action, f->target, f->enctype, method, results);
    }

    void submitFirst(Form* f)
    {
        // Enter in a line edit counts as a click on the form's first submit button, so that
        // button's pair is offered too. Without one, the form goes out with no button pair.
        for (const Control& c : f->controls)
            if (c.submit) {
                submit(f, &c);
                return;
            }
        submit(f, nullptr);
    }

    void addControl(Control control)
    {
        // Controls outside a form are shown but not recorded, so formData and submit never see
        // them.
        if (!form)
            return;
        form->controls.push_back(std::move(control));
    }

    void input(xmlNode* node)
    {
        const QString type = attr(node, "type").toLower();
        const QString name = attr(node, "name");
        const QString value = attr(node, "value");
        const bool disabled = hasAttr(node, "disabled");
        Form* f = form;
        Control c;
        c.name = name;
        if (type == "hidden") {
            // No widget holds this value, so the closures share one string: assign changes what
            // values returns, and reset puts the first value back.
            auto held = std::make_shared<QString>(value);
            c.values = [held] { return QStringList{*held}; };
            c.reset = [held, value] { *held = value; };
            c.assign = [held](QStringList& left) { *held = takeFirst(left); };
        } else if (type == "checkbox" || type == "radio") {
            const bool checked = hasAttr(node, "checked");
            QAbstractButton* box;
            QButtonGroup* group = nullptr;
            if (type == "checkbox") {
                box = new QCheckBox(body);
            } else {
                box = new QRadioButton(body);
                if (f) {
                    QButtonGroup*& g = f->radioGroups[name];
                    if (!g)
                        g = new QButtonGroup(body);
                    g->addButton(box);
                    group = g;
                }
            }
            box->setChecked(checked);
            const QString sent = value.isNull() ? QStringLiteral("on") : value;
            c.values = [box, sent] { return box->isChecked() ? QStringList{sent} : QStringList{}; };
            c.assign = [box, sent, group](QStringList& left) {
                if (group)
                    group->setExclusive(false);
                // A match is used up: with boxes "1" and "2" under one name and only "2" given,
                // the first is cleared and the second takes it.
                box->setChecked(left.removeOne(sent));
                if (group)
                    group->setExclusive(true);
            };
            // An exclusive group would keep a checked radio from being unchecked.
            c.reset = [box, checked, group] {
                if (group)
                    group->setExclusive(false);
                box->setChecked(checked);
                if (group)
                    group->setExclusive(true);
            };
            c.widget = box;
        } else if (type == "submit" || type == "reset" || type == "button" || type == "image") {
            if (type == "image")
                return;
            auto* button = new QPushButton(
                value.isNull() ? (type == "reset" ? QStringLiteral("Reset") : QStringLiteral("Submit")) : value, body);
            c.widget = button;
            c.submit = type == "submit";
            c.pushButton = true;
            c.values = [value] { return QStringList{value}; };
            // The reset handler calls this on every control without a check, and calling an empty
            // std::function would throw.
            c.reset = [] {};
            wireButton(button, type, f);
        } else if (type == "file") {
            return;
        } else {
            auto* edit = new QLineEdit(value, body);
            if (type == "password")
                edit->setEchoMode(QLineEdit::Password);
            if (hasAttr(node, "size"))
                edit->setMinimumWidth(attr(node, "size").toInt() * edit->fontMetrics().averageCharWidth());
            c.values = [edit] { return QStringList{edit->text()}; };
            c.reset = [edit, value] { edit->setText(value); };
            c.assign = [edit](QStringList& left) { edit->setText(takeFirst(left)); };
            c.widget = edit;
            if (f)
                QObject::connect(edit, &QLineEdit::returnPressed, view, [this, f] { submitFirst(f); });
        }
        if (c.widget) {
            c.widget->setEnabled(!disabled);
            place(c.widget);
        } else if (disabled) {
            // With no widget to carry the disabled state, a disabled hidden input is dropped here
            // instead.
            return;
        }
        addControl(std::move(c));
    }

    // Buttons find their control by position: the vector may grow after wiring.
    void wireButton(QPushButton* button, const QString& type, Form* f)
    {
        if (!f)
            return;
        // This count is the index addControl will give the button's control, so nothing may be
        // added in between: with two controls already read, the button gets index 2.
        const size_t index = f->controls.size();
        if (type == "submit")
            QObject::connect(button, &QPushButton::clicked, view,
                             [this, f, index] { submit(f, &f->controls.at(index)); });
        else if (type == "reset")
            QObject::connect(button, &QPushButton::clicked, view, [f] {
                for (const Control& c : f->controls)
                    c.reset();
            });
    }

    void button(xmlNode* node)
    {
        QString type = attr(node, "type").toLower();
        if (type.isEmpty())
            type = QStringLiteral("submit");
        auto* push = new QPushButton(textOf(node).simplified(), body);
        const QString value = attr(node, "value");
        Control c;
        c.name = attr(node, "name");
        c.widget = push;
        c.submit = type == "submit";
        c.pushButton = true;
        c.values = [value] { return QStringList{value}; };
        c.reset = [] {};
        push->setEnabled(!hasAttr(node, "disabled"));
        wireButton(push, type, form);
        place(push);
        // A plain button has no handler and needs no record. A submit button must get one, since
        // its handler looks the control up by index.
        if (type == "submit" || type == "reset")
            addControl(std::move(c));
    }

    void select(xmlNode* node)
    {
        QStringList labels, values;
        QList<bool> selected;
        for (xmlNode* o = node->children; o; o = o->next) {
            if (o->type != XML_ELEMENT_NODE || nameOf(o) != "option")
                continue;
            bool hasValue = false;
            const QString v = attr(o, "value", &hasValue);
            labels.append(textOf(o).simplified());
            values.append(hasValue ? v : textOf(o).simplified());
            selected.append(hasAttr(o, "selected"));
        }
        Control c;
        c.name = attr(node, "name");
        if (hasAttr(node, "multiple")) {
            auto* list = new QListWidget(body);
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            list->addItems(labels);
            auto restore = [list, selected] {
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setSelected(selected.at(i));
            };
            restore();
            list->setMaximumHeight(qMax(1, int(labels.size())) * list->fontMetrics().height() + 8);
            c.values = [list, values] {
                QStringList out;
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->isSelected())
                        out.append(values.at(i));
                return out;
            };
            c.reset = restore;
            c.assign = [list, values](QStringList& left) {
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setSelected(left.removeOne(values.at(i)));
            };
            c.widget = list;
        } else {
            auto* box = new QComboBox(body);
            box->addItems(labels);
            // The last option marked selected wins. With none marked, lastIndexOf gives -1 and
            // qMax turns it into the first option.
            const int initial = qMax(0, int(selected.lastIndexOf(true)));
            box->setCurrentIndex(labels.isEmpty() ? -1 : initial);
            c.values = [box, values] {
                return box->currentIndex() < 0 ? QStringList{} : QStringList{values.at(box->currentIndex())};
            };
            c.reset = [box, initial] { box->setCurrentIndex(initial); };
            // A value that matches no option gives -1: nothing is chosen and values returns no
            // pair. With no value left the search is for an empty text, so an option with value=""
            // is chosen if there is one.
            c.assign = [box, values](QStringList& left) { box->setCurrentIndex(int(values.indexOf(takeFirst(left)))); };
            c.widget = box;
        }
        c.widget->setEnabled(!hasAttr(node, "disabled"));
        place(c.widget);
        addControl(std::move(c));
    }

    void textarea(xmlNode* node)
    {
        const QString initial = textOf(node);
        auto* edit = new QPlainTextEdit(initial, body);
        // A missing rows attribute reads as 0 and becomes 2: at a line height of 16 that gives 2 *
        // 16 + 12 = 44 pixels, and rows="5" gives 92.
        edit->setMaximumHeight(qMax(2, attr(node, "rows").toInt()) * edit->fontMetrics().height() + 12);
        Control c;
        c.name = attr(node, "name");
        c.widget = edit;
        c.values = [edit] { return QStringList{edit->toPlainText()}; };
        c.reset = [edit, initial] { edit->setPlainText(initial); };
        c.assign = [edit](QStringList& left) { edit->setPlainText(takeFirst(left)); };
        edit->setEnabled(!hasAttr(node, "disabled"));
        place(edit);
        addControl(std::move(c));
    }

    void image(xmlNode* node, const ResourceHook& hook)
    {
        auto* label = new QLabel(body);
        const QString src = attr(node, "src");
        QPixmap picture;
        if (hook && !src.isEmpty())
            picture.loadFromData(hook(src));
        if (!picture.isNull())
            label->setPixmap(picture);
        else
            label->setText(attr(node, "alt").toHtmlEscaped());
        place(label);
    }

    void walk(xmlNode* node, const ResourceHook& hook)
    {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE) {
                // The parser has already decoded entities and run is rich text, so a "<" in the
                // page's text must be escaped again or it would read as markup.
                run += textOf(n).toHtmlEscaped();
                continue;
            }
            if (n->type != XML_ELEMENT_NODE)
                continue;
            const QString tag = nameOf(n);
            if (tag == "script" || tag == "style" || tag == "head" || tag == "title")
                continue;
            if (startsRow(tag))
                newRow();
            if (tag == "form") {
                forms.push_back(std::make_unique<Form>());
                Form* outer = form;
                // Controls met below go to this form. Afterwards `outer` is put back, null when
                // the form was not nested, so later controls belong to none.
                form = forms.back().get();
                form->action = attr(n, "action");
                form->target = attr(n, "target");
                form->enctype = attr(n, "enctype");
                form->method = attr(n, "method");
                walk(n->children, hook);
                flushRun();
                form = outer;
            } else if (tag == "input") {
                input(n);
            } else if (tag == "button") {
                button(n);
            } else if (tag == "select") {
                select(n);
            } else if (tag == "textarea") {
                textarea(n);
            } else if (tag == "img") {
                image(n, hook);
            } else if (tag == "a" && hasAttr(n, "href")) {
                run += QStringLiteral("<a href=\"%1\">").arg(attr(n, "href").toHtmlEscaped());
                walk(n->children, hook);
                run += QStringLiteral("</a>");
            } else if (tag == "b" || tag == "strong" || tag == "i" || tag == "em" || tag == "u") {
                run += QStringLiteral("<%1>").arg(tag);
                walk(n->children, hook);
                run += QStringLiteral("</%1>").arg(tag);
            } else if (tag == "hr") {
                auto* line = new QFrame(body);
                line->setFrameShape(QFrame::HLine);
                place(line);
            } else {
                walk(n->children, hook);
            }
            // What follows a row tag starts on a new row. A cell end only places its text, so each
            // cell gets its own label and the next one stands to its right.
            if (startsRow(tag))
                newRow();
            else if (tag == "td" || tag == "th")
                flushRun();
        }
    }
};

HtmlFormView::HtmlFormView(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    // Makes the first, empty page, so page_ is never null and the other methods use it unchecked.
    clear();
}

HtmlFormView::~HtmlFormView() = default;

void HtmlFormView::clear()
{
    page_ = std::make_unique<Page>();
    page_->view = this;
    page_->body = new QWidget;
    page_->rows = new QVBoxLayout(page_->body);
    page_->rows->setAlignment(Qt::AlignTop);
    setWidget(page_->body);   // deletes the previous page's widgets
}

int HtmlFormView::formCount() const { return int(page_->forms.size()); }

QStringList HtmlFormView::formData(int index) const
{
    QStringList pairs;
    // at() throws std::out_of_range when there is no such form, also for a negative index, which
    // becomes a huge size_t.
    for (const Control& c : page_->forms.at(size_t(index))->controls) {
        if (c.name.isEmpty() || c.pushButton || (c.widget && !c.widget->isEnabled()))
            continue;
        for (const QString& v : c.values())
            pairs.append(c.name + QLatin1Char('=') + v);
    }
    return pairs;
}

void HtmlFormView::setFormData(int index, const QStringList& pairs)
{
    QHash<QString, QStringList> byName;
    for (const QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Only the first equals sign splits: "a=b=c" is name "a" with value "b=c".
        byName[equals < 0 ? pair : pair.left(equals)].append(equals < 0 ? QString() : pair.mid(equals + 1));
    }
    // The list goes by reference, so controls of one name draw from what earlier ones left.
    // Buttons have no assign and are skipped; disabled controls are filled, though formData leaves
    // them out.
    for (const Control& c : page_->forms.at(size_t(index))->controls)
        if (c.assign && !c.name.isEmpty())
            c.assign(byName[c.name]);
}

void HtmlFormView::setHtml(const QByteArray& html)
{
    clear();
    // Recover mode builds a tree from faulty markup too, and NONET keeps the parser off the
    // network. If no tree comes back, the page stays blank as clear left it.
    htmlDocPtr doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
                                        | HTML_PARSE_NONET);
    if (!doc)
        return;
    // Pictures are fetched during this walk, so the resource hook must be set before setHtml is
    // called.
    page_->walk(xmlDocGetRootElement(doc), hook_);
    page_->flushRun();
    // Labels and closures hold QString copies, so nothing points into the tree once it is freed.
    xmlFreeDoc(doc);
}

} // namespace platform
