#pragma once
// The normaliser's search and replace: a regular expression over the listed articles'
// headword text and grammar proposes a new headword (with "$n" groups), divided into word
// elements at the split character, each with a grammar; "&Bytt ut" writes it behind a
// savepoint and goes on. Nothing is committed until "&Ok" and "&Lagre"; "&Avbryt" rolls
// every change back and loads the changed articles again.

#include "viewers/metadictionary/NormaliserArticleLoader.h"

#include <QDialog>
#include <QElapsedTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TFormLeksMetaordbokNormaliser;
class TNormaliserGrammarTable;
class TZylProgressDialog;

class TDlgSearchReplace : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSearchReplace(TFormLeksMetaordbokNormaliser* normaliser);

    void SetCurrentArticle(zylleksmetaordbok::NormaliserArticle* article);
    zylleksmetaordbok::NormaliserArticle* CurrentArticle() const { return current_; }

    // Writes the new headword of the current article, then finds the next match.
    void Replace();
    // Replace until no article is left; the first failure stops and is shown. While it
    // runs, the list shows the article at hand at most every kRunShowMs and the dialog is
    // painted then; the article last worked on is shown at the end.
    void ReplaceAll();
    static constexpr int kRunShowMs = 100;
    void FindNext();
    void Reset();
    // "&Ok": asks to save; "&Lagre" commits and closes, anything else keeps it open.
    void OkClicked();
    // "&Avbryt": rolls every change back, loads the changed articles again and closes.
    void CancelClicked();
    // The preview of the current article, computed when something changed.
    void UpdatePreview();
    bool CanReplace();
    int ChangedCount() const { return int(changed_.size()); }

    QComboBox* TextToFind() const { return textToFind_; }
    QComboBox* GrammarToFind() const { return grammarToFind_; }
    QCheckBox* IgnoreAnalysed() const { return ignoreAnalysed_; }
    QRadioButton* Backward() const { return backward_; }
    QComboBox* ReplaceWithText() const { return replaceWith_; }
    QTableWidget* ReplaceGrammar() const;
    TNormaliserGrammarTable* ReplaceGrammarEditor() const { return replaceGrammar_; }
    QRadioButton* SyncFirst() const { return syncFirst_; }
    QRadioButton* SyncLast() const { return syncLast_; }
    QRadioButton* SyncGrid() const { return syncGrid_; }
    QLineEdit* OriginalWord() const { return originalWord_; }
    QLineEdit* ChangeToWord() const { return changeToWord_; }
    QLabel* RegExpError() const { return regExpError_; }
    QTableWidget* WordElements() const;
    TNormaliserGrammarTable* WordElementsEditor() const { return wordElements_; }
    // Shown by "&Avbryt" while the changed articles are read again.
    TZylProgressDialog* ProgressDialog() const { return progress_; }
    QPushButton* ReplaceButton() const { return replaceButton_; }
    QPushButton* ReplaceAllButton() const { return replaceAllButton_; }

protected:
    void reject() override;

private:
    bool Matches(zylleksmetaordbok::NormaliserArticle* article);
    bool Apply();
    // Selects the current article in the list and, during a run, paints the progress.
    void ShowRunArticle();
    void BuildWordElements();
    void UpdateActions();
    QString HeadwordText(const zylleksmetaordbok::NormaliserArticle* article) const;

    TFormLeksMetaordbokNormaliser* normaliser_;
    zylleksmetaordbok::NormaliserArticle* current_ = nullptr;
    QList<zylleksmetaordbok::NormaliserArticle*> changed_;
    bool previewPending_ = true;
    // Set while "Bytt ut alle" runs: the time since the list last showed its article.
    QElapsedTimer* runShown_ = nullptr;

    QComboBox* textToFind_;
    QComboBox* grammarToFind_;
    QCheckBox* ignoreAnalysed_;
    QRadioButton* forward_;
    QRadioButton* backward_;
    QComboBox* replaceWith_;
    TNormaliserGrammarTable* replaceGrammar_;
    QRadioButton* syncFirst_;
    QRadioButton* syncLast_;
    QRadioButton* syncGrid_;
    QLineEdit* originalWord_;
    QLineEdit* changeToWord_;
    QLabel* regExpError_;
    TNormaliserGrammarTable* wordElements_;
    QPushButton* replaceButton_;
    QPushButton* replaceAllButton_;
    QPushButton* skipButton_;
    TZylProgressDialog* progress_;
};
