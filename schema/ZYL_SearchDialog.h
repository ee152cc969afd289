#pragma once
// A search dialog that viewers keep at hand to let the user look up rows: a small tool
// window with a search-text box, a result grid, "&Gruppér" and "Auto&retur", "&Velge",
// "&Avbryt" and any custom buttons. The owner gives the SQL for a search text through
// OnQueryRequest; after OK it reads the chosen rows, whose dataset stays open.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class IZylDBServices;
class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class TZylAnchors;
class TZylDataSource;
class TZylGrid;
class TZylSearchDialog;
namespace platform {
class DataSet;
class Session;
}

enum TZylSearchDialogPosition { dpScreenCenter, dpDesktopCenter, dpMainFormCenter, dpOwnerFormCenter, dpActiveFormCenter };
enum TZylSearchDialogReopenPosition { roDefaultPosition, roLastPosition, roRelativeLastPosition };
enum TZylSearchDialogButtonPosition { bpRight, bpBottom };
enum TZylSearchDialogFocusedField { ffDefault, ffSearchText, ffSearchResult };
enum TZylSearchDialogAction { daNone, daSearch, daOk, daCancel };

// The modal results of the window, as the form library numbers them.
constexpr int kSearchDialogResultOk = 1;
constexpr int kSearchDialogResultCancel = 2;
constexpr int kSearchDialogResultYes = 6;

// A custom button: the push button is made with the item and goes with it.
class TZylSearchDialogCustomButton {
public:
    ~TZylSearchDialogCustomButton();
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Visible() const;
    void SetVisible(bool visible);   // lays the dialog out again
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QString ButtonName() const;
    void SetButtonName(const QString& name);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    QString Hint() const;
    void SetHint(const QString& hint);
    void Assign(const TZylSearchDialogCustomButton& source);

    QPushButton* button() const { return button_.get(); }

private:
    friend class TZylSearchDialogCustomButtons;
    TZylSearchDialogCustomButton(TZylSearchDialog* dialog, int number);

    TZylSearchDialog* dialog_;
    std::unique_ptr<QPushButton> button_;
    int modalResult_ = 0;
    int tag_ = 0;
};

class TZylSearchDialogCustomButtons {
public:
    explicit TZylSearchDialogCustomButtons(TZylSearchDialog* dialog) : dialog_(dialog) {}
    TZylSearchDialogCustomButton* Add();
    void Delete(int index);
    void Clear();
    int Count() const { return int(items_.size()); }
    TZylSearchDialogCustomButton* Items(int index) const { return items_.at(index).get(); }
    int IndexOf(const TZylSearchDialogCustomButton* item) const;

private:
    TZylSearchDialog* dialog_;
    std::vector<std::unique_ptr<TZylSearchDialogCustomButton>> items_;
};

struct TZylSearchDialogHeader {
    QString FieldName;
    QString Header;
    QString DisplayName() const { return Header + QStringLiteral(" [") + FieldName + QStringLiteral("]"); }
};

class TZylSearchDialog : public QObject {
    Q_OBJECT
public:
    // (var SearchString, var QueryString)
    using QueryRequest = std::function<void(QString& searchString, QString& queryString)>;
    using CustomButtonClick = std::function<void(TZylSearchDialog* sender, TZylSearchDialogCustomButton* button,
                                                 TZylSearchDialogAction& action)>;

    explicit TZylSearchDialog(QObject* owner = nullptr);
    ~TZylSearchDialog() override;

    // Runs the search first when AutoSearch is on and the text changed; with one row and
    // auto-return checked it answers true without a window. Else the window shows
    // modally: true when it closes with OK.
    bool Execute();
    QVariant GetFieldValue(const QString& fieldName);
    int SelectedCount();
    QVariant GetSelectedFieldValue(int index, const QString& fieldName);
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);

    platform::Session* Session() const;
    void SetSession(platform::Session* session);
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool AutoReturn() const;
    void SetAutoReturn(bool on);
    bool AutoSearch() const { return autoSearch_; }
    void SetAutoSearch(bool on) { autoSearch_ = on; }
    bool FieldAutoWidth() const { return fieldAutoWidth_; }
    void SetFieldAutoWidth(bool on) { fieldAutoWidth_ = on; }
    QString SearchText() const;
    void SetSearchText(const QString& text);
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& fieldName);
    QList<TZylSearchDialogHeader>& Headers() { return headers_; }
    QStringList& HiddenFields() { return hiddenFields_; }
    bool Debug() const { return debug_; }
    void SetDebug(bool on) { debug_ = on; }
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    int Width() const;
    void SetWidth(int width);
    int Heigth() const;
    void SetHeigth(int height);
    void SetConstraints(const QSize& minimum, const QSize& maximum);
    TZylSearchDialogFocusedField FocusedField() const { return focusedField_; }
    void SetFocusedField(TZylSearchDialogFocusedField field) { focusedField_ = field; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on);
    QString SearchTextLabel() const;
    void SetSearchTextLabel(const QString& caption);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    TZylSearchDialogButtonPosition ButtonPosition() const { return buttonPosition_; }
    void SetButtonPosition(TZylSearchDialogButtonPosition position);
    TZylSearchDialogCustomButtons& CustomButtons() { return customButtons_; }
    int ModalResult() const;
    TZylSearchDialogPosition Position() const { return position_; }
    void SetPosition(TZylSearchDialogPosition position) { position_ = position; }
    TZylSearchDialogReopenPosition ReopenPosition() const { return reopenPosition_; }
    void SetReopenPosition(TZylSearchDialogReopenPosition position) { reopenPosition_ = position; }

    QueryRequest OnQueryRequest;
    CustomButtonClick OnCustomButtonClick;
    std::function<void(TZylSearchDialog*)> AfterQuery;

    // The window and its parts, for the owner's looks and for tests.
    QDialog* window() const { return window_; }
    TZylGrid* grid() const { return grid_; }
    platform::DataSet* dataSet() const { return dataSet_; }
    QAction* searchAction() const { return action_; }

    // Places the controls for the present window size and button settings.
    void LayoutControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TZylSearchDialogCustomButton;
    void buildWindow();
    void RunQuery();
    bool HasExactlyOneRow();
    void PrepareResultGrid();
    void FocusDefaultControl();
    bool hasRows() const;
    void updateAction();
    void executeAction();
    void customButtonClicked(TZylSearchDialogCustomButton* item);
    void closeWithOk();
    void onShow();
    void SetDialogPosition();
    void CenterOnForm(QWidget* form);
    QPoint GetFormOrigin(QWidget* form) const;
    void SaveDialogPosition();
    QWidget* ownerForm() const;

    QDialog* window_;
    TZylAnchors* anchors_;
    platform::DataSet* dataSet_;
    TZylDataSource* dataSource_;
    QAction* action_;
    QLabel* label_;
    QLineEdit* edit_;
    QCheckBox* groupBox_;
    QCheckBox* autoReturnBox_;
    QPushButton* cancelButton_;
    QPushButton* okButton_;
    TZylGrid* grid_;
    TZylSearchDialogCustomButtons customButtons_;
    QList<TZylSearchDialogHeader> headers_;
    QStringList hiddenFields_;
    zyl::Ref<IZylDBServices> services_;

    bool autoSearch_ = false;
    bool fieldAutoWidth_ = false;
    QString keyField_;
    bool debug_ = false;
    TZylSearchDialogFocusedField focusedField_ = ffDefault;
    bool showHint_ = true;
    int buttonWidth_ = 75;
    TZylSearchDialogButtonPosition buttonPosition_ = bpBottom;
    TZylSearchDialogPosition position_ = dpOwnerFormCenter;
    TZylSearchDialogReopenPosition reopenPosition_ = roRelativeLastPosition;

    bool shownBefore_ = false;
    bool searchTextChanged_ = true;
    QPointer<QWidget> referenceForm_;
    int relativeTop_ = -1;
    int relativeLeft_ = -1;
};
