#pragma once
// The edit lock of a dataset over v_artikkel, whose outer joins leave no row the server
// can lock through the view: the article row is locked by rediger.laas_artikkel, refused
// at once with the article and the holder named when another session has it; the
// dataset then reads the row again, so the edit starts from what is stored now.

namespace platform {
class DataSet;
}

// The dataset must give ARTIKKEL_ID; its inserts, updates and deletes stay its own.
void LaasArtikkelVedEndring(platform::DataSet* dataSet);
