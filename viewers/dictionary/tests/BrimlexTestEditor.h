#pragma once
// A stand-in for the article editor in the dictionary's tests: it owns the dock sites
// and answers IZylLeksOrdbokViewer, docking through them and otherwise doing nothing.
// Also a sub-editor that counts what the base calls.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDockSites.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"

#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeViewSystem.h"

#include <QVBoxLayout>

namespace brimlextest {

class TestEditor : public QWidget, public zyl::OwnedInterfacedObject, public IZylLeksOrdbokViewer {
public:
    TestEditor() {
        resize(800, 600);
        sites = new TZylLeksBrimlexDockSites(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(sites);
    }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylLeksOrdbokViewer>(this, iid, out) || OwnedInterfacedObject::queryInterface(iid, out);
    }

    void DockSubViewer(QWidget* subViewer, quint8 position) override { sites->DockSubViewer(subViewer, position); }
    zyl::Ref<IZylTreeViewSystem> GetTreeViewSystem() override { return {}; }
    zyl::Ref<IZylTreeview> GetTreeview() override { return {}; }
    int GetTableId() override { return 1000; }
    TImageList* GetSmallImages() override { return nullptr; }
    zyl::Ref<IZYLMetaData> GetMetaData() override { return {}; }
    int GetArtikkelTableId() override { return 1000; }
    QString GetArtikkeltype() override { return {}; }
    int GetMetaordbokArtikkelTableId() override { return 1100; }
    platform::DataSet* GetArtikkelDataSet() override { return nullptr; }
    QString GetStylesheetXML() override { return {}; }
    int GetTableImageIndex(int) override { return -1; }
    TZylXSLT* GetXSLT() override { return nullptr; }
    QString GetStatus() override { return {}; }
    QString GetCurrentPersonId() override { return {}; }
    bool IsReadOnly() override { return false; }
    void Rollback() override {}
    void Commit() override {}
    void PostPendingEdits() override {}
    void ShowReferencedObject(int tableId, const QString& objectKey, const QString& argument) override {
        shownObjects << QStringLiteral("%1:%2:%3").arg(tableId).arg(objectKey, argument);
    }
    void ShowReferencedObjectByTable(const QString&, const QString&, const QString&, const QString&) override {}
    void RefreshEditability() override {}

    TZylLeksBrimlexDockSites* sites = nullptr;
    QStringList shownObjects;   // "table:key:argument" per ShowReferencedObject
};

class CountingSubViewer : public TZylLeksBrimlexSubViewer {
public:
    CountingSubViewer(QWidget* owner, const QString& name, quint8 allowed) : TZylLeksBrimlexSubViewer(owner) {
        setObjectName(name);
        SetCaption(name);
        SetAllowedDockPlaces(allowed);
    }
    void DoTreeNodeChanged() override { ++treeNodeChanges; }
    void PageActivated() override { ++activations; }
    int treeNodeChanges = 0;
    int activations = 0;
};

} // namespace brimlextest
