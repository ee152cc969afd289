#pragma once
// Printing dictionary articles to PDF: "Generer utskrift" fetches the articles' XML from
// the database in the background, renders it with an XSL-FO style sheet (on the
// database server, or with the local FO program of the settings) and shows the PDF.
// It works on a clone of the caller's session, so it prints what is committed. The
// operation handler serves the article lists and, as the article printer, the editor.

#include "foundation/ZylInterface.h"
#include "schema/ZYL_OperationSystem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class IZylDBServices;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;
class TZylDOADBBackgroundThreadListener;

namespace platform {
class DatabaseError;
class PdfView;
class Query;
class Session;
} // namespace platform

// Prints one article; the editor's "Generer PDF" asks the print handler for it.
class IZYLLeksBrimlexArticlePrinter : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BBE4B83F-CFD4-4BE6-AFE1-B53605F77048}")
    virtual void PrintArticle(const zyl::Ref<IZylDBServices>& services, const QString& schema,
                              const QString& articleId) = 0;
};

// One XSL-FO style sheet of the style-sheet box.
struct TZYLLeksBrimlexStyleSheet {
    QString href;
    QString type;
    QString name;
};

class TZYLLeksBrimlexPrintGenerator : public QWidget {
    Q_OBJECT
public:
    explicit TZYLLeksBrimlexPrintGenerator(QWidget* parent = nullptr);
    // Writes the settings and deletes the shown PDF file.
    ~TZYLLeksBrimlexPrintGenerator() override;

    // Fetching the XML, rendering, or the local program running.
    bool IsBusy() const;
    // Takes the request: a new clone and style-sheet list when the schema changed, and
    // the ids of the arguments' objects in their order (or the one article id).
    void Prepare(const zyl::Ref<IZylDBServices>& services, const QString& schema, const QString& articleId,
                 const zyl::Ref<IZylOperationArguments>& arguments);
    // Shows the window in front and starts the generation once events are handled.
    void StartGeneration();
    void GenerateXML();
    // Renders the fetched XML with the chosen style sheet.
    void TransformToPDF();
    // Clears the view and deletes the current PDF file; one that cannot be deleted is
    // an internal error, reported once.
    void ClosePDF();

    QString Schema() const { return schema_; }
    QStringList IdList() const { return idList_; }
    QList<TZYLLeksBrimlexStyleSheet> StyleSheets() const { return styleSheets_; }
    QString PdfFile() const { return pdfFile_; }
    platform::Session* Session() const { return session_; }

    QComboBox* StyleSheetBox;
    QPlainTextEdit* Log;
    QCheckBox* CheckBoxLocal;
    QLineEdit* EditProgram;
    QPlainTextEdit* MemoCommandLine;
    QWidget* PanelSettings;
    QLabel* LabelOperation;
    QLabel* LabelStatus;
    QProgressBar* ProgressBar;
    platform::PdfView* PdfView;
    QAction* ActionCancel;
    QAction* ActionSettings;
    QAction* ActionChooseProgram;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void LogLine(const QString& text);
    void SetOperation(const QString& text, bool logged);
    void UpdateActions();
    void ChooseProgram();
    void StyleSheetChanged();
    void XmlFinished();
    void PdfFinished();
    void ThreadError(const platform::DatabaseError& error, const QString& caption);
    void ShowPdf();
    void RenderLocally(const TZYLLeksBrimlexStyleSheet& sheet);
    void RenderOnServer(const TZYLLeksBrimlexStyleSheet& sheet);
    void RemovePipe();

    QString schema_;
    zyl::Ref<IZylDBServices> services_;
    platform::Session* session_ = nullptr;
    zyl::Ref<IZylOperationArguments> arguments_;
    QString articleId_;
    QStringList idList_;
    QString xml_;
    QString pdfFile_;
    QList<TZYLLeksBrimlexStyleSheet> styleSheets_;
    bool fillingStyleSheets_ = false;
    bool error_ = true;
    bool localRunning_ = false;
    TZylDOADBBackgroundThreadListener* listener_;
    platform::Query* xmlQuery_;
    platform::Query* pdfQuery_;
};

// "ZYL_LEKS_BRIMLEX_UTSKRIFT" and the article printer. It owns the one print window,
// made at once; destroying the handler closes and deletes it.
class TZYLLeksBrimlexPrintOperations final : public TZylOperationBase, public IZYLLeksBrimlexArticlePrinter {
public:
    TZYLLeksBrimlexPrintOperations();
    ~TZYLLeksBrimlexPrintOperations() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override;
    void PrintArticle(const zyl::Ref<IZylDBServices>& services, const QString& schema,
                      const QString& articleId) override;

    // The print window, made on first use: the handler exists before any widget may.
    TZYLLeksBrimlexPrintGenerator* Window();

private:
    // False, with the window in front and the message shown, while it is busy.
    bool WindowFree();

    QPointer<TZYLLeksBrimlexPrintGenerator> window_;
};

namespace zylleksbrimlex {

// The print handler the editor's unit registered, while its registration holds it; none
// before that or after finalizing.
zyl::Ref<IZylOperationHandler> PrintHandler();
// The unit's initialization registers the print handler; finalizing forgets it.
void RegisterPrintHandler();
void ReleasePrintHandler();

} // namespace zylleksbrimlex
