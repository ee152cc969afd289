#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"

#include "foundation/ZylDropdownMenuButton.h"
#include "platform/Exception.h"
#include "platform/Package.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

TZylLeksBrimlexSubSorterar::TZylLeksBrimlexSubSorterar(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner), OraclePackageRediger(new platform::Package(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexSubSorterar"));
    SetCaption(QStringLiteral("Sorterar"));
    SetAllowedDockPlaces(DockTabs | DockBottom | DockRight);
    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));
    buildLayout();
    buildActions();
    UpdateActions();
}

void TZylLeksBrimlexSubSorterar::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBarSortering"));
    toolBar->addWidget(new QLabel(QStringLiteral("   Sortering"), toolBar));
    ComboBoxSortering = new QComboBox(toolBar);
    ComboBoxSortering->setObjectName(QStringLiteral("ComboBoxSortering"));
    ComboBoxSortering->setFixedWidth(150);
    toolBar->addWidget(ComboBoxSortering);
    ButtonOperasjonar = new TZylDropdownMenuButton(toolBar);
    ButtonOperasjonar->setObjectName(QStringLiteral("ButtonOperasjonar"));
    ButtonOperasjonar->setText(QStringLiteral("Operasjonar"));
    MenuOperasjonar = new QMenu(this);
    MenuOperasjonar->setObjectName(QStringLiteral("MenuOperasjonar"));
    ButtonOperasjonar->SetDropdownMenu(MenuOperasjonar);
    toolBar->addWidget(ButtonOperasjonar);
    layout->addWidget(toolBar);
    layout->addStretch();
    connect(ComboBoxSortering, &QComboBox::currentIndexChanged, this, [this] { UpdateActions(); });
}

QAction* TZylLeksBrimlexSubSorterar::addAction(const QString& caption, void (TZylLeksBrimlexSubSorterar::*work)()) {
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, [this, work] { ZylHandled([&] { (this->*work)(); }); });
    return action;
}

void TZylLeksBrimlexSubSorterar::buildActions() {
    ActionNewSort = addAction(QStringLiteral("Ny sorterar"), &TZylLeksBrimlexSubSorterar::NewSort);
    ActionFyllDataFraMetaordbok =
        addAction(QStringLiteral("Hent data frå Metaordbok"), &TZylLeksBrimlexSubSorterar::FyllDataFraMetaordbok);
    ActionSetSortName = addAction(QStringLiteral("Endre namn"), &TZylLeksBrimlexSubSorterar::SetSortName);
    ActionRefreshList = addAction(QStringLiteral("Frisk opp"), &TZylLeksBrimlexSubSorterar::RefreshSorterList);
    ActionDeleteSort = addAction(QStringLiteral("Slett sorterar"), &TZylLeksBrimlexSubSorterar::DeleteSort);
    MenuOperasjonar->addAction(ActionNewSort);
    MenuOperasjonar->addAction(ActionFyllDataFraMetaordbok);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionSetSortName);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionRefreshList);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionDeleteSort);
}

void TZylLeksBrimlexSubSorterar::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    if (services_)
        services_->AssignConnectionToAll(this);
}

void TZylLeksBrimlexSubSorterar::SetArtikkelId(int id) {
    artikkelId_ = id;
    RefreshSorterList();
}

void TZylLeksBrimlexSubSorterar::SetReadOnly(bool value) {
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    UpdateActions();
}

void TZylLeksBrimlexSubSorterar::RefreshSorterList() {
    const QSignalBlocker quiet(ComboBoxSortering);
    ComboBoxSortering->clear();
    if (services_) {
        const platform::PgResult sorters = BoundSelect(
            services_,
            QStringLiteral("select sorterar_namn, sorterar_id from v_sorterar where artikkel_id = $1::bigint order by sorterar_namn"),
            {artikkelId_});
        for (int row = 0; row < sorters.rowCount(); ++row)
            ComboBoxSortering->addItem(sorters.text(row, 0), sorters.text(row, 1).toLongLong());
    }
    ComboBoxSortering->setCurrentIndex(-1);
    UpdateActions();
}

void TZylLeksBrimlexSubSorterar::SelectSorter(long long sorterId) {
    ComboBoxSortering->setCurrentIndex(ComboBoxSortering->findData(sorterId));
}

long long TZylLeksBrimlexSubSorterar::CurrentSorterId() const {
    return ComboBoxSortering->currentIndex() < 0 ? 0 : ComboBoxSortering->currentData().toLongLong();
}

void TZylLeksBrimlexSubSorterar::CheckWriteAccess() {
    if (GetReadOnly())
        throw platform::Exception(QStringLiteral("Du har ikkje skrivetilgang"));
}

void TZylLeksBrimlexSubSorterar::UpdateActions() {
    const bool writable = !GetReadOnly();
    const bool selected = CurrentSorterId() >= 1;
    ActionNewSort->setEnabled(writable);
    for (QAction* action : {ActionFyllDataFraMetaordbok, ActionSetSortName, ActionDeleteSort})
        action->setEnabled(writable && selected);
    ActionRefreshList->setEnabled(true);
}

bool TZylLeksBrimlexSubSorterar::AskName(const QString& preset, QString& name) {
    bool ok = false;
    name = QInputDialog::getText(this, QStringLiteral("Ny sorterar"), QStringLiteral("Sorterarnamn"), QLineEdit::Normal,
                                 preset, &ok);
    return ok;
}

void TZylLeksBrimlexSubSorterar::NewSort() {
    CheckWriteAccess();
    QString name;
    if (!AskName(QStringLiteral("Ny sorterar"), name))
        return;
    const long long id = OraclePackageRediger->callIntegerFunction(
        QStringLiteral("sorterar_ny"),
        platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), artikkelId_}, {QStringLiteral("NAMN"), name}});
    RefreshSorterList();
    SelectSorter(id);
}

void TZylLeksBrimlexSubSorterar::FyllDataFraMetaordbok() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_fyll_data"),
                                        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
}

void TZylLeksBrimlexSubSorterar::SetSortName() {
    CheckWriteAccess();
    const long long id = CurrentSorterId();
    QString name;
    if (!AskName(ComboBoxSortering->currentText(), name))
        return;
    OraclePackageRediger->callProcedure(
        QStringLiteral("sorterar_namn"),
        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), id}, {QStringLiteral("NAMN"), name}});
    RefreshSorterList();
    SelectSorter(id);
}

void TZylLeksBrimlexSubSorterar::DeleteSort() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_slett"),
                                        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    RefreshSorterList();
}
