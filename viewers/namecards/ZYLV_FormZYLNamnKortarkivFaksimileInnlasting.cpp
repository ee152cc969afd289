#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivFaksimileInnlasting.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_MediaFiles.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/common/ZylImageView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr char NotLoaded[] = "Ikkje lasta";

QComboBox* listBox(QWidget* parent, const char* name, const zyl::Ref<IZylDBServices>& services, const QString& sql,
                   bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItem(QString());
    const std::unique_ptr<platform::DataSet> rows = services->OpenDataSet(sql);
    for (; !rows->eof(); rows->next())
        box->addItem(rows->field(0)->asString());
    return box;
}

} // namespace

TZYLNamnKortarkivFaksimileInnlasting::TZYLNamnKortarkivFaksimileInnlasting(const zyl::Ref<IZylDBServices>& services,
                                                                           int pictureTableId, const QString& schema,
                                                                           QWidget* parent)
    : QWidget(parent), clone_(services->CloneConnection()) {
    setObjectName(QStringLiteral("ZYLV_FormZYLNamnKortarkivFaksimileInnlasting"));
    setWindowTitle(QStringLiteral("Innlasting av faksimilar"));
    setAttribute(Qt::WA_DeleteOnClose);
    uploader_ = std::make_unique<TZylPhotoUploader>(zyl::Ref<IZylPhotoUploadingHandler>(), clone_, pictureTableId, schema);

    auto* layout = new QVBoxLayout(this);
    auto* defaults = new QFormLayout;
    archive_ = listBox(this, "ComboBoxStandardArkiv", clone_, QStringLiteral("select arkivnamn from v_arkiv order by arkivnamn"),
                       false);
    county_ = listBox(this, "ComboBoxStandardFylke", clone_, QStringLiteral("select fylke from v_fylker order by fylke"), false);
    district_ =
        listBox(this, "ComboBoxStandardHerred", clone_, QStringLiteral("select herred from v_herred order by herred"), true);
    defaults->addRow(QStringLiteral("Standard arkiv"), archive_);
    defaults->addRow(QStringLiteral("Standard fylke"), county_);
    defaults->addRow(QStringLiteral("Standard herred"), district_);
    layout->addLayout(defaults);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* filePage = new QWidget(pages);
    filePage->setObjectName(QStringLiteral("TabSheetFiler"));
    auto* fileLayout = new QVBoxLayout(filePage);
    auto* buttons = new QHBoxLayout;
    addFiles_ = new QPushButton(QStringLiteral("Legg til filer"), filePage);
    addFiles_->setObjectName(QStringLiteral("ButtonLeggTilFiler"));
    clear_ = new QPushButton(QStringLiteral("Tøm filliste"), filePage);
    clear_->setObjectName(QStringLiteral("ButtonClearFilliste"));
    start_ = new QPushButton(QStringLiteral("Start innlasting"), filePage);
    start_->setObjectName(QStringLiteral("ButtonStartInnlasting"));
    for (QPushButton* button : {addFiles_, clear_, start_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    fileLayout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal, filePage);
    files_ = new QTreeWidget(split);
    files_->setObjectName(QStringLiteral("dxTreeListFilliste"));
    files_->setHeaderLabels({QStringLiteral("Filnamn"), QStringLiteral("Status")});
    files_->setRootIsDecorated(false);
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_ = new ZylImageView(split);
    preview_->setObjectName(QStringLiteral("ImageEnViewFil"));
    split->setStretchFactor(1, 1);
    fileLayout->addWidget(split, 1);
    pages->addTab(filePage, QStringLiteral("Last frå filsystem"));
    layout->addWidget(pages, 1);

    connect(addFiles_, &QPushButton::clicked, this, [this] { ChooseFiles(); });
    connect(clear_, &QPushButton::clicked, files_, &QTreeWidget::clear);
    connect(start_, &QPushButton::clicked, this, [this] { StartLoading(); });
    connect(files_, &QTreeWidget::currentItemChanged, this, [this] { ShowFocusedFile(); });
}

TZYLNamnKortarkivFaksimileInnlasting::~TZYLNamnKortarkivFaksimileInnlasting() = default;

void TZYLNamnKortarkivFaksimileInnlasting::ChooseFiles() {
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("Velg filer"), lastFolder_,
                                                             QStringLiteral("tif (*.tif);;alle (*.*)"));
    AddFiles(chosen);
}

void TZYLNamnKortarkivFaksimileInnlasting::AddFiles(const QStringList& files) {
    for (const QString& file : files) {
        auto* row = new QTreeWidgetItem(files_, {file, QString::fromUtf8(NotLoaded)});
        files_->setCurrentItem(row);
        lastFolder_ = QFileInfo(file).absolutePath();
    }
}

void TZYLNamnKortarkivFaksimileInnlasting::ShowFocusedFile() {
    const QTreeWidgetItem* row = files_->currentItem();
    if (busy_ || !row)
        return;
    QFile file(row->text(0));
    preview_->LoadFromData(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    preview_->SetFitMode(ZylImageView::FitWindow);
}

void TZYLNamnKortarkivFaksimileInnlasting::SetBusy(bool busy) {
    busy_ = busy;
    // No second run, and no list changes under the running one.
    for (QPushButton* button : {addFiles_, clear_, start_})
        button->setEnabled(!busy);
}

qlonglong TZYLNamnKortarkivFaksimileInnlasting::LoadFile(const QString& fileName) {
    platform::Query insert;
    insert.setSession(zyl::queryInterface<IZylOracleDOADBServices>(clone_)->GetSession());
    insert.setSql(QStringLiteral(
        "begin :stadnamn_id := stadnamn_rediger.nytt_stadnamn(:arkivnamn, :fylke, :herred, :status); "
        "insert into v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
        "values (nextval('seq_bilete_id'), :stadnamn_id, 'Faksimile') returning bilete_id into :bilete_id; end;"));
    for (const char* name : {"arkivnamn", "fylke", "herred", "status"})
        insert.declareVariable(QString::fromLatin1(name), platform::otString);
    for (const char* name : {"stadnamn_id", "bilete_id"})
        insert.declareVariable(QString::fromLatin1(name), platform::otInteger);
    insert.setVariable(QStringLiteral("arkivnamn"), archive_->currentText());
    insert.setVariable(QStringLiteral("fylke"), county_->currentText());
    insert.setVariable(QStringLiteral("herred"), district_->currentText());
    insert.setVariable(QStringLiteral("status"), QStringLiteral("Skanna"));
    try {
        insert.execute();
        uploader_->UploadFile(zyl::Ref<IZYLFilename>(new TZYLFilename(fileName)),
                              insert.getVariable(QStringLiteral("bilete_id")).toString(),
                              QString::fromLatin1(ImageDescriptor), false);
        clone_->Commit();
    } catch (...) {
        // The card made for this file goes with it.
        clone_->Rollback();
        throw;
    }
    return insert.getVariable(QStringLiteral("stadnamn_id")).toLongLong();
}

void TZYLNamnKortarkivFaksimileInnlasting::StartLoading() {
    if (busy_)
        return;
    SetBusy(true);
    struct Done {
        TZYLNamnKortarkivFaksimileInnlasting* window;
        ~Done() { window->SetBusy(false); }
    } done{this};
    for (int i = 0; i < files_->topLevelItemCount(); ++i) {
        // Every row, whatever its status: a file loaded again makes another card.
        QTreeWidgetItem* row = files_->topLevelItem(i);
        made_ << LoadFile(row->text(0));
        row->setText(1, QStringLiteral("OK"));
        files_->setCurrentItem(row);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TZYLNamnKortarkivFaksimileInnlasting::closeEvent(QCloseEvent* event) {
    // Closing waits for the file being loaded: the run ends with it.
    if (busy_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
