-- The dictionary (schema zyl_leks_brimlex): articles, their headwords, sense blocks with
-- their texts and references, the bracket part, editors and statuses. Clients read and
-- write the views (90_brimlex_30_views.sql); ids of new rows come from the sequences,
-- which start above the demo's fixed ids.

create schema if not exists zyl_leks_brimlex;

do $$
declare
  s text;
begin
  foreach s in array array[
    'seq_artikkel_id', 'seq_lemma_id', 'seq_definisjon_id', 'seq_tyding_id', 'seq_status_id',
    'seq_redaktor_id', 'seq_art_kommentar_id', 'seq_lemma_metaordboka_refid',
    'seq_tyding_kryssref_refid', 'seq_sms_rekkjeid', 'seq_sms_kryssref_refid',
    'seq_boyingsform_refid', 'seq_belegg_refid', 'seq_hp_uttale_id', 'seq_hp_eldre_kjelde_id',
    'seq_hp_skriftform_id', 'seq_hp_skriftform_form_id', 'seq_hp_skriftform_kjelde_id',
    'seq_hp_maalfoere_id', 'seq_hp_mf_ukatid', 'seq_hp_mf_formid', 'seq_hp_mf_kjeldeid',
    'seq_hp_etym_sprk_id', 'seq_hp_etym_tilv_refid', 'seq_hp_etym_litt_id']
  loop
    execute format('create sequence if not exists zyl_leks_brimlex.%I start with 10000', s);
  end loop;
end $$;

create table if not exists zyl_leks_brimlex.person (
  person_id varchar(10) primary key,
  brukarnamn varchar(60) unique,
  fullt_namn varchar(200),
  aktiv integer not null default 1,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_brimlex.redaksjonsgruppe (
  gruppe_id integer primary key,
  namn varchar(100) not null,
  leiar varchar(10) references zyl_leks_brimlex.person,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_brimlex.person_redaksjonsgruppe (
  gruppe_id integer not null references zyl_leks_brimlex.redaksjonsgruppe,
  person_id varchar(10) not null references zyl_leks_brimlex.person,
  rowid bigint generated always as identity unique,
  primary key (gruppe_id, person_id)
);
create index if not exists person_redaksjonsgruppe_person on zyl_leks_brimlex.person_redaksjonsgruppe (person_id);

-- kan_endrast 1: an article in this status may be edited.
create table if not exists zyl_leks_brimlex.status (
  status varchar(30) primary key,
  rekkefolge integer not null,
  kan_endrast integer not null default 0,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_brimlex.status_overgang (
  fra_status varchar(30) not null references zyl_leks_brimlex.status,
  til_status varchar(30) not null references zyl_leks_brimlex.status,
  rowid bigint generated always as identity unique,
  primary key (fra_status, til_status)
);
create index if not exists status_overgang_til on zyl_leks_brimlex.status_overgang (til_status);

create table if not exists zyl_leks_brimlex.artikkeltype (
  artikkeltype varchar(30) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_brimlex.artikkel (
  artikkel_id bigint primary key,
  artikkeltype varchar(30) not null references zyl_leks_brimlex.artikkeltype,
  sortform varchar(200),
  sort_rekke integer,
  dim_ramme_auto numeric,
  dim_ramme_manuell numeric,
  dim_storleik_auto numeric,
  dim_storleik_manuell numeric,
  dim_kommentar varchar(4000),
  redaktor_id bigint,
  status_id bigint,
  rowid bigint generated always as identity unique
);

-- Who is or was responsible for an article; the article names the current row.
create table if not exists zyl_leks_brimlex.artikkel_redaktor (
  redaktor_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  person_id varchar(10) not null references zyl_leks_brimlex.person,
  fra_dato timestamp(0) not null default localtimestamp(0),
  til_dato timestamp(0),
  rowid bigint generated always as identity unique
);
create index if not exists artikkel_redaktor_artikkel on zyl_leks_brimlex.artikkel_redaktor (artikkel_id);
create index if not exists artikkel_redaktor_person on zyl_leks_brimlex.artikkel_redaktor (person_id);

create table if not exists zyl_leks_brimlex.status_historie (
  status_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  status varchar(30) not null references zyl_leks_brimlex.status,
  person_id varchar(10) references zyl_leks_brimlex.person,
  dato timestamp(0) not null default localtimestamp(0),
  rowid bigint generated always as identity unique
);
create index if not exists status_historie_artikkel on zyl_leks_brimlex.status_historie (artikkel_id);
create index if not exists status_historie_status on zyl_leks_brimlex.status_historie (status);

create table if not exists zyl_leks_brimlex.artikkel_kommentar (
  kommentar_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  person_id varchar(10) references zyl_leks_brimlex.person,
  oppretta_dato timestamp(0) default localtimestamp(0),
  endra_dato timestamp(0) default localtimestamp(0),
  tittel varchar(200),
  kommentar text,
  rowid bigint generated always as identity unique
);
create index if not exists artikkel_kommentar_artikkel on zyl_leks_brimlex.artikkel_kommentar (artikkel_id);

create table if not exists zyl_leks_brimlex.lemma (
  lemma_id bigint primary key,
  ord varchar(200) not null,
  homografnr integer not null default 0,
  vokalparentes varchar(200),
  leddanalyse varchar(400),
  rowid bigint generated always as identity unique
);

-- Headword links count from 1: the first is the article's caption headword.
create table if not exists zyl_leks_brimlex.artikkel_lemma (
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  lemma_id bigint not null references zyl_leks_brimlex.lemma,
  rekkefolge integer not null,
  rowid bigint generated always as identity unique,
  primary key (artikkel_id, lemma_id)
);
create index if not exists artikkel_lemma_lemma on zyl_leks_brimlex.artikkel_lemma (lemma_id);

create table if not exists zyl_leks_brimlex.ordklasse (
  ordklasse varchar(40) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_brimlex.ordklasse_tilstand (
  ordklasse varchar(40) not null references zyl_leks_brimlex.ordklasse,
  tilstand varchar(40) not null,
  rekkefolge integer not null,
  rowid bigint generated always as identity unique,
  primary key (ordklasse, tilstand)
);

create table if not exists zyl_leks_brimlex.grammatikk (
  lemma_id bigint not null references zyl_leks_brimlex.lemma on delete cascade,
  grm_nr integer not null,
  rekkefolge integer not null,
  ordklasse varchar(40) references zyl_leks_brimlex.ordklasse,
  tilstand varchar(40),
  rowid bigint generated always as identity unique,
  primary key (lemma_id, grm_nr)
);

create table if not exists zyl_leks_brimlex.boyingsform (
  lemma_id bigint not null,
  grm_nr integer not null,
  ordklasse varchar(40) not null,
  paradigmegruppe varchar(40) not null default '-',
  paradigmenummer integer not null default 0,
  tilstand varchar(40) not null,
  boyingsform varchar(200),
  trykk_tilstand varchar(40),
  trykk_boyingsform varchar(200),
  ref_id bigint unique,
  ref_tabell_id integer,
  ref_objekt varchar(100),
  rowid bigint generated always as identity unique,
  primary key (lemma_id, grm_nr, ordklasse, paradigmegruppe, paradigmenummer, tilstand),
  foreign key (lemma_id, grm_nr) references zyl_leks_brimlex.grammatikk on delete cascade
);

create table if not exists zyl_leks_brimlex.lemma_metaordboka (
  lemma_id bigint not null references zyl_leks_brimlex.lemma on delete cascade,
  ref_id bigint primary key,
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rowid bigint generated always as identity unique,
  unique (lemma_id, ref_tabell_id, ref_objekt)
);

create table if not exists zyl_leks_brimlex.artikkel_metaordboka (
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  mo_artikkel_id bigint not null,
  rowid bigint generated always as identity unique,
  primary key (artikkel_id, mo_artikkel_id)
);
create index if not exists artikkel_metaordboka_mo on zyl_leks_brimlex.artikkel_metaordboka (mo_artikkel_id);

-- Sense blocks. Each article has one root block (no parent, type ROT); its children are
-- the top blocks. Numbers are the view's, never stored.
create table if not exists zyl_leks_brimlex.definisjonsdel (
  definisjon_id bigint primary key,
  forelder_definisjon bigint references zyl_leks_brimlex.definisjonsdel on delete cascade,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  rekkefolge integer not null default 0,
  type varchar(20) not null check (type in ('ROT', 'NORMALTYDING', 'UNDERTYDING')),
  rowid bigint generated always as identity unique,
  check ((type = 'ROT') = (forelder_definisjon is null))
);
create index if not exists definisjonsdel_forelder on zyl_leks_brimlex.definisjonsdel (forelder_definisjon);
create index if not exists definisjonsdel_artikkel on zyl_leks_brimlex.definisjonsdel (artikkel_id);
create unique index if not exists definisjonsdel_ein_rot on zyl_leks_brimlex.definisjonsdel (artikkel_id)
 where forelder_definisjon is null;

-- A sub-entry: an article of type UNDERARTIKKEL placed in a sense block of another.
create table if not exists zyl_leks_brimlex.underartikkel (
  artikkel_id bigint primary key references zyl_leks_brimlex.artikkel on delete cascade,
  definisjon_id bigint not null references zyl_leks_brimlex.definisjonsdel on delete cascade,
  rekkefolge integer not null default 0,
  innleiing varchar(400),
  rowid bigint generated always as identity unique
);
create index if not exists underartikkel_definisjon on zyl_leks_brimlex.underartikkel (definisjon_id);

-- Text records of a sense block: definitions (er_sitat 0) and examples (er_sitat 1).
create table if not exists zyl_leks_brimlex.tyding (
  tyding_id bigint primary key,
  definisjon_id bigint not null references zyl_leks_brimlex.definisjonsdel on delete cascade,
  tydingstekst text,
  rekkefolge integer not null default 0,
  alternativ_heimfesting varchar(100),
  er_sitat integer not null default 0 check (er_sitat in (0, 1)),
  sitat text,
  sitatforklaring text,
  kjeldetekst varchar(400),
  rowid bigint generated always as identity unique
);
create index if not exists tyding_definisjon on zyl_leks_brimlex.tyding (definisjon_id);

create table if not exists zyl_leks_brimlex.bruksmarkering (
  bruksmarkering varchar(60) primary key,
  rekkefolge integer not null,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_brimlex.def_tyding_bruksmarkering (
  tyding_id bigint not null references zyl_leks_brimlex.tyding on delete cascade,
  bruksmarkering varchar(60) not null references zyl_leks_brimlex.bruksmarkering,
  rowid bigint generated always as identity unique,
  primary key (tyding_id, bruksmarkering)
);

create table if not exists zyl_leks_brimlex.def_tyding_litteratur (
  tyding_id bigint not null references zyl_leks_brimlex.tyding on delete cascade,
  bibl_id bigint not null references zyl_leks_setlark.bibliografi,
  rekkefolge integer not null default 0,
  innleiing varchar(200),
  spesifisering varchar(200),
  rowid bigint generated always as identity unique,
  primary key (tyding_id, bibl_id)
);
create index if not exists def_tyding_litteratur_bibl on zyl_leks_brimlex.def_tyding_litteratur (bibl_id);

create table if not exists zyl_leks_brimlex.spraak (
  spraak_kode varchar(20) primary key,
  namn varchar(100) not null,
  rekkefolge integer not null,
  rowid bigint generated always as identity unique
);

-- Places: counties (stadtype FYLKE) and their municipalities (KOMMUNE).
create table if not exists zyl_leks_brimlex.stad (
  stad_id bigint primary key,
  stadtype varchar(20) not null,
  namn varchar(100) not null,
  forelder bigint references zyl_leks_brimlex.stad,
  rekkefolge integer not null,
  rowid bigint generated always as identity unique
);
create index if not exists stad_forelder on zyl_leks_brimlex.stad (forelder);

create table if not exists zyl_leks_brimlex.def_tyding_stad (
  tyding_id bigint not null references zyl_leks_brimlex.tyding on delete cascade,
  stad_id bigint not null references zyl_leks_brimlex.stad,
  spesifisering varchar(200),
  autogenerert integer not null default 0,
  rowid bigint generated always as identity unique,
  primary key (tyding_id, stad_id)
);
create index if not exists def_tyding_stad_stad on zyl_leks_brimlex.def_tyding_stad (stad_id);

create table if not exists zyl_leks_brimlex.def_tyding_kryssref (
  ref_id bigint primary key,
  tyding_id bigint not null references zyl_leks_brimlex.tyding on delete cascade,
  rekkefolge integer not null default 0,
  tilvisingtekst varchar(400),
  innleiing varchar(200),
  avslutting varchar(200),
  samansettingsord varchar(200),
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  inline integer not null default 0,
  rowid bigint generated always as identity unique,
  unique (tyding_id, ref_tabell_id, ref_objekt)
);

create table if not exists zyl_leks_brimlex.def_samansettingsrekkje (
  rekkje_id bigint primary key,
  definisjon_id bigint not null references zyl_leks_brimlex.definisjonsdel on delete cascade,
  rekkjetype varchar(40),
  rekkefolge integer not null default 0,
  innleiing varchar(400),
  temp_samansetting text,
  alternativt_ledd varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists def_samansettingsrekkje_definisjon on zyl_leks_brimlex.def_samansettingsrekkje (definisjon_id);

create table if not exists zyl_leks_brimlex.def_samansetting_kryssref (
  ref_id bigint primary key,
  rekkje_id bigint not null references zyl_leks_brimlex.def_samansettingsrekkje on delete cascade,
  rekkefolge integer not null default 0,
  tilvisingtekst varchar(400),
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rowid bigint generated always as identity unique,
  unique (rekkje_id, ref_tabell_id, ref_objekt)
);

-- The bracket part: pronunciations, older sources, deviant written forms with their
-- forms and sources, dialect forms (introduction, subcategory, form, source) and the
-- etymology (languages, cross references, literature).
create table if not exists zyl_leks_brimlex.hp_uttale (
  utt_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  uttale varchar(200),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_uttale_artikkel on zyl_leks_brimlex.hp_uttale (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_eldre_kjelde (
  ek_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  bibl_id bigint references zyl_leks_setlark.bibliografi,
  innleiing varchar(200),
  spesifisering varchar(200),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_eldre_kjelde_artikkel on zyl_leks_brimlex.hp_eldre_kjelde (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_skriftform (
  sf_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  rekkefolge integer not null default 0,
  innleiingstekst varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists hp_skriftform_artikkel on zyl_leks_brimlex.hp_skriftform (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_skriftform_form (
  sf_form_id bigint primary key,
  sf_id bigint not null references zyl_leks_brimlex.hp_skriftform on delete cascade,
  rekkefolge integer not null default 0,
  skriftform varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists hp_skriftform_form_sf on zyl_leks_brimlex.hp_skriftform_form (sf_id);

create table if not exists zyl_leks_brimlex.hp_skriftform_kjelde (
  sf_kjelde_id bigint primary key,
  sf_form_id bigint not null references zyl_leks_brimlex.hp_skriftform_form on delete cascade,
  rekkefolge integer not null default 0,
  bibl_id bigint references zyl_leks_setlark.bibliografi,
  spesifisering varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists hp_skriftform_kjelde_form on zyl_leks_brimlex.hp_skriftform_kjelde (sf_form_id);

create table if not exists zyl_leks_brimlex.hp_maalfoere (
  mf_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  innleiingstekst varchar(200),
  fritekst varchar(1000),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_maalfoere_artikkel on zyl_leks_brimlex.hp_maalfoere (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_maalfoere_underkategori (
  mf_ukat_id bigint primary key,
  mf_id bigint not null references zyl_leks_brimlex.hp_maalfoere on delete cascade,
  rekkefolge integer not null default 0,
  underkategori varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists hp_maalfoere_underkategori_mf on zyl_leks_brimlex.hp_maalfoere_underkategori (mf_id);

create table if not exists zyl_leks_brimlex.hp_maalfoere_form (
  mf_form_id bigint primary key,
  mf_ukat_id bigint not null references zyl_leks_brimlex.hp_maalfoere_underkategori on delete cascade,
  rekkefolge integer not null default 0,
  form varchar(200),
  vis_form integer not null default 1,
  stad_id bigint references zyl_leks_brimlex.stad,
  rowid bigint generated always as identity unique
);
create index if not exists hp_maalfoere_form_ukat on zyl_leks_brimlex.hp_maalfoere_form (mf_ukat_id);

create table if not exists zyl_leks_brimlex.hp_maalfoere_kjelde (
  mf_kjelde_id bigint primary key,
  mf_form_id bigint not null references zyl_leks_brimlex.hp_maalfoere_form on delete cascade,
  rekkefolge integer not null default 0,
  bibl_id bigint references zyl_leks_setlark.bibliografi,
  spesifisering varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists hp_maalfoere_kjelde_form on zyl_leks_brimlex.hp_maalfoere_kjelde (mf_form_id);

create table if not exists zyl_leks_brimlex.hp_etymologi_spraak (
  es_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  spraak_kode varchar(20) references zyl_leks_brimlex.spraak,
  form varchar(200),
  tyding varchar(400),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_etymologi_spraak_artikkel on zyl_leks_brimlex.hp_etymologi_spraak (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_etymologi_tilvising (
  ref_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  rekkefolge integer not null default 0,
  tilvisingtekst varchar(400),
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rowid bigint generated always as identity unique,
  unique (artikkel_id, ref_tabell_id, ref_objekt)
);

create table if not exists zyl_leks_brimlex.hp_etymologi_litteratur (
  el_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  bibl_id bigint references zyl_leks_setlark.bibliografi,
  spesifisering varchar(200),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_etymologi_litteratur_artikkel on zyl_leks_brimlex.hp_etymologi_litteratur (artikkel_id);

-- Attestations: references from a part (its key as text, composite keys joined by "#")
-- to an object of another table. One table per kind of part.
do $$
declare
  k text;
begin
  foreach k in array array[
    'def_tyding_belegg', 'def_tyding_litt_belegg', 'def_tyding_stad_belegg', 'hp_uttale_belegg',
    'hp_skriftform_form_belegg', 'hp_skriftform_belegg', 'hp_eldre_kjelde_belegg',
    'hp_etymologi_litt_belegg', 'hp_etymologi_spraak_belegg', 'hp_maalfoere_form_belegg',
    'hp_maalfoere_belegg']
  loop
    execute format($f$
      create table if not exists zyl_leks_brimlex.%1$I (
        ref_id bigint primary key,
        del_id varchar(100) not null,
        rekkefolge integer not null default 0,
        ref_tabell_id integer not null,
        ref_objekt varchar(100) not null,
        rowid bigint generated always as identity unique,
        unique (del_id, ref_tabell_id, ref_objekt))$f$, k);
  end loop;
end $$;

-- Which tables a kind of reference may point to, and how to title an object of a table:
-- written only by db/ files, read by the referanse package.
create table if not exists zyl_leks_brimlex.referanse_stotte (
  kind varchar(60) not null,
  tabell_id integer not null,
  primary key (kind, tabell_id)
);

-- tittel_query: one-row select with the bind :objekt (the key as text).
create table if not exists zyl_leks_brimlex.referanse_tittel (
  tabell_id integer primary key,
  tittel_query text not null
);
