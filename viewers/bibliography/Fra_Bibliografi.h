#pragma once
// The bibliography viewer: one record as a tree of the record and its fields in catalogue
// order, beside the record frame with the record's formatted lines.

#include "foundation/ZylImageList.h"
#include "schema/Fra_ObjectViewer.h"
#include "viewers/common/U_TreeNodeObjects.h"

class TFrameBibliografiHoved;
namespace platform {
class Query;
class TreeList;
} // namespace platform

// One field of the record: its code, running number and the caption texts of its sub-fields.
class TZylTreeNodeBibliografiFeltObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeBibliografiFeltObject(QObject* owner, qint64 biblId, const QString& feltkode, int lpnrFelt,
                                      const QString& feltText);
    qint64 BiblId() const { return biblId_; }
    QString Feltkode() const { return feltkode_; }
    int LpnrFelt() const { return lpnrFelt_; }
    QString FeltText() const { return feltText_; }

private:
    qint64 biblId_;
    QString feltkode_;
    int lpnrFelt_;
    QString feltText_;
};

class TBibliographyViewer : public TZylObjectViewerFrame {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TBibliographyViewer";

    TBibliographyViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TBibliographyViewer() override;

    // The id must be an integer; an unknown one leaves the tree empty.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    void ClearObject(bool newObject) override;

    qint64 CurrentBiblId() const { return currentBiblId_; }
    platform::TreeList* CardStructure() const { return cardStructure_; }
    TFrameBibliografiHoved* FrameHoved() const { return frameHoved_; }
    const TImageList& TreeImages() const { return treeImages_; }

protected:
    void BrowserChanged() override;

private:
    void LoadRecord();
    void ClearTree();

    qint64 currentBiblId_ = -1;
    TImageList treeImages_{16, 16};
    platform::TreeList* cardStructure_;
    TFrameBibliografiHoved* frameHoved_;
    platform::Query* recordQuery_;
    platform::Query* fieldQuery_;
};

// The viewer unit's initialization: adds the class to the bibliography package.
void RegisterBibliographyViewer();
