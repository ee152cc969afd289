/*
 * Builds an about box with a page for the program and a page listing version records of loaded
 * modules. The constructor lays out both pages but leaves the module text empty; showEvent fills
 * it through FillVersionInfo, which filters the loaded files and has ZylVersionInfoLines format
 * them. A left click on the picture closes the box by way of the event filter.
 */
#include "shell/Forms/ZYLF_FVersionInfo.h"

#include "foundation/ZylBuiltInImage.h"
#include "foundation/ZylFileVersion.h"
#include "foundation/ZylLoadedModules.h"
#include "foundation/Zyl_Misc.h"
#include "shell/Units/ZYLF_UApplicationUnits.h"
#include "shell/Units/ZylShellResources.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TFormVersionInfo* FormVersionInfo = nullptr;

namespace {

const QString webAddress = QStringLiteral("https://zylvard.no/");

} // namespace

// Every file adds its version strings followed by three separator lines, so two files with five
// strings each give 2 * (5 + 3) = 16 lines. The separator also follows the last file.
QStringList ZylVersionInfoLines(const QStringList& moduleFiles) {
    QStringList lines;
    for (const QString& file : moduleFiles) {
        QStringList block;
        GetVersionInfoStrings(file, block);
        lines << block << QString() << QStringLiteral("--------------") << QString();
    }
    return lines;
}

TFormVersionInfo::TFormVersionInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormVersionInfo"));
    setWindowTitle(ZylProductName());
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages);

    auto* application = new QWidget(Pages);
    auto* applicationLayout = new QVBoxLayout(application);
    LblApplicationName = new QLabel(ZylProductName(), application);
    LblApplicationName->setObjectName(QStringLiteral("LblApplicationName"));
    QFont nameFont = LblApplicationName->font();
    // The name is shown at twice the default size: a 9-point font becomes 18.
    nameFont.setPointSize(nameFont.pointSize() * 2);
    nameFont.setBold(true);
    LblApplicationName->setFont(nameFont);
    LblVersion = new QLabel(
        QStringLiteral("Versjon ") + VersionNumberToString(GetFileVersionNumber(QCoreApplication::applicationFilePath())),
        application);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    LblHttpLink = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress), application);
    LblHttpLink->setObjectName(QStringLiteral("LblHttpLink"));
    LblHttpLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this on, the label would open the link itself and not emit linkActivated, so the
    // ShellOpen handler below would not be called.
    LblHttpLink->setOpenExternalLinks(false);
    connect(LblHttpLink, &QLabel::linkActivated, this, [](const QString& link) { ShellOpen(link); });
    PanelImage = new QFrame(application);
    PanelImage->setObjectName(QStringLiteral("PanelImage"));
    PanelImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* imageLayout = new QVBoxLayout(PanelImage);
    Image = new QLabel(PanelImage);
    Image->setObjectName(QStringLiteral("Image"));
    // Must come before the picture is read, since the picture lies under a built-in resource path.
    ZylInitShellResources();
    QPixmap picture = QPixmap::fromImage(ZylReadBuiltInImage(QStringLiteral(":/shell/splash.png"), "png"));
    // The top-left pixel's colour is the picture's background.
    picture.setMask(picture.createMaskFromColor(picture.toImage().pixelColor(0, 0), Qt::MaskInColor));
    Image->setPixmap(picture);
    Image->setFixedSize(picture.size());
    // A plain label has no click signal, so its mouse events are routed through eventFilter.
    Image->installEventFilter(this);
    imageLayout->addWidget(Image);
    for (QWidget* w : {static_cast<QWidget*>(LblApplicationName), static_cast<QWidget*>(LblVersion),
                       static_cast<QWidget*>(LblHttpLink), static_cast<QWidget*>(PanelImage)})
        applicationLayout->addWidget(w);
    Pages->addTab(application, QStringLiteral("Applikasjon"));

    VersionInfo = new QPlainTextEdit(Pages);
    VersionInfo->setObjectName(QStringLiteral("VersionInfo"));
    VersionInfo->setReadOnly(true);
    VersionInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    VersionInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VersionInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ActionCopy = new QAction(QStringLiteral("Kopier"), this);
    ActionCopy->setObjectName(QStringLiteral("ActionCopy"));
    // Copies the whole page whatever the user had marked, and leaves all of it selected.
    connect(ActionCopy, &QAction::triggered, this, [this] {
        VersionInfo->selectAll();
        VersionInfo->copy();
    });
    // The actions added to the text box make up its context menu, in place of the standard edit
    // menu.
    VersionInfo->setContextMenuPolicy(Qt::ActionsContextMenu);
    VersionInfo->addAction(ActionCopy);
    Pages->addTab(VersionInfo, QStringLiteral("Programmoduler"));
    // The dialog is held at its layout's preferred size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormVersionInfo::FillVersionInfo() {
    QStringList modules;
    // A version number of -1 marks a file without a version record; such modules are left out of
    // the page.
    for (const QString& file : ZylLoadedModules())
        if (GetFileVersionNumber(file) != -1)
            modules << file;
    VersionInfo->setPlainText(ZylVersionInfoLines(modules).join(QLatin1Char('\n')));
}

// The text is collected at each showing, so modules loaded since the last time are included.
void TFormVersionInfo::showEvent(QShowEvent* event) {
    FillVersionInfo();
    // Centres the box on the parent's top-level window. With that centre at (800, 500) and a box
    // of 400 by 300, whose own centre is (199, 149), the corner lands at (601, 351). Without a
    // parent the position is left alone.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Reacts to the release of the left button on the picture and consumes that event; everything else
// goes on to the base class.
bool TFormVersionInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
