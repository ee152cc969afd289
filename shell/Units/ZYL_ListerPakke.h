#pragma once
// The calls of the list catalogue's server package lister__pakke, each with its arguments
// in the package's order. Nothing here commits: each caller commits on its own session
// as its work requires. Server errors propagate as platform::DatabaseError.

#include <QList>
#include <QString>
#include <QVariant>

namespace platform {
class Session;
}

class TZylListerPakke {
public:
    explicit TZylListerPakke(platform::Session* session);

    platform::Session* Session() const { return session_; }

    // Directories. A new directory is owned by the logon user; its id is returned.
    int katalog_ny(const QString& namn, int forelderId);
    void katalog_slett(int katalogId);
    void katalog_namn(int katalogId, const QString& namn);
    void katalog_eigar(int katalogId, const QString& usr);
    void katalog_gruppe(int katalogId, int gruppeId);
    void katalog_modus(int katalogId, int modus);
    void katalog_forelder(int katalogId, int forelderId);
    // An empty type makes the directory an ordinary one.
    void katalog_type(int katalogId, const QString& katalogtype);
    bool katalog_skrivbar(int katalogId);
    // "id#parent#...#root"; empty for an unknown directory.
    QString katalog_sti(int katalogId);

    // Lists. A table id of 0 or less makes a multi-table list.
    int liste_ny(int katalogId, int tabellId);
    int liste_ny(int katalogId, int tabellId, const QString& namn);
    // A shortcut of type "LISTE" (target: a list id), "KATALOG" (a directory id) or
    // "SOKJESKJEMA" (a table id), owned by the logon user. An empty name lets the
    // database choose one.
    int liste_ny_snarveg(int katalogId, const QString& snarvegtype, int targetId, const QString& namn);
    void liste_slett(int listeId);
    void liste_namn(int listeId, const QString& namn);
    void liste_kommentar(int listeId, const QString& kommentar);
    void liste_eigar(int listeId, const QString& usr);
    void liste_gruppe(int listeId, int gruppeId);
    void liste_modus(int listeId, int modus);
    void liste_sporring(int listeId, const QString& sporring);
    void liste_tabell(int listeId, int tabellId);
    void liste_katalog(int listeId, int katalogId);
    // The directory that holds the list; 0 or less when unknown.
    int liste_katalog(int listeId);
    bool liste_skrivbar(int listeId);
    void liste_brukardata(int listeId, const QString& brukardata);
    void liste_modifisert(int listeId);
    // Adds the objects to a picked list; returns the ids really added, in the order
    // given (ids already in the list are left out). Empty when nothing was added.
    QList<int> liste_sett_inn(int listeId, int tabellId, const QList<int>& objektIds);
    void liste_ta_ut(int listeId, int tabellId, int objektId);
    void objekt_ordning(int listeId, int tabellId, int objektId, int xpos, int ypos, int sortering);

private:
    struct Argument {
        int type;
        QVariant value;
    };
    static Argument integer(int value);
    static Argument integerOrNull(int value);   // 0 or less goes as NULL
    static Argument text(const QString& value);

    // Calls the procedure with the arguments in order; with newId, an OUT integer goes
    // first and its value is returned.
    int call(const QString& procedure, const QList<Argument>& arguments, bool newId = false);
    QVariant callFunction(const QString& function, int id);

    platform::Session* session_;
};
