#pragma once
// "Ny artikkel": headword, article type, homograph number and optionally the
// meta-dictionary article of a new article or sub-article, the latter found through a
// search dialog over the meta-dictionary's forms. One instance serves every editor; it
// writes nothing to the database.

#include "foundation/ZylInterface.h"

#include <QDialog>
#include <QString>

class IZylDBServices;
class QAction;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TZylSearchDialog;

class TZylLeksBrimlexNyArtikkelDialog : public QDialog {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexNyArtikkelDialog(QWidget* parent = nullptr);
    ~TZylLeksBrimlexNyArtikkelDialog() override;

    // The services the meta-dictionary search runs on; replaced on every call.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    // Before every showing: on checks "Underoppslag" and leaves it the only type offered.
    void SetSubArticleMode(bool on);

    // "NORMALARTIKKEL", "TILVISINGSARTIKKEL", "FØRELEDDARTIKKEL", "ETTERLEDDARTIKKEL",
    // "UNDERARTIKKEL", or "" when no type is checked.
    QString GetArticleType() const;
    QString GetOppslagsform() const;
    int GetHomografnr() const;
    // The chosen meta-dictionary article, 0 for none.
    int GetMetaordbokId() const { return metaordbokId_; }

    // "&Finn metaordboksartikkel": searches the meta-dictionary's forms for the headword.
    void FindMetaArticle();

    TZylSearchDialog* SearchDialog() const { return searchDialog_; }
    QAction* OkAction() const { return okAction_; }

protected:
    // The fields start empty at every showing, not at every activation: the dialog is
    // activated again when the search dialog closes, after its choice was stored.
    void showEvent(QShowEvent* event) override;

private:
    void reset();
    void updateOk();

    QLineEdit* editOppslagsform_;
    QLineEdit* editMetaordbok_;
    QSpinBox* spinHomografnr_;
    QButtonGroup* types_;
    QRadioButton* radioUnderoppslag_;
    QAction* okAction_;
    TZylSearchDialog* searchDialog_;
    zyl::Ref<IZylDBServices> services_;
    int metaordbokId_ = 0;
};

// The shared dialog, made on first use; the package's finalization releases it.
TZylLeksBrimlexNyArtikkelDialog* GetNyArtikkelDialog();
void ReleaseNyArtikkelDialog();
