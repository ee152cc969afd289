#pragma once
// A headword form's row in the tree and its frame: the form, language form, level,
// period of validity and grammar. The row's picture tells the level and whether the
// form has run out; each keystroke in the form shows at once as the row's caption.

#include "viewers/common/Frm_TreeNodeObjects.h"

#include <QDateTime>

class QComboBox;
class QLabel;
class QDateEdit;
class QLineEdit;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TZylTreeNodeWordObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeWordObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int wordId, const QString& form);
    int WordId() const { return wordId_; }
    QString Form() const { return form_; }
    QString Level() const { return level_; }
    QString Language() const { return language_; }
    QDateTime ValidFrom() const { return validFrom_; }
    QDateTime ValidTo() const { return validTo_; }
    // 0 when the form has no analysis.
    int LeddId() const { return leddId_; }
    void SetForm(const QString& form);
    // Each sets the picture again.
    void SetLevel(const QString& level);
    void SetValidFrom(const QDateTime& from);
    void SetValidTo(const QDateTime& to);
    void SetLanguage(const QString& language) { language_ = language; }
    void SetLeddId(int leddId) { leddId_ = leddId; }

private:
    void MakeImage();

    int wordId_;
    QString form_;
    QString level_;
    QString language_;
    QDateTime validFrom_;
    QDateTime validTo_;
    int leddId_ = 0;
};

class TFrameMetaArticleWord : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameMetaArticleWord(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    platform::DataSet* DataSetGrammar() const { return grammar_; }
    QLabel* WordIdText() const { return wordId_; }
    QLineEdit* FormEdit() const { return form_; }
    QComboBox* LanguageCombo() const { return language_; }
    QComboBox* LevelCombo() const { return level_; }
    QDateEdit* FromEdit() const { return from_; }
    QDateEdit* ToEdit() const { return to_; }
    TZylGrid* GrammarGrid() const { return grammarGrid_; }

private:
    // The shown form's caption follows the edit.
    void FormEdited();

    platform::DataSet* dataSet_;
    platform::DataSet* languages_;
    platform::DataSet* levels_;
    platform::DataSet* grammar_;
    platform::DataSet* grammarLookup_;
    TZylDataSource* source_;
    TZylDataSource* languageSource_;
    TZylDataSource* levelSource_;
    TZylDataSource* grammarSource_;
    platform::Query* deleteQuery_;
    QLabel* wordId_;
    QLineEdit* form_;
    QComboBox* language_;
    QComboBox* level_;
    QDateEdit* from_;
    QDateEdit* to_;
    TZylGrid* grammarGrid_;
};
