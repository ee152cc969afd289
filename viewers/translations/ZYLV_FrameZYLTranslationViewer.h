#pragma once
// The viewer of one translatable string: its id, default language, category, owner,
// creator and exception number, with its translations in a grid. Every change of a
// translation goes through the server package zyl_translation_admin, in the viewer's
// transaction, until "Lagre".

#include "schema/Fra_CommonBasicObjectViewer.h"

class TZYL_MetaController;
class TZylDataSource;
class TZylGrid;
class TZylRecordActions;
class TZylTranslationAdmin;

namespace platform {
class DataSet;
}

class TZYLTranslationViewer : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLTranslationViewer";

    TZYLTranslationViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);

    platform::DataSet* DSetTrans;
    platform::DataSet* DSetTranslations;
    platform::DataSet* DSetLanguages;
    TZylTranslationAdmin* Admin() const { return admin_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    TZylGrid* TranslationGrid() const { return grid_; }

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;

private:
    TZylDataSource* AddSource(platform::DataSet* dataSet);
    QWidget* CreateTop(QWidget* parent, TZylDataSource* strings, TZylDataSource* translations);
    // The write of a translation row, through the package.
    void ApplyTranslation(platform::DataSet* dataSet, char action, bool& applied);
    // The language code the server holds for the edited row.
    QString StoredLanguage(platform::DataSet* dataSet);

    TZylTranslationAdmin* admin_;
    TZylRecordActions* recordActions_;
    TZylGrid* grid_ = nullptr;
};

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterTranslationViewer();
