#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TZylHtmlViewerPrintController>& printController() {
    static std::unique_ptr<TZylHtmlViewerPrintController> controller;
    return controller;
}

} // namespace

void SetGridEnabled(QWidget* grid, bool enabled) {
    grid->setEnabled(enabled);
    const QPalette application = QApplication::palette();
    const QColor colour = application.color(enabled ? QPalette::Base : QPalette::Window);
    QPalette palette = grid->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    grid->setPalette(palette);
}

QString WrapInXmlTag(const QString& text, int selStart, int selLength, const QString& tag) {
    // Positions are taken within the text, as the form library's Insert takes them: before
    // its start at the start, past its end at the end; the end tag never before the start.
    const qsizetype start = std::clamp<qsizetype>(selStart, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(qsizetype(selStart) + selLength, start, text.size());
    QString result = text;
    result.insert(end, QStringLiteral("</") + tag + u'>');
    result.insert(start, u'<' + tag + u'>');
    return result;
}

TZylHtmlViewerPrintController& SharedPrintController() {
    if (!printController())
        printController() = std::make_unique<TZylHtmlViewerPrintController>();
    return *printController();
}

void ReleaseSharedUtilities() {
    printController().reset();
    ReleaseSharedHttpReceiver();
}
