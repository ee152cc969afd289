#pragma once
// The word frame: the word form, its definition and etymology, and the word's grammar
// codes and word types in two grids of their own. A grammar code is found through a
// search over the wished codes, or over all of them after "Vis alle".

#include "viewers/common/Frm_TreeNodeObjects.h"

class QLineEdit;
class QPlainTextEdit;
class TZylDataSource;
class TZylGrid;
class TZylSearchDialog;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TFrameLeksSetelOrd : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelOrd(QObject* owner);

    // Also opens the grids and fills the word-type pick list.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Deletes the word, its grammar and types with it, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    platform::DataSet* DataSetGrammar() const { return grammar_; }
    platform::DataSet* DataSetWordType() const { return wordType_; }
    QLineEdit* OrdformEdit() const { return ordform_; }
    TZylGrid* GrammarGrid() const { return grammarGrid_; }
    TZylGrid* WordTypeGrid() const { return wordTypeGrid_; }
    TZylSearchDialog* GrammarSearchDialog() const { return grammarDialog_; }
    // Whether the grammar search offers every code, or only the wished ones.
    bool ShowAll() const { return showAll_; }

private:
    // Searches the grammar codes from `text`; a chosen row goes into the current grammar
    // row (GRAM_ID, and GRAMMATIKK as `text`), a cancel raises the silent abort.
    void chooseGrammar(QString& text, bool autoReturn);

    platform::DataSet* dataSet_;
    platform::DataSet* grammar_;
    platform::DataSet* wordType_;
    TZylDataSource* source_;
    TZylDataSource* grammarSource_;
    TZylDataSource* wordTypeSource_;
    platform::Query* deleteQuery_;
    platform::Query* wordTypes_;
    QLineEdit* ordform_;
    QPlainTextEdit* definisjon_;
    QPlainTextEdit* etymologi_;
    TZylGrid* grammarGrid_;
    TZylGrid* wordTypeGrid_;
    TZylSearchDialog* grammarDialog_;
    bool showAll_ = false;
    bool choosingGrammar_ = false;
};
