#pragma once
// The tree's rows without a row of their own in the database: a language form grouping
// the headword forms written in it. It has no frame: focusing it shows nothing new, and
// deleting it is refused.

#include "viewers/common/U_TreeNodeObjects.h"

class TZylTreeNodeLanguageObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLanguageObject(QObject* owner, const QString& language);
    QString Language() const { return language_; }
    void Show() override {}

private:
    QString language_;
};
