#pragma once
// The virtual constructor of the viewer frames: a viewer class is a descriptor that
// carries the class name as packages and the registry write it and makes a frame of
// that class for (owner, meta controller, table id). One descriptor exists per class;
// its address is its identity.

#include <QString>

class QObject;
class TZYL_MetaController;
class TZylObjectViewerFrame;

class TZylObjectViewerClass {
public:
    using Factory = TZylObjectViewerFrame* (*)(QObject* owner, TZYL_MetaController* metaController, int tableId);

    constexpr TZylObjectViewerClass(const char* className, Factory factory) : className_(className), factory_(factory) {}
    TZylObjectViewerClass(const TZylObjectViewerClass&) = delete;
    TZylObjectViewerClass& operator=(const TZylObjectViewerClass&) = delete;

    QString ClassName() const { return QString::fromUtf8(className_); }
    TZylObjectViewerFrame* CreateViewer(QObject* owner, TZYL_MetaController* metaController, int tableId) const {
        return factory_(owner, metaController, tableId);
    }

private:
    const char* className_;
    Factory factory_;
};

// The descriptor of a frame class that declares its name in ViewerClassName, for example
// `static constexpr char ViewerClassName[] = "TZYLV_SystemSak";` (the unqualified name:
// the meta-object's name carries namespaces).
template <class Frame>
const TZylObjectViewerClass& ZylViewerClass() {
    static const TZylObjectViewerClass viewerClass(
        Frame::ViewerClassName, [](QObject* owner, TZYL_MetaController* metaController, int tableId) {
            return static_cast<TZylObjectViewerFrame*>(new Frame(owner, metaController, tableId));
        });
    return viewerClass;
}
