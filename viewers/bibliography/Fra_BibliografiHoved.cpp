/*
 * Shows a whole bibliographic record as read-only text, one line for each row of its line-format
 * query, and deletes the record when asked. The node object supplies the record id for both.
 * Showing a node also makes it the current one, which deletion requires, so ShowNodeObject must
 * come first.
 */
#include "viewers/bibliography/Fra_BibliografiHoved.h"

#include "foundation/ZYL_Errors.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/common/ZylNodeTreeViewerLayout.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TZylTreeNodeBibliografiHovedObject::TZylTreeNodeBibliografiHovedObject(IZylBasicTreeNodeObjectViewer* viewer,
                                                                       QObject* owner, qint64 biblId,
                                                                       const QString& caption)
    : TZylBasicTreeNodeObject(viewer, owner), biblId_(biblId)
{
    ImageIndex = 0;
    SetCaptionText(caption);
}

TFrameBibliografiHoved::TFrameBibliografiHoved(QWidget* parent)
    : QWidget(parent), lineFormat_(new QPlainTextEdit(this)), query_(new platform::Query(this)),
      deleteQuery_(new platform::Query(this))
{
    setObjectName(QStringLiteral("FrameBibliografiHoved"));
    lineFormat_->setObjectName(QStringLiteral("DBLineFormat"));
    lineFormat_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lineFormat_);
    query_->setSql(QStringLiteral(
        "select linjeformat from zyl_leks_setlark.v_bibl_litt_linjeformat where bibl_id = :bibl_id order by feltkode, lpnr_felt"));
    query_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    // One block sends all three deletes in a single call, sub-fields first, then fields, then the
    // record, so no row is left pointing at a deleted parent. It contains no commit.
    deleteQuery_->setSql(QStringLiteral(
        "begin delete from zyl_leks_setlark.v_bibl_litt_delfelt where bibl_id = :bibl_id;"
        " delete from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = :bibl_id;"
        " delete from zyl_leks_setlark.v_bibliografi where bibl_id = :bibl_id; end;"));
    deleteQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    hide();
}

void TFrameBibliografiHoved::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    auto* record = qobject_cast<TZylTreeNodeBibliografiHovedObject*>(obj);
    ZYL_ASSERT(record);
    // Cleared before the query runs, so a failure there does not leave the previous record's lines
    // on display.
    lineFormat_->clear();
    currentObject_ = record;
    query_->setVariable(QStringLiteral("bibl_id"), record->BiblId());
    query_->execute();
    QStringList lines;
    // Rows come in order of field code and running number. A record without rows leaves the text
    // empty.
    for (; !query_->eof(); query_->next())
        lines << query_->field(0).toString();
    query_->close();
    lineFormat_->setPlainText(lines.join(QLatin1Char('\n')));
    ZylBringFrameToFront(this);
}

// Removes the rows in the database only; the text and the current object stay as they were, so
// moving to another node is up to the caller.
void TFrameBibliografiHoved::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    auto* record = qobject_cast<TZylTreeNodeBibliografiHovedObject*>(obj);
    ZYL_ASSERT(record && obj == currentObject_);
    deleteQuery_->setVariable(QStringLiteral("bibl_id"), record->BiblId());
    deleteQuery_->execute();
}
