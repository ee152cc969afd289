/*
 * Keeps one list-view item in step with its object's sort order and position, and stores both
 * through the form's package. A changed order marks the object dirty and refreshes the item;
 * SaveOrdering later writes the change and clears the mark. Methods that reach the list view,
 * package or session need an object constructed with a form.
 */
#include "shell/Units/ZYL_DBListObject.h"

#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListWindow.h"

TZylDBListObject::TZylDBListObject(TZylDBListViewForm* form) : form_(form), thumbKey_(form->NextThumbKey()) {}

// Looked up by id on each call, not cached; null for an object built from ids alone, which has no
// form.
TZylMetaData_Table* TZylDBListObject::Table() const {
    if (!form_ || !form_->MetaController())
        return nullptr;
    const zyl::Ref<IZYLMetaData> metaData = form_->MetaController()->MetaData();
    return metaData ? metaData->FindTableByID(tableId_) : nullptr;
}

void TZylDBListObject::SetSortOrder(int order) {
    if (order == sortOrder_ || order < 0)
        return;
    sortOrder_ = order;
    dirty_ = true;
    UpdateItem();
}

void TZylDBListObject::UpdateItem() {
    platform::ListView* view = form_->ListView();
    const int row = view->rowOf(this);
    if (row < 0)
        return;
    const platform::ListViewItem& item = view->item(row);
    TZylMetaData_Table* table = Table();
    const int image = table ? table->ImageIndex() : kZylUnknownTableImage;
    const QString typeName = table ? table->DisplayName() : QStringLiteral("Ukjent");
    if (item.image != image)
        view->updateItem(this, item.caption, image, item.overlay, item.state);
    // Padded so that both indexes below exist; texts after the second are kept.
    QStringList texts = item.texts;
    while (texts.size() < 2)
        texts << QString();
    const QString order = QString::number(sortOrder_);
    if (texts.at(0) != typeName || texts.at(1) != order) {
        texts[0] = typeName;
        texts[1] = order;
        view->setItemTexts(this, texts);
    }
}

void TZylDBListObject::SaveOrdering() {
    const bool iconStyle = form_->IconStyle();
    // Outside the icon styles the stored position is compared with itself, so only dirty_ can
    // cause a write. In them, an item moved from (10, 20) to (30, 20) is saved even when dirty_ is
    // false.
    const QPoint place = iconStyle ? form_->ListView()->itemPosition(this) : QPoint(xPos_, yPos_);
    if (!dirty_ && place == QPoint(xPos_, yPos_))
        return;
    form_->Package()->objekt_ordning(listId_, tableId_, objectId_, place.x(), place.y(), sortOrder_);
    xPos_ = place.x();
    yPos_ = place.y();
    dirty_ = false;
    form_->Session()->commit();
}

void TZylDBListObject::RemoveFromList() {
    form_->Package()->liste_ta_ut(listId_, tableId_, objectId_);
    form_->Session()->commit();
    // Frees this object: the item owns it.
    form_->ListView()->removeItem(this);
}

QImage TZylDBListObject::GetThumbnail() { return form_->Thumbnail(this); }
