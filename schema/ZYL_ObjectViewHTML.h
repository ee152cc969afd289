#pragma once
// An object shown as the document the database writes for it. The panel's browser asks
// for "internal://database/objectviewer.cgi?tabid=<id>&primarykey=<key>"; its own
// resource loading answers that, the documents linked from it ("display.cgi") and their
// pictures ("images.cgi", or "http") by queries on the session of the given services.
// The panel also prints, copies, keeps the user's default font in the settings and can
// show the HTML it received in a source window.
//
// No exception crosses Qt: the error of the document that SetPrimaryKey or
// ShowCurrentObject asked for is raised to their caller once the browser is done; an
// error of a followed link or of a picture is shown (once per picture), queued.

#include "foundation/ZylInterface.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QVariant>

#include <exception>

class IZylDBServices;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class TZYL_MetaController;
struct TZylHTMLRequest;
namespace platform {
class Query;
}

class TZylObjectViewHTML;

// The source window: the raw documents, each between two lines of asterisks.
class TZylObjectViewHTMLSource : public QWidget {
    Q_OBJECT
public:
    explicit TZylObjectViewHTMLSource(QWidget* parent = nullptr);
    void appendDocument(const QString& html);
    QString text() const;
    void clear();

private:
    QPlainTextEdit* memo_;
};

// The browser of the panel: it loads what the panel answers and follows only internal links.
class TZylObjectViewHTMLBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TZylObjectViewHTMLBrowser(TZylObjectViewHTML* view);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    TZylObjectViewHTML* view_;
};

class TZylObjectViewHTML : public QFrame {
    Q_OBJECT
public:
    // The word by which the presenters know this kind of client.
    static const char* const clientWord;

    explicit TZylObjectViewHTML(QWidget* parent = nullptr);
    ~TZylObjectViewHTML() override;

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    void SetMetaData(TZYL_MetaController* metaController);
    void SetTableID(int tableId) { tableId_ = tableId; }
    int TableID() const { return tableId_; }
    // Shows the object when the key differs from the one shown.
    void SetPrimaryKey(const QString& key);
    QString PrimaryKey() const { return primaryKey_; }
    void ShowCurrentObject();

    // The browser's answers: the document (a null QVariant for a protocol not served)
    // and a picture's bytes. Both raise.
    QVariant DocumentRequest(const QString& url);
    QVariant ImageRequest(const QString& url);

    // The print dialog, then PrintTo.
    void Print();
    // All pages, or the dialog's page range; a selection is refused.
    void PrintTo(QPrinter& printer);
    int PageCount(QPrinter& printer) const;

    void SelectFont();
    void ApplyFont(const QFont& font, const QColor& colour);
    void SaveFontSettings();
    void LoadFontSettings();

    QString DefFontName() const;
    int DefFontSize() const;
    // RGB as one integer, 0xRRGGBB.
    int DefFontColor() const;
    int DefBackground() const;
    void SetDefBackground(int rgb);

    QString RegistryKey() const { return registryKey_; }
    void SetRegistryKey(const QString& key) { registryKey_ = key; }
    bool ViewSource() const;
    void SetViewSource(bool on);
    bool ViewPopupMenu() const { return viewPopupMenu_; }
    void SetViewPopupMenu(bool on) { viewPopupMenu_ = on; }
    bool ViewSourceOnPopup() const;
    void SetViewSourceOnPopup(bool on);

    TZylObjectViewHTMLBrowser* browser() const { return browser_; }
    TZylObjectViewHTMLSource* sourceWindow() const { return source_; }
    QMenu* popupMenu() const { return popup_; }

private:
    friend class TZylObjectViewHTMLBrowser;
    // The browser's request, with any error kept for the caller or queued for the user.
    QVariant answer(int type, const QUrl& name);
    void navigate(const QUrl& url, bool raise);
    void showLater(const QString& message);
    QString packageDocument(const QString& package);
    QString runDocumentCall(const TZylHTMLRequest& request, QString& package);
    void createPopupMenu();

    TZylObjectViewHTMLBrowser* browser_;
    TZylObjectViewHTMLSource* source_;
    platform::Query* query_;
    QMenu* popup_ = nullptr;
    QAction* viewSourceItem_ = nullptr;
    zyl::Ref<IZylDBServices> services_;
    QPointer<TZYL_MetaController> metaController_;
    int tableId_ = 0;
    QString primaryKey_;
    QString registryKey_;
    bool viewPopupMenu_ = true;
    // Set while a caller's navigation runs: its document error goes back to it.
    bool callerWaits_ = false;
    std::exception_ptr pendingError_;
    QSet<QString> failedImages_;
};
