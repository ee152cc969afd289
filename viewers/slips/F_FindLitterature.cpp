/*
 * Lets the user search the bibliography and hands back the id of the chosen record. The caller
 * gives the dialog its services first, which connect both queries and fill the list of search
 * fields, then runs it and asks for the selected id. Each search reopens one read-only data set
 * with the typed field and text, and the grid shows it through the data source. The grid's current
 * row is thereby the data set's current record, and the id is read from there even after the
 * dialog has closed.
 */
#include "viewers/slips/F_FindLitterature.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSelectLitteratureDlg::TSelectLitteratureDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      dataSet_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      fields_(new platform::Query(this)),
      searchField_(new QComboBox(this)),
      searchText_(new QLineEdit(this)),
      grid_(new TZylGrid(this)),
      search_(new QPushButton(QStringLiteral("&Søk"), this)),
      group_(new QPushButton(QStringLiteral("&Grupper"), this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this)),
      cancel_(new QPushButton(QStringLiteral("&Avbryt"), this))
{
    setObjectName(QStringLiteral("SelectLitteratureDlg"));
    setWindowTitle(QStringLiteral("Finn litteratur"));
    setMinimumSize(380, 280);
    dataSet_->setObjectName(QStringLiteral("DataSetLitterature"));
    // A record matching in several search fields is listed once.
    dataSet_->setSql(QStringLiteral("select distinct t1.bibl_id, forfattar, tittel from v_bibliografi t1, v_bibl_litt_sokefelt t2 "
                                    "where t1.bibl_id = t2.bibl_id and sokefelt like :sokefelt and tekst like :tekst "
                                    "order by forfattar, tittel, t1.bibl_id"));
    // Both variables are declared once here; Search gives them values before every opening.
    dataSet_->declareVariable(QStringLiteral("sokefelt"), platform::otString);
    dataSet_->declareVariable(QStringLiteral("tekst"), platform::otString);
    dataSet_->setReadOnly(true);
    source_->setDataSet(dataSet_);
    fields_->setSql(QStringLiteral("select distinct sokefelt from v_bibl_normarc_sokefelt order by sokefelt"));

    searchField_->setObjectName(QStringLiteral("ComboBoxSokefelt"));
    // Editable, so that a pattern can be typed as well as a listed name: the text is compared with
    // like.
    searchField_->setEditable(true);
    searchText_->setObjectName(QStringLiteral("EditSokjetekst"));
    searchField_->installEventFilter(this);
    searchText_->installEventFilter(this);
    grid_->setObjectName(QStringLiteral("GridLitterature"));
    grid_->setDataSource(source_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->installEventFilter(this);
    const struct {
        const char* field;
        const char* caption;
    } columns[] = {{"BIBL_ID", "Id"}, {"FORFATTAR", "Forfattar"}, {"TITTEL", "Tittel"}};
    for (const auto& c : columns) {
        TZylGridColumn* column = grid_->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
    }
    connect(grid_, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    search_->setDefault(true);
    // There is nothing to group before the first search, which enables the button.
    group_->setEnabled(false);
    connect(search_, &QPushButton::clicked, this, [this] { Search(); });
    connect(group_, &QPushButton::clicked, this, [this] { Group(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    auto* fieldLabel = new QLabel(QStringLiteral("Søkje&felt"), this);
    fieldLabel->setBuddy(searchField_);
    auto* textLabel = new QLabel(QStringLiteral("Søkje&tekst"), this);
    textLabel->setBuddy(searchText_);
    layout->addWidget(fieldLabel, 0, 0);
    layout->addWidget(searchField_, 0, 1);
    layout->addWidget(textLabel, 1, 0);
    layout->addWidget(searchText_, 1, 1);
    layout->addWidget(search_, 1, 2);
    layout->addWidget(grid_, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
}

void TSelectLitteratureDlg::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    // The same services again change nothing, so what the user has typed stays.
    if (services.get() == services_.get())
        return;
    services_ = services;
    searchField_->clear();
    if (!services)
        return;
    // Both need the connection before the field names can be read and a search can be run.
    services->AssignConnectionTo(dataSet_);
    services->AssignConnectionTo(fields_);
    fields_->execute();
    for (; !fields_->eof(); fields_->next())
        searchField_->addItem(fields_->fieldAsString(0));
    fields_->close();
    // Qt selects the first item added to an empty box. That is undone here, because an empty field
    // means a search in all fields.
    searchField_->setCurrentIndex(-1);
    searchField_->setEditText(QString());
}

bool TSelectLitteratureDlg::Execute() { return exec() == QDialog::Accepted; }

int TSelectLitteratureDlg::SelectedBiblId() const
{
    // Also the case when no search was made or OK was pressed on an empty result, so a true
    // Execute does not promise an id.
    if (!dataSet_->isActive() || dataSet_->isEmpty())
        return -1;
    return int(dataSet_->fieldByName(QStringLiteral("BIBL_ID"))->asInteger());
}

void TSelectLitteratureDlg::Search()
{
    dataSet_->close();
    // A new result starts as a plain list, even if the last one was grouped.
    L1ExpressGrid_SetGroupMode(grid_, false);
    const QString field = searchField_->currentText().trimmed();
    dataSet_->setVariable(QStringLiteral("sokefelt"), field.isEmpty() ? QStringLiteral("%") : field);
    // "Ibs" becomes "Ibs%" and finds texts beginning so; an empty text becomes "%" and matches
    // every text. A % typed by the user works as a wildcard too.
    dataSet_->setVariable(QStringLiteral("tekst"), searchText_->text().trimmed() + u'%');
    dataSet_->open();
    group_->setEnabled(true);
}

void TSelectLitteratureDlg::Group()
{
    L1ExpressGrid_SetGroupMode(grid_, true);
    // Stays off until the next search has removed the grouping.
    group_->setEnabled(false);
}

bool TSelectLitteratureDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter searches in the text fields and chooses in the result.
            if (watched == grid_)
                accept();
            else
                Search();
            // The key ends here. Passed on, it would also reach the dialog's default button, which
            // searches: a second search from the text fields, and a search instead of a choice
            // from the grid.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
