#pragma once
// Shows an HTML page that holds a form, with working form controls (a text browser shows
// none): the page is parsed with libxml2's HTML parser and laid out in rows, text runs
// as rich-text labels, table cells side by side. Links are not followed but reported;
// pictures come from the resource hook. A submit hands the form's successful controls
// to whoever listens; the view sends nothing itself. Scripts and file inputs are ignored.

#include <QByteArray>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

class HtmlFormView : public QScrollArea {
    Q_OBJECT
public:
    // The bytes of a picture, by its URL as the page writes it; empty bytes leave the
    // picture empty. The hook must not throw.
    using ResourceHook = std::function<QByteArray(const QString& url)>;

    explicit HtmlFormView(QWidget* parent = nullptr);
    ~HtmlFormView() override;

    void setResourceHook(ResourceHook hook) { hook_ = std::move(hook); }
    // Replaces what is shown; the page is read as UTF-8.
    void setHtml(const QByteArray& html);
    void clear();

    // The forms of the page, in document order.
    int formCount() const;
    // The successful controls of form `index` in document order as "name=value", never a
    // button; an empty text field gives "name=".
    QStringList formData(int index) const;
    // Shows the pairs in form `index`: a name's values go to its controls in document
    // order, a check box, radio or option is chosen exactly when its "name=value" is given,
    // and a control whose name has no pair is cleared.
    void setFormData(int index, const QStringList& pairs);

signals:
    void linkClicked(const QUrl& url);
    // The form's attributes as written (method upper-cased, "GET" when absent) and its
    // successful controls in document order as "name=value".
    void formSubmit(const QString& action, const QString& target, const QString& enctype,
                    const QString& method, const QStringList& results);

private:
    struct Control;
    struct Form;
    struct Page;
    ResourceHook hook_;
    std::unique_ptr<Page> page_;
};

} // namespace platform
