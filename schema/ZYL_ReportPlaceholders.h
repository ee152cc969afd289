#pragma once
// A report's block names what it writes to and reads from as placeholders "[%name%]":
// "ObjektIDListe" becomes the id list variable, "Resultatobjekt" the result object
// variable and "ObjektTypeID" the id of the report's table. Names are compared without
// regard to case; other placeholders are left as they stand.

#include <QString>

QString ReplaceReportPlaceholders(const QString& implementation, int tableId);
