/*
 * Each method here becomes one SQL statement, run at once on the session given to the constructor.
 * Methods that change something go through call(), which builds a call with one bound variable for
 * each argument; methods that ask for one value go through callFunction(), which selects it. Only
 * liste_sett_inn builds its own statement, since it sends and gets back a whole list of ids. No
 * state is kept between calls except the session pointer, so the methods can be called in any
 * order.
 */
#include "shell/Units/ZYL_ListerPakke.h"

#include "foundation/ZYL_Errors.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"

#include <QStringList>

namespace {

// Ends with the dot, so a procedure or function name can follow it directly in the SQL text.
const QString kPackage = QStringLiteral("lister__pakke.");

} // namespace

// The session is borrowed, not owned: it must outlive this object, because each later call hands
// the same pointer to a new query.
TZylListerPakke::TZylListerPakke(platform::Session* session) : session_(session) {
    ZYL_ASSERT(session != nullptr);
}

TZylListerPakke::Argument TZylListerPakke::integer(int value) { return {platform::otInteger, value}; }

// A NULL still goes with the integer type, since the type stands beside the value in the Argument:
// 5 is sent as 5, while 0 and -1 are both sent as an integer NULL.
TZylListerPakke::Argument TZylListerPakke::integerOrNull(int value) {
    return {platform::otInteger, value > 0 ? QVariant(value) : QVariant()};
}

TZylListerPakke::Argument TZylListerPakke::text(const QString& value) { return {platform::otString, value}; }

// Arguments are matched by position alone: the first is bound as p_1, the second as p_2, and so
// on. With newId and two arguments the text is "begin call lister__pakke.katalog_ny(:p_id, :p_1,
// :p_2); end;". A wrong order in a caller's list is therefore not noticed here.
int TZylListerPakke::call(const QString& procedure, const QList<Argument>& arguments, bool newId) {
    platform::Query query;
    query.setSession(session_);
    QStringList names;
    // p_id is declared but given no value, because the server fills it in. It must be the first
    // name, as the new id is the procedure's first parameter.
    if (newId) {
        names.append(QStringLiteral(":p_id"));
        query.declareVariable(QStringLiteral("p_id"), platform::otInteger);
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString name = QStringLiteral("p_%1").arg(i + 1);
        names.append(u':' + name);
        query.declareVariable(name, arguments[i].type);
        query.setVariable(name, arguments[i].value);
    }
    // The three texts are set in by one arg() call, in a single pass, so a percent sign and digit
    // in one of them is not taken for a place marker.
    query.setSql(QStringLiteral("begin call %1%2(%3); end;").arg(kPackage, procedure, names.join(QStringLiteral(", "))));
    query.execute();
    // The new id can be read only after execute(). Without newId the 0 means nothing, and the void
    // methods drop it.
    return newId ? query.getVariable(QStringLiteral("p_id")).toInt() : 0;
}

// Runs for example "select lister__pakke.katalog_sti(:p_id)" and hands back the first column
// untyped. The caller converts it, so a NULL from the server turns into false, 0 or an empty text.
QVariant TZylListerPakke::callFunction(const QString& function, int id) {
    platform::Query query;
    query.setSession(session_);
    query.setSql(QStringLiteral("select %1%2(:p_id)").arg(kPackage, function));
    query.declareVariable(QStringLiteral("p_id"), platform::otInteger);
    query.setVariable(QStringLiteral("p_id"), id);
    query.execute();
    return query.field(0);
}

// The parent goes through integer(), so a 0 reaches the server as 0 and not as NULL.
int TZylListerPakke::katalog_ny(const QString& namn, int forelderId) {
    return call(QStringLiteral("katalog_ny"), {text(namn), integer(forelderId)}, true);
}

void TZylListerPakke::katalog_slett(int katalogId) {
    call(QStringLiteral("katalog_slett"), {integer(katalogId)});
}

void TZylListerPakke::katalog_namn(int katalogId, const QString& namn) {
    call(QStringLiteral("katalog_namn"), {integer(katalogId), text(namn)});
}

void TZylListerPakke::katalog_eigar(int katalogId, const QString& usr) {
    call(QStringLiteral("katalog_eigar"), {integer(katalogId), text(usr)});
}

void TZylListerPakke::katalog_gruppe(int katalogId, int gruppeId) {
    call(QStringLiteral("katalog_gruppe"), {integer(katalogId), integer(gruppeId)});
}

void TZylListerPakke::katalog_modus(int katalogId, int modus) {
    call(QStringLiteral("katalog_modus"), {integer(katalogId), integer(modus)});
}

void TZylListerPakke::katalog_forelder(int katalogId, int forelderId) {
    call(QStringLiteral("katalog_forelder"), {integer(katalogId), integer(forelderId)});
}

void TZylListerPakke::katalog_type(int katalogId, const QString& katalogtype) {
    call(QStringLiteral("katalog_type"), {integer(katalogId), text(katalogtype)});
}

bool TZylListerPakke::katalog_skrivbar(int katalogId) {
    return callFunction(QStringLiteral("katalog_skrivbar"), katalogId).toBool();
}

QString TZylListerPakke::katalog_sti(int katalogId) {
    return callFunction(QStringLiteral("katalog_sti"), katalogId).toString();
}

// Without a table the argument is left out altogether, so the server gets only the directory. The
// form with a name cannot do that, as the name comes after the table, and sends NULL in its place
// instead.
int TZylListerPakke::liste_ny(int katalogId, int tabellId) {
    if (tabellId <= 0) return call(QStringLiteral("liste_ny"), {integer(katalogId)}, true);
    return call(QStringLiteral("liste_ny"), {integer(katalogId), integer(tabellId)}, true);
}

int TZylListerPakke::liste_ny(int katalogId, int tabellId, const QString& namn) {
    return call(QStringLiteral("liste_ny"), {integer(katalogId), integerOrNull(tabellId), text(namn)}, true);
}

// One procedure serves the three kinds, and the target's place in the argument list depends on the
// kind. With target 42, "SOKJESKJEMA" puts it in p_2, "LISTE" in p_10 and "KATALOG" in p_11; the
// other two places go as NULL. Any other type, also one in lower case, fails the assertion before
// anything is sent.
int TZylListerPakke::liste_ny_snarveg(int katalogId, const QString& snarvegtype, int targetId,
                                      const QString& namn) {
    const bool toList = snarvegtype == u"LISTE";
    const bool toDirectory = snarvegtype == u"KATALOG";
    const bool toSearchForm = snarvegtype == u"SOKJESKJEMA";
    ZYL_ASSERT_MSG(toList || toDirectory || toSearchForm,
                   QStringLiteral("Ukjend snarvegtype «%1»").arg(snarvegtype));
    const Argument none = integerOrNull(0);
    const Argument target = integer(targetId);
    // All eleven arguments are given, the unused ones as NULL or empty text, because leaving one
    // out would shift those after it.
    return call(QStringLiteral("liste_ny"),
                {integer(katalogId), toSearchForm ? target : none, text(namn),
                 text(session_->logonUsername().toUpper()), none, none, text({}), text({}),
                 text(snarvegtype), toList ? target : none, toDirectory ? target : none},
                true);
}

void TZylListerPakke::liste_slett(int listeId) { call(QStringLiteral("liste_slett"), {integer(listeId)}); }

void TZylListerPakke::liste_namn(int listeId, const QString& namn) {
    call(QStringLiteral("liste_namn"), {integer(listeId), text(namn)});
}

void TZylListerPakke::liste_kommentar(int listeId, const QString& kommentar) {
    call(QStringLiteral("liste_kommentar"), {integer(listeId), text(kommentar)});
}

void TZylListerPakke::liste_eigar(int listeId, const QString& usr) {
    call(QStringLiteral("liste_eigar"), {integer(listeId), text(usr)});
}

void TZylListerPakke::liste_gruppe(int listeId, int gruppeId) {
    call(QStringLiteral("liste_gruppe"), {integer(listeId), integer(gruppeId)});
}

void TZylListerPakke::liste_modus(int listeId, int modus) {
    call(QStringLiteral("liste_modus"), {integer(listeId), integer(modus)});
}

void TZylListerPakke::liste_sporring(int listeId, const QString& sporring) {
    call(QStringLiteral("liste_sporring"), {integer(listeId), text(sporring)});
}

// The number goes as it is given: unlike in the named liste_ny, 0 or less is not turned into NULL.
void TZylListerPakke::liste_tabell(int listeId, int tabellId) {
    call(QStringLiteral("liste_tabell"), {integer(listeId), integer(tabellId)});
}

void TZylListerPakke::liste_katalog(int listeId, int katalogId) {
    call(QStringLiteral("liste_katalog"), {integer(listeId), integer(katalogId)});
}

// Shares its name with the method that moves a list, but only reads: one argument asks for the
// directory, two arguments set it.
int TZylListerPakke::liste_katalog(int listeId) {
    return callFunction(QStringLiteral("liste_katalog"), listeId).toInt();
}

bool TZylListerPakke::liste_skrivbar(int listeId) {
    return callFunction(QStringLiteral("liste_skrivbar"), listeId).toBool();
}

void TZylListerPakke::liste_brukardata(int listeId, const QString& brukardata) {
    call(QStringLiteral("liste_brukardata"), {integer(listeId), text(brukardata)});
}

void TZylListerPakke::liste_modifisert(int listeId) {
    call(QStringLiteral("liste_modifisert"), {integer(listeId)});
}

// For ids 7, 8 and 9 the bound text is "7,8,9", which the SQL turns into an integer array. If 8
// was in the list already, the answer is the text "7,9" and the result holds 7 and 9.
QList<int> TZylListerPakke::liste_sett_inn(int listeId, int tabellId, const QList<int>& objektIds) {
    // The ids travel as one bound text; the server returns those it added.
    QStringList ids;
    for (int id : objektIds) ids.append(QString::number(id));
    platform::Query query;
    query.setSession(session_);
    query.setSql(QStringLiteral("select array_to_string(%1liste_sett_inn(%2, %3, "
                                "string_to_array(:p_addIDs, ',')::integer[]), ',')")
                     .arg(kPackage)
                     .arg(listeId)
                     .arg(tabellId));
    query.declareVariable(QStringLiteral("p_addIDs"), platform::otString);
    query.setVariable(QStringLiteral("p_addIDs"), ids.join(u','));
    query.execute();
    QList<int> added;
    // The test for an empty text is needed: splitting an empty text gives one empty piece, which
    // toInt() would turn into an added object with id 0.
    const QString text = query.fieldAsString(0);
    if (!text.isEmpty())
        for (const QString& id : text.split(u',')) added.append(id.toInt());
    return added;
}

void TZylListerPakke::liste_ta_ut(int listeId, int tabellId, int objektId) {
    call(QStringLiteral("liste_ta_ut"), {integer(listeId), integer(tabellId), integer(objektId)});
}

// The positions and the sort value are sent unchanged, so 0 and negative numbers reach the server
// as such.
void TZylListerPakke::objekt_ordning(int listeId, int tabellId, int objektId, int xpos, int ypos,
                                     int sortering) {
    call(QStringLiteral("objekt_ordning"), {integer(listeId), integer(tabellId), integer(objektId),
                                            integer(xpos), integer(ypos), integer(sortering)});
}
