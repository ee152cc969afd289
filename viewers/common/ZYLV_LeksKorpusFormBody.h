#pragma once
// The body of a corpus search as the corpus servers take it: the form's "name=value"
// results joined by "&", each with control bytes, blanks, "#%*<>[]" and bytes above 128
// percent-encoded and every "&" inside it as "%26"; "=" and "+" stay as they are.

#include <QByteArray>
#include <QStringList>

QByteArray EncodeCorpusFormBody(const QStringList& results);
