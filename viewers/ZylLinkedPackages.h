#pragma once
// The viewer packages linked into the program, in the order they enter the package list.
// Only the program's start-up and tests that start the program's packages include this.

#include "viewers/bibliography/U_BibliografiInit.h"
#include "viewers/bibliography/ZYLP_StaticLinkZYLBibliografiViewer.h"
#include "viewers/corpus/ZYLP_InitZYLLeksKorpus.h"
#include "viewers/corpus/ZYLP_StaticLinkZYLLeksKorpus.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLP_StaticLinkZYLLeksBrimlex.h"
#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"
#include "viewers/etymology/ZYLP_StaticLinkZYLNamnEtymologi.h"
#include "viewers/html/U_ViewFellesInit.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLP_StaticLinkZYLNamnKortarkiv.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"
#include "viewers/namemaps/ZYLP_StaticLinkZYLNamnKart.h"
#include "viewers/html/ZYLP_StaticLinkZYLFellesViewer.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"
#include "viewers/reports/ZYLP_InitZYLRapport.h"
#include "viewers/reports/ZYLP_StaticLinkZYLRapport.h"
#include "viewers/slips/U_LekssetelInit.h"
#include "viewers/slips/ZYLP_StaticLinkLeksSetel.h"
#include "viewers/systemcases/ZYLV_SystemSak.h"
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"
#include "viewers/tagger/ZYLP_StaticLinkZYLLeksTaggerPackage.h"
#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"
#include "viewers/translations/ZYLP_StaticLinkZYLTranslationPackage.h"

// Each package's init unit, after the main data module is initialized.
inline void ZylInitializeLinkedPackages() {
    zylfellesviewer::InitializePackage();
    zylbibliografi::InitializePackage();
    zyltranslation::InitializePackage();
    zylsystemsak::InitializeLinkedPackage();
    zylleksmetaordbok::InitializePackage();
    zylnamnetymologi::InitializePackage();
    zyllekstaggerpackage::InitializePackage();
    zylleksbrimlex::InitializePackage();
    zylnamnkortarkiv::InitializePackage();
    zylnamnkart::InitializePackage();
    zyllekskorpus::InitializePackage();
    zyllekssetel::InitializePackage();
    zylrapport::InitializePackage();
}

// Registers every linked package and adds it to the package list once; runs again after
// the package list was emptied.
inline void ZylLinkPackages() {
    zylfellesviewer::LinkPackage();
    zylbibliografi::LinkPackage();
    zyltranslation::LinkPackage();
    zylsystemsak::LinkPackage();
    zylleksmetaordbok::LinkPackage();
    zylnamnetymologi::LinkPackage();
    zyllekstaggerpackage::LinkPackage();
    zylleksbrimlex::LinkPackage();
    zylnamnkortarkiv::LinkPackage();
    zylnamnkart::LinkPackage();
    zyllekskorpus::LinkPackage();
    zyllekssetel::LinkPackage();
    zylrapport::LinkPackage();
}

// The init units' finalizations, in reverse order, once the package list is empty.
inline void ZylFinalizeLinkedPackages() {
    zylrapport::FinalizePackage();
    zyllekssetel::FinalizePackage();
    zyllekskorpus::FinalizePackage();
    zylnamnkart::FinalizePackage();
    zylnamnkortarkiv::FinalizePackage();
    zylleksbrimlex::FinalizePackage();
    zyllekstaggerpackage::FinalizePackage();
    zylnamnetymologi::FinalizePackage();
    zylleksmetaordbok::FinalizePackage();
    zylsystemsak::FinalizeLinkedPackage();
    zyltranslation::FinalizePackage();
    zylbibliografi::FinalizePackage();
    zylfellesviewer::FinalizePackage();
}
