/*
 * Fills in the row objects of the slip tree: each constructor stores the keys it is given, picks
 * an image index and sets the caption through SetCaptionText. Most objects stay as built, but the
 * literature and comment objects can remake their caption when the data changes. Only the cross
 * reference writes to the database from here. Its Delete and EditCell both go through runOnRow,
 * which finds the row by RowKey on the session handed to the constructor.
 */
#include "viewers/slips/U_LeksSetelNodes.h"

#include "foundation/ZYL_Basis.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/Query.h"

#include <QRegularExpression>

namespace {

// Runs one statement with the row's ROWID (and a word form) on the object's session.
void runOnRow(const zyl::Ref<IZylDBServices>& session, const QString& sql, const QString& rowKey,
              const QString* ordform = nullptr)
{
    platform::Query query;
    session->AssignConnectionTo(&query);
    query.setSql(sql);
    // Both values are bound as string variables, so a word form holding a quote needs no escaping.
    query.declareVariable(QStringLiteral("LROWID"), platform::otString);
    query.setVariable(QStringLiteral("LROWID"), rowKey);
    // ORDFORM is declared only when a word form is passed: the update statement names it, the
    // delete statement does not.
    if (ordform) {
        query.declareVariable(QStringLiteral("ORDFORM"), platform::otString);
        query.setVariable(QStringLiteral("ORDFORM"), *ordform);
    }
    // Nothing is caught here. EditCell turns a DatabaseError into its message, while Delete lets
    // it pass to its own caller.
    query.execute();
}

} // namespace

TZylTreeNodeLeksSetelObject::TZylTreeNodeLeksSetelObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner,
                                                         int setelId, const QString& caption)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId)
{
    // The log row uses image index 0 as well, so the index does not identify the kind of row.
    ImageIndex = 0;
    SetCaptionText(caption);
}

TZylTreeNodeLeksSetelOrdObject::TZylTreeNodeLeksSetelOrdObject(IZylBasicTreeNodeObjectViewer* viewer,
                                                               QObject* owner, int setelId, int ordId,
                                                               const QString& ordform)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId), ordId_(ordId)
{
    ImageIndex = 1;
    SetCaptionText(ordform);
}

TZylTreeNodeLeksSetelRegistrantObject::TZylTreeNodeLeksSetelRegistrantObject(IZylBasicTreeNodeObjectViewer* viewer,
                                                                             QObject* owner, int setelId,
                                                                             const QString& name)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId)
{
    ImageIndex = 16;
    SetCaptionText(name);
}

TZylTreeNodeLeksSetelLitteraturObjekt::TZylTreeNodeLeksSetelLitteraturObjekt(
    IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId, int biblId, const QString& nyKode,
    const QString& forfattarTittel)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId), biblId_(biblId), nyKode_(nyKode),
      forfattarTittel_(forfattarTittel)
{
    ImageIndex = 4;
    // The initializer list has already set both parts of the caption, which MakeCaption reads.
    MakeCaption();
}

void TZylTreeNodeLeksSetelLitteraturObjekt::SetNyKode(const QString& nyKode)
{
    nyKode_ = nyKode;
    MakeCaption();
}

void TZylTreeNodeLeksSetelLitteraturObjekt::SetForfattarTittel(const QString& forfattarTittel)
{
    forfattarTittel_ = forfattarTittel;
    MakeCaption();
}

void TZylTreeNodeLeksSetelLitteraturObjekt::MakeCaption()
{
    // With the code "Vik." and the text "Vik: Ord" the caption is "[Vik.] Vik: Ord". The
    // two-argument arg() fills both places in one pass, so a "%2" inside a code stays as it is
    // instead of being replaced by the title.
    SetCaptionText(QStringLiteral("[%1] %2").arg(nyKode_, forfattarTittel_));
}

TZylTreeNodeLeksSetelStadObjekt::TZylTreeNodeLeksSetelStadObjekt(IZylBasicTreeNodeObjectViewer* viewer,
                                                                 QObject* owner, int setelId, int stadId,
                                                                 const QString& stadnamn)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId), stadId_(stadId)
{
    ImageIndex = 3;
    SetCaptionText(stadnamn);
}

TZylTreeNodeLeksSetelFaksimileObjekt::TZylTreeNodeLeksSetelFaksimileObjekt(IZylBasicTreeNodeObjectViewer* viewer,
                                                                           QObject* owner, int setelId,
                                                                           int faksimileId)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId), faksimileId_(faksimileId)
{
    ImageIndex = 2;
    // The caption is the same for each facsimile, so only faksimileId_ tells two such rows apart.
    SetCaptionText(QStringLiteral("Faksimile"));
}

TZylTreeNodeLeksSetelViserTilObjekt::TZylTreeNodeLeksSetelViserTilObjekt(IZylBasicTreeNodeObjectViewer* viewer,
                                                                         QObject* owner, const QString& rowKey,
                                                                         const zyl::Ref<IZylDBServices>& session,
                                                                         const QString& ordform)
    : TZylBasicTreeNodeObject(viewer, owner)
{
    ImageIndex = 14;
    // No other constructor in this file clears ReadOnly; this row's text is changed in place
    // through EditCell.
    ReadOnly = false;
    // RowKey and Session are inherited, and Delete and EditCell need both later. A null session is
    // accepted: those two then send nothing to the database.
    RowKey = rowKey;
    Session = session;
    SetCaptionText(ordform);
}

void TZylTreeNodeLeksSetelViserTilObjekt::Delete()
{
    // The base class's part runs before the row's own statement, whether or not there is a
    // session.
    TZylBasicTreeNodeObject::Delete();
    if (Session)
        runOnRow(Session, QStringLiteral("delete from v_tilvising where rowid = :LROWID"), RowKey);
}

void TZylTreeNodeLeksSetelViserTilObjekt::EditCell(int column, const QString& newText, QString& message,
                                                   bool& accepted)
{
    // Column 2, for instance, gives "Ukjent kolonnenummer [2]" and a refusal before anything is
    // sent to the database.
    if (column != 0) {
        message = QStringLiteral("Ukjent kolonnenummer [%1]").arg(column);
        accepted = false;
        return;
    }
    // Without a session, message and accepted keep the values the caller put in them.
    if (!Session)
        return;
    try {
        runOnRow(Session, QStringLiteral("update v_tilvising set ordform = :ORDFORM where rowid = :LROWID"), RowKey,
                 &newText);
        message.clear();
        accepted = true;
        // The caption changes only after the update has succeeded, so a refused edit leaves the
        // old word form in place.
        SetCaptionText(newText);
    } catch (const platform::DatabaseError& e) {
        message = e.message();
        accepted = false;
    }
}

TZylTreeNodeLeksSetelKommentarObjekt::TZylTreeNodeLeksSetelKommentarObjekt(IZylBasicTreeNodeObjectViewer* viewer,
                                                                           QObject* owner, const QString& rowKey,
                                                                           const QString& kommentar)
    : TZylBasicTreeNodeObject(viewer, owner)
{
    ImageIndex = 15;
    RowKey = rowKey;
    SetKommentar(kommentar);
}

void TZylTreeNodeLeksSetelKommentarObjekt::SetKommentar(const QString& kommentar) { SetCaptionText(Caption(kommentar)); }

QString TZylTreeNodeLeksSetelKommentarObjekt::Caption(const QString& kommentar)
{
    // CR LF stands first among the alternatives, so the pair is matched as a whole: "a\r\nb"
    // becomes "a b" with one blank, not two. The expression is static and is therefore built once.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    // The text is copied because replace() works in place. Replacing comes before cutting, so a CR
    // LF pair counts as one of the 80 characters.
    return QString(kommentar).replace(lineBreak, QStringLiteral(" ")).left(80);
}

TZylTreeNodeLeksSetelFlaggObjekt::TZylTreeNodeLeksSetelFlaggObjekt(IZylBasicTreeNodeObjectViewer* viewer,
                                                                   QObject* owner, int setelId, const QString& flagg)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId), flagg_(flagg)
{
    ImageIndex = FlagImage(flagg);
    SetCaptionText(flagg);
}

int TZylTreeNodeLeksSetelFlaggObjekt::FlagImage(const QString& flagg)
{
    // The comparison is exact and minds upper and lower case: "sgml" gives 13, but "SGML" matches
    // no entry. Several flags share one image, so the flag cannot be told from the image index.
    static const struct {
        const char* flagg;
        int image;
    } images[] = {{"uleseleg kjelde", 10}, {"uleseleg oppslag", 10}, {"illustrasjon", 9},    {"tilvising", 9},
                  {"korrekturlest", 8},    {"dobbelt og lik", 8},    {"enkeltregistrert", 8}, {"ukjent kstatus", 6},
                  {"felted", 13},          {"sgml", 13}};
    for (const auto& entry : images)
        if (flagg == QString::fromUtf8(entry.flagg))
            return entry.image;
    // A flag missing from the table, an empty one included, gets image 5, so a new flag name still
    // has a picture.
    return 5;
}

TZylTreeNodeLeksSetelLoggObjekt::TZylTreeNodeLeksSetelLoggObjekt(IZylBasicTreeNodeObjectViewer* viewer,
                                                                 QObject* owner, int setelId)
    : TZylBasicTreeNodeObject(viewer, owner), setelId_(setelId)
{
    ImageIndex = 0;
    SetCaptionText(QStringLiteral("Logg"));
}
