#pragma once
// The viewer of one paradigm of the tagger lexicon: its id, word class, explanation and
// example, its inflection group and its pattern, one line per inflection number with an
// editable code. The paradigm row is written by hand-built blocks so that a new group
// rebuilds the pattern; the full forms of every lemma of the paradigm are made again as
// background work. Every edit waits in the viewer's transaction for "Lagre".

#include "schema/Fra_CommonBasicObjectViewer.h"

class QAction;
class QComboBox;
class QLineEdit;
class TZYL_MetaController;
class TZylRecordActions;

namespace platform {
class DataSet;
}

class TZYLLeksTaggerParadigmeViewer : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLLeksTaggerParadigmeViewer";

    TZYLLeksTaggerParadigmeViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);

    platform::DataSet* Paradigm() const { return paradigm_; }
    platform::DataSet* Groups() const { return groups_; }
    platform::DataSet* Pattern() const { return pattern_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    QAction* RebuildFullformAction() const { return rebuildFullform_; }
    QAction* CountAction() const { return count_; }
    QComboBox* GroupBox() const { return groupBox_; }

    // The lemmas linked to the paradigm plus those with a special inflection of it.
    int CountLemmas();
    // The user's pick in "Bøyingsgruppe": a new group, once confirmed, replaces the pattern.
    void PickGroup(const QString& group);
    // "Generer fullformer": the changes saved first, then every lemma of the paradigm
    // made again in the background.
    void RebuildFullforms();

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;

private:
    void ApplyRow(char action, bool& applied);
    void ShowGroup();
    void FillGroups();
    void UpdateActions();
    QString ParadigmIdLiteral() const;

    platform::DataSet* paradigm_;
    platform::DataSet* groups_;
    platform::DataSet* pattern_;
    TZylRecordActions* recordActions_;
    QAction* rebuildFullform_;
    QAction* count_;
    QComboBox* groupBox_ = nullptr;
    QLineEdit* idEdit_ = nullptr;
    bool focusId_ = false;
};

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterParadigmViewer();
