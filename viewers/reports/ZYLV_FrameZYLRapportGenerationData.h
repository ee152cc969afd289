#pragma once
// A run's generation data: the values filled into the report's search form, as XML.
// <data formtype="..."> holds one <form number="i"> per form of the search form, each
// one <input name="..."> per run of pairs of one name with a <value> per value.

#include <QList>
#include <QString>
#include <QStringList>

namespace zylrapport {

// From each form's "name=value" pairs in document order; pairs with an empty value are
// left out. Equal forms give equal text.
QString BuildGenerationData(const QString& formType, const QList<QStringList>& forms);

// The "name=value" pairs of the first form numbered `number`, in document order; none
// when the data is no XML or holds no such form.
QStringList ReadGenerationData(const QString& data, int number);

} // namespace zylrapport
