#pragma once
// A row of buttons that move and edit the dataset behind a data source: first, prior,
// next, last, insert, delete, edit, post, cancel and refresh. Each button is enabled
// when its step makes sense in the dataset's state; a failing step is shown once and
// leaves the dataset as the step left it.

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;
class TZylDataSource;

class TZylDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit TZylDBNavigator(QWidget* parent = nullptr);

    TZylDataSource* dataSource() const { return dataSource_.data(); }
    void setDataSource(TZylDataSource* dataSource);
    // Only these buttons are shown (all at first).
    void setVisibleButtons(const QList<Button>& buttons);
    // Delete asks "Slette posten?" first (on at first).
    bool confirmDelete() const { return confirmDelete_; }
    void setConfirmDelete(bool on) { confirmDelete_ = on; }

    QToolButton* button(Button which) const { return buttons_.at(which); }
    // Runs the button's step as a click does.
    void click(Button which);
    void updateButtons();

private:
    void step(Button which);

    QPointer<TZylDataSource> dataSource_;
    QList<QToolButton*> buttons_;
    bool confirmDelete_ = true;
};
