#pragma once
// The package-init code every viewer package shares. A package keeps one
// TZylPackageInit in a namespace of its own, so linked packages never share globals:
// it holds the package object and the application, collects the viewer classes and
// operation handlers of the package's units, and serves the two entries
// "RegisterPackage" and "UnRegisterPackage". Linked into the program, the package is
// also registered directly and added to the shell's package list (StaticLink).

#include "shell/Units/ZYL_Application.h"

#include <cstdint>
#include <functional>

class TZylObjectViewerClass;

class TZylPackageInit {
public:
    TZylPackageInit() = default;
    TZylPackageInit(const TZylPackageInit&) = delete;
    TZylPackageInit& operator=(const TZylPackageInit&) = delete;

    // The package's initialization: creates the package object unless it exists.
    void Initialize();
    // A package's whole initialization, run once per load of its file: creates the package
    // object, then runs the package's own steps (its resources, its units' viewer classes),
    // which need the object. While the object exists it does nothing.
    void InitializeOnce(const std::function<void()>& packageSteps);
    // The package's finalization: checks that the package's own reference is the only
    // one and releases it, then releases the application.
    void Finalize();

    bool Initialized() const { return bool(package_); }
    const zyl::Ref<IZylDynamicLoadPackageEx>& Package() const { return package_; }

    void RegisterViewer(const TZylObjectViewerClass& viewerClass);
    // Handlers added after RegisterPackage are never passed to the application.
    void RegisterOperationHandler(const QString& operationName, const zyl::Ref<IZylOperationHandler>& handler);

    // Keeps the application (which must be given), passes the handlers on and hands out
    // the package interface.
    zyl::Ref<IZylDynamicLoadPackageEx> RegisterPackage(const zyl::Ref<IZylApplication>& application);
    // Releases the package object and the application when it can be unloaded; the answer.
    bool UnRegisterPackage();
    void ReleaseApplication() { application_.reset(); }

    // Registers the package with the main data module's application and adds it to the
    // shell's package list under the file name, unless a package of that name is there.
    void StaticLink(const QString& packageFileName);

private:
    zyl::Ref<IZylDynamicLoadPackageEx> package_;
    zyl::Ref<IZylApplication> application_;
};

// What a package file does when it is loaded and unloaded, and what its two entries do.
// The entries themselves stay in each package file (the loader looks them up by name) and
// only call this, so each file holds one of these, made with its package's own functions.
class TZylPackageFile {
public:
    using PackageInitFunction = TZylPackageInit& (*)();
    using Step = void (*)();

    // Runs `initialize` (the file is being loaded).
    TZylPackageFile(PackageInitFunction packageInit, Step initialize, Step finalize);
    // Runs `finalize` (the file is being unloaded).
    ~TZylPackageFile();
    TZylPackageFile(const TZylPackageFile&) = delete;
    TZylPackageFile& operator=(const TZylPackageFile&) = delete;

    void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) const;
    uint16_t UnRegisterPackage() const;

private:
    PackageInitFunction packageInit_;
    Step initialize_;
    Step finalize_;
};
