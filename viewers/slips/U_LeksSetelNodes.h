#pragma once
// The objects behind the rows of the slip viewer's tree: the slip and, below it, one per
// word, collector, literature reference, place, facsimile, cross reference, comment, flag
// and the log. Each keeps the keys its frame reads and makes its row's caption and image.

#include "viewers/common/U_TreeNodeObjects.h"

class TZylTreeNodeLeksSetelObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    // The caption is the slip's word forms joined.
    TZylTreeNodeLeksSetelObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId,
                                const QString& caption);
    int SetelId() const { return setelId_; }

private:
    int setelId_;
};

class TZylTreeNodeLeksSetelOrdObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelOrdObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId, int ordId,
                                   const QString& ordform);
    int SetelId() const { return setelId_; }
    int OrdId() const { return ordId_; }

private:
    int setelId_;
    int ordId_;
};

class TZylTreeNodeLeksSetelRegistrantObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelRegistrantObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId,
                                          const QString& name);
    int SetelId() const { return setelId_; }

private:
    int setelId_;
};

class TZylTreeNodeLeksSetelLitteraturObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelLitteraturObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId,
                                          int biblId, const QString& nyKode, const QString& forfattarTittel);
    int SetelId() const { return setelId_; }
    int BiblId() const { return biblId_; }
    void SetBiblId(int biblId) { biblId_ = biblId; }
    QString NyKode() const { return nyKode_; }
    QString ForfattarTittel() const { return forfattarTittel_; }
    // Each recomputes the caption.
    void SetNyKode(const QString& nyKode);
    void SetForfattarTittel(const QString& forfattarTittel);

private:
    void MakeCaption();

    int setelId_;
    int biblId_;
    QString nyKode_;
    QString forfattarTittel_;
};

class TZylTreeNodeLeksSetelStadObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelStadObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId, int stadId,
                                    const QString& stadnamn);
    int SetelId() const { return setelId_; }
    int StadId() const { return stadId_; }

private:
    int setelId_;
    int stadId_;
};

class TZylTreeNodeLeksSetelFaksimileObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelFaksimileObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId,
                                         int faksimileId);
    int SetelId() const { return setelId_; }
    int FaksimileId() const { return faksimileId_; }

private:
    int setelId_;
    int faksimileId_;
};

// A cross reference writes its own row, by ROWID on its session, and is edited in the tree.
class TZylTreeNodeLeksSetelViserTilObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelViserTilObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, const QString& rowKey,
                                        const zyl::Ref<IZylDBServices>& session, const QString& ordform);
    // Deletes the row; without a session nothing.
    void Delete() override;
    // Column 0 only: writes the word form, the server's error refusing it.
    void EditCell(int column, const QString& newText, QString& message, bool& accepted) override;
};

class TZylTreeNodeLeksSetelKommentarObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelKommentarObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, const QString& rowKey,
                                         const QString& kommentar);
    void SetKommentar(const QString& kommentar);
    // Every line break (CR LF, LF or CR) one blank, then the first 80 characters.
    static QString Caption(const QString& kommentar);
};

class TZylTreeNodeLeksSetelFlaggObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelFlaggObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId,
                                     const QString& flagg);
    int SetelId() const { return setelId_; }
    QString Flagg() const { return flagg_; }
    // The tree's picture of a flag, by its name.
    static int FlagImage(const QString& flagg);

private:
    int setelId_;
    QString flagg_;
};

class TZylTreeNodeLeksSetelLoggObjekt : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeLeksSetelLoggObjekt(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int setelId);
    int SetelId() const { return setelId_; }

private:
    int setelId_;
};
