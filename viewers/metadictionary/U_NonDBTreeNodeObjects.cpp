/*
 * Sets up a tree row that shows its language string as the caption.
 */
#include "viewers/metadictionary/U_NonDBTreeNodeObjects.h"

TZylTreeNodeLanguageObject::TZylTreeNodeLanguageObject(QObject* owner, const QString& language)
    : TZylBasicTreeNodeObject(nullptr, owner), language_(language)
{
    ImageIndex = 9;
    SetCaptionText(language);
}
