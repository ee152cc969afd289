#pragma once
// The viewer of one saved corpus excerpt: its wider context (widened by levels) and the
// literature of its text as HTML. Excerpts come only from the corpus search window,
// which "Søk i korpus" opens; here they are shown, stepped through and deleted.

#include "schema/Fra_CommonBasicObjectViewer.h"

class QAction;
class QSpinBox;
class QTextBrowser;
class TZYL_MetaController;
class TZylRecordActions;

namespace platform {
class DataSet;
class Query;
}

class TZYLLeksKorpus : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLLeksKorpus";

    TZYLLeksKorpus(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TZYLLeksKorpus() override;

    platform::DataSet* Excerpt() const { return excerpt_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    QAction* SearchCorpusAction() const { return searchCorpus_; }
    QSpinBox* Level() const { return level_; }
    QTextBrowser* ContextView() const { return context_; }
    QTextBrowser* LiteratureView() const { return literature_; }

    // The context at the chosen level and the literature of the shown excerpt.
    void ShowDetails();
    void SetActionTexts();

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;
    // A saved delete leaves nothing to show, and no row in the list.
    void Commit() override;

private:
    void SearchCorpus();
    QString QuotedSchema() const;

    platform::DataSet* excerpt_;
    platform::Query* details_;
    TZylRecordActions* recordActions_;
    QAction* searchCorpus_;
    QSpinBox* level_ = nullptr;
    QTextBrowser* context_ = nullptr;
    QTextBrowser* literature_ = nullptr;
};

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterExcerptViewer();
