#pragma once
// The meta-article viewer: one meta-dictionary article as a tree (the article, its
// language forms with their headword forms and word elements, and one row per
// connection table that holds rows of the article) beside a stack of editor frames.
// Every change stays in the open transaction until "Lagre data"; leaving a changed
// article asks to save.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylImageList.h"
#include "schema/Fra_ObjectViewer.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

#include <memory>
#include <vector>

class QAction;
class QMenu;
class TFormLeksMetaordbokNormaliser;
class TFrameMetaArticleBasis;
class TFrameMetaArticleConnect;
class TFrameMetaArticleWord;
class TFrameMetaArticleWordElements;
class TLeksMetaArticleConnectionList;
class TZylActionDelete;
class TZylActionHandler;
class TZylBasicTreeNodeObject;
class TZylBasicTreeNodeObjectViewerFrame;
class TZylDropdownMenuButton;
class TZylStackedPanelControl;
class TZylTableObjectsDragObject;
namespace platform {
class DragControlObject;
class Query;
class TreeList;
class TreeListNode;
} // namespace platform

class TLeksMetaArticleViewer : public TZylObjectViewerFrame {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TLeksMetaArticleViewer";

    TLeksMetaArticleViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TLeksMetaArticleViewer() override;

    // Closes the current article (asking to save), then loads the one of the id: an
    // empty id only closes, one that is no integer raises and leaves the tree empty.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    // Closes asking to save ("Lagring avbroten" when cancelled); a new article is made.
    void ClearObject(bool newArticle) override;
    void CloseQuery(TCloseAction& action) override;
    // The own clone when the viewer has one, else the browser's.
    zyl::Ref<IZylDBServices> GetDBServices() override;

    // Posts, then asks "Artikkel endra" when changes are pending (or rolls them back
    // without asking); false when the user cancelled. Then the tree is emptied.
    bool CloseCurrentObject(bool askSave);
    // Post, and commit when changes are pending.
    void Commit();
    // Drops the changes and loads the same article again.
    void Rollback();
    // A new language form's headword "(nytt oppslag)", under the language row above the
    // focused row, else the first one, else a new "Nynorsk".
    void NewWord();
    // A new element "(ny orddel)" below the focused form or element; a form without an
    // analysis gets its root first.
    void NewWordElement();
    // The focused row's object deletes its data and the row goes; nothing is committed.
    void DeleteNode();
    // Deletes the articles no connection table refers to, after telling how many;
    // "&Slett tomme" commits the session, anything else rolls it back.
    void RemoveEmptyArticles();
    // Connects the objects of the table (each id its key values joined by ",") to the
    // shown article with status "ok"; answers the rows inserted. One already connected is
    // passed over silently; an id with the wrong number of parts raises "Feil antal
    // datakolonner" (rows inserted so far stay); any other error goes back to where the
    // call began. The table's row in the tree follows, and appears with its first row.
    int AddConnections(int tableId, const QStringList& objectIds);
    // The article row dragged out of the tree: the article table's object of the shown
    // id. Any other row starts no drag (none).
    TZylTableObjectsDragObject* StartArticleDrag();
    // A drag of another control's objects of a table the article can be connected to;
    // dropped, they are added as by AddConnections.
    bool AcceptsDrop(platform::DragControlObject* drag);
    void DropObjects(platform::DragControlObject* drag);
    // The normaliser on a clone of the viewer's session, sharing its connection tables.
    TFormLeksMetaordbokNormaliser* OpenNormaliser();
    // The enable rules of the actions, run in the idle cycle.
    void UpdateActions();

    int ArticleId() const { return articleId_; }
    QString LastNodeClass() const { return lastNodeClass_; }
    zyl::Ref<IZylDBServices> OwnDBServices() const { return ownDBServices_; }
    const std::shared_ptr<TLeksMetaArticleConnectionList>& Connections() const { return connections_; }
    platform::TreeList* ArticleStructure() const { return articleStructure_; }
    TZylStackedPanelControl* StackedPanelControl() const { return stack_; }
    TFrameMetaArticleBasis* FrameArticle() const { return frameArticle_; }
    TFrameMetaArticleWord* FrameWord() const { return frameWord_; }
    TFrameMetaArticleWordElements* FrameWordElements() const { return frameWordElements_; }
    TFrameMetaArticleConnect* FrameConnect() const { return frameConnect_; }
    QMenu* TreePopupMenu() const { return treePopupMenu_; }
    QAction* ActionNewCard() const { return actionNewCard_; }
    QAction* ActionNewWord() const { return actionNewWord_; }
    QAction* ActionNewWordElement() const { return actionNewWordElement_; }
    QAction* ActionCommit() const { return actionCommit_; }
    QAction* ActionRollback() const { return actionRollback_; }
    QAction* ActionRemoveEmptyArticles() const { return actionRemoveEmptyArticles_; }
    QAction* ActionNormalize() const { return actionNormalize_; }
    QAction* ActionGrouping() const { return actionGrouping_; }
    TZylActionDelete* ActionDelete() const { return actionDelete_; }
    const TImageList& TreeImages() const { return treeImages_; }

protected:
    void BrowserChanged() override;

private:
    void LoadConnectionDefinitions();
    void LoadArticle();
    void LoadWords(platform::TreeListNode* articleNode);
    void LoadWordElements(int parentLeddId, platform::TreeListNode* parentNode);
    void LoadConnections(platform::TreeListNode* articleNode);
    platform::TreeListNode* AddNode(TZylBasicTreeNodeObject* object, platform::TreeListNode* parent);
    void FocusNode(platform::TreeListNode* node);
    // Makes a new article and loads it with its first headword form.
    void NewArticle();
    bool HasPendingChanges();
    void Idle(QObject* sender, bool& done);

    int articleId_ = -1;
    QString lastNodeClass_;
    zyl::Ref<IZylDBServices> ownDBServices_;
    std::shared_ptr<TLeksMetaArticleConnectionList> connections_;

    TImageList treeImages_{16, 16};
    platform::TreeList* articleStructure_;
    TZylStackedPanelControl* stack_;
    platform::Query* query_;
    QMenu* treePopupMenu_;
    TZylDropdownMenuButton* newButton_;
    QAction* actionNewCard_;
    QAction* actionNewWord_;
    QAction* actionNewWordElement_;
    QAction* actionCommit_;
    QAction* actionRollback_;
    QAction* actionPrevious_;
    QAction* actionNext_;
    QAction* actionRemoveEmptyArticles_;
    QAction* actionNormalize_;
    QAction* actionGrouping_;
    TZylActionDelete* actionDelete_;
    TZylActionHandler* structureActionHandler_;

    TFrameMetaArticleBasis* frameArticle_ = nullptr;
    TFrameMetaArticleWord* frameWord_ = nullptr;
    TFrameMetaArticleWordElements* frameWordElements_ = nullptr;
    TFrameMetaArticleConnect* frameConnect_ = nullptr;
    // In the order they get their services.
    std::vector<TZylBasicTreeNodeObjectViewerFrame*> frames_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TLeksMetaArticleViewer::Idle)};
};

// The viewer unit's initialization: adds the class to the meta-dictionary package.
void RegisterLeksMetaArticleViewer();
