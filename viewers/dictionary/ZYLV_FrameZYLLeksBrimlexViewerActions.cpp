// The article editor's record actions, its preview and edit panes and the field groups
// it hides in its sub-editors.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylMessage.h"
#include "platform/Exception.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexActionTexts.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"

#include <QAction>
#include <QSplitter>

// Hands out the record actions that recordActions_ owns, sets the Norwegian texts of these and the
// tree actions, and renders the current article into the preview pane. RefreshPreview reads the
// article as XML from the database and passes it through xslt_, whose style sheet
// SetDefaultStylesheet picks. Pane and field group state is kept outside the methods here: the
// panes' own hidden flags decide what is rendered and how the splitter is divided, and
// hiddenFieldGroups_ decides what the sub-editors show.
QAction* TZYLLeksBrimlexViewer::ActionNew() const { return recordActions_->NewAction; }
QAction* TZYLLeksBrimlexViewer::ActionCommit() const { return recordActions_->SaveAction; }
QAction* TZYLLeksBrimlexViewer::ActionRollback() const { return recordActions_->UndoAction; }
QAction* TZYLLeksBrimlexViewer::ActionPrevious() const { return recordActions_->PreviousAction; }
QAction* TZYLLeksBrimlexViewer::ActionNext() const { return recordActions_->NextAction; }

// The getters dereference recordActions_, so it has to exist before the texts are set.
void TZYLLeksBrimlexViewer::LocalizeActions() {
    ZylLeksBrimlexSetActionTexts(ActionPrevious(), QStringLiteral("Forrige"), QStringLiteral("Forrige|Vis forrige fra søkeresultat"));
    ZylLeksBrimlexSetActionTexts(ActionNext(), QStringLiteral("Neste"), QStringLiteral("Neste|Vis neste fra søkeresultat"));
    ZylLeksBrimlexSetActionTexts(ActionCommit(), QStringLiteral("Lagre"), QStringLiteral("Lagre|Lagre gjeldene objekt"));
    ZylLeksBrimlexSetActionTexts(ActionRollback(), QStringLiteral("Angre"), QStringLiteral("Angre|Angre alle endringer på gjeldene objekt"));
    ZylLeksBrimlexSetActionTexts(ActionNew(), QStringLiteral("Ny artikkel"), QStringLiteral("Ny|Opprett nytt objekt"));
    ZylLeksBrimlexSetActionTexts(ActionNyTyding, QStringLiteral("Ny tyding"), QStringLiteral("Ny tyding|Opprett ny tyding"));
    ZylLeksBrimlexSetActionTexts(ActionNyUndertyding, QStringLiteral("Ny undertyding"), QStringLiteral("Ny undertyding"));
    ZylLeksBrimlexSetActionTexts(ActionNyttUnderoppslag, QStringLiteral("Nytt underoppslag"), QStringLiteral("Nytt underoppslag"));
    ZylLeksBrimlexSetActionTexts(ActionSlettFraTre, QStringLiteral("Slett"), QStringLiteral("Slett|Slett objekt"));
}

void TZYLLeksBrimlexViewer::SetDefaultStylesheet() {
    try {
        xslt_->SetStylesheetURL(GetDBServices()->SelectString(
            QStringLiteral("select href from v_stylesheet where type = 'HTML' and felles = 1 and primarvalg = 1"),
            QString()));
    } catch (const std::exception& e) {
        // On failure the URL is cleared, so no earlier style sheet stays selected. The error ends
        // in a message and is not rethrown, so the caller carries on.
        xslt_->SetStylesheetURL(QString());
        const auto* error = dynamic_cast<const platform::Exception*>(&e);
        ZylShowMessage(QStringLiteral("Kan ikkje sette stilark: ")
                       + (error ? error->message() : QString::fromUtf8(e.what())));
    }
}

void TZYLLeksBrimlexViewer::RefreshPreview() {
    // A hidden preview is refreshed when it is shown.
    QString xml;
    // Without a shown preview or a current article the database is not asked. The empty text still
    // goes through Transform and setHtml, which replaces what the view held.
    if (!HTMLViewerArtikkel->isHidden() && !CurrentObjectID().isEmpty())
        xml = GetDBServices()->SelectString(
            QStringLiteral("select xml.artikkel2xml(") + CurrentObjectID() + QStringLiteral(") xml from dual"), QString());
    HTMLViewerArtikkel->setHtml(xslt_->Transform(xml, false));
}

void TZYLLeksBrimlexViewer::ArrangePanes() {
    // isHidden() reports the pane's own flag, so the answer holds even while the surrounding
    // window is not on screen.
    const bool previewShown = !HTMLViewerArtikkel->isHidden();
    const bool editShown = !PanelClientPCParent->isHidden();
    if (!previewShown || !editShown)
        return;   // the one shown fills the panel by itself
    // The preview gets one third and the form the rest less the handle: a width of 900 with a
    // handle of 5 gives 300 and 595.
    const int third = PanelRight->width() / 3;
    SplitterHtmlEdit->setSizes({third, third * 2 - SplitterHtmlEdit->handleWidth()});
}

// subSorterar_ is passed over here and in ShowFieldGroupAll, so its fields keep their state
// whatever the group switch says.
void TZYLLeksBrimlexViewer::HideFieldGroupAll(quint8 group) {
    for (TZylLeksBrimlexSubViewer* subViewer : SubViewers())
        if (subViewer != subSorterar_)
            subViewer->HideFieldGroup(group);
}

void TZYLLeksBrimlexViewer::ShowFieldGroupAll(quint8 group) {
    for (TZylLeksBrimlexSubViewer* subViewer : SubViewers())
        if (subViewer != subSorterar_)
            subViewer->ShowFieldGroup(group);
}

// Pushes the remembered state of group 0 out to the sub-editors again; the set itself is not
// changed.
void TZYLLeksBrimlexViewer::ApplyHiddenFieldGroups() {
    if (hiddenFieldGroups_.contains(0))
        HideFieldGroupAll(0);
    else
        ShowFieldGroupAll(0);
}
