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
    'seq_hp_etym_sprk_id', 'seq_hp_etym_tilv_refid', 'seq_hp_etym_litt_id',
    'seq_def_tyding_kjelde_refid', 'seq_tyd_litt_kjelde_refid', 'seq_tyding_stad_kjelde_refid',
    'seq_sorterar_data_ref_id', 'seq_sorterar_id', 'seq_sorterar_kolonne_id', 'seq_artikkel_logg_id']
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

-- Searches on the headword itself. The condition a search writes, upper(ord) LIKE 'S%',
-- is served by the pattern index (byte order, so it cannot give the headword order);
-- a search sorted by headword also bounds ord by a range the query system derives from
-- the prefix, which the index in the column's own collation serves in that order without
-- reading the table; from the headwords found, the first links lead to their articles.
-- The article search reads the article's own copy of its caption headword, indexed alike
-- (90_brimlex_25_oppslag.sql).
create index if not exists lemma_ord_stor on zyl_leks_brimlex.lemma (upper(ord) text_pattern_ops);
create index if not exists lemma_ord on zyl_leks_brimlex.lemma (ord) include (lemma_id, homografnr);
create index if not exists artikkel_lemma_forste on zyl_leks_brimlex.artikkel_lemma (lemma_id, artikkel_id)
  where rekkefolge = 1;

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

-- No two sense blocks of a parent, and no two definitions or examples of a block, share a
-- number. Checked at each statement's end, where moves and renumberings leave whole
-- lists. A list that held a tie before the keys existed is numbered again first, from
-- its smallest number, in the order the editor shows it (number, then id).
do $$
begin
  if not exists (select 1 from pg_catalog.pg_constraint c
                  where c.conname = 'definisjonsdel_rekkefolge_eintydig'
                    and c.conrelid = 'zyl_leks_brimlex.definisjonsdel'::pg_catalog.regclass) then
    update zyl_leks_brimlex.definisjonsdel d set rekkefolge = n.nr
      from (select x.definisjon_id,
                   pg_catalog.min(x.rekkefolge) over w + pg_catalog.row_number() over (w order by x.rekkefolge, x.definisjon_id) - 1 as nr
              from zyl_leks_brimlex.definisjonsdel x
             where x.forelder_definisjon in (select y.forelder_definisjon from zyl_leks_brimlex.definisjonsdel y
                                              group by y.forelder_definisjon, y.rekkefolge having pg_catalog.count(*) > 1)
            window w as (partition by x.forelder_definisjon)) n
     where d.definisjon_id = n.definisjon_id and d.rekkefolge <> n.nr;
    alter table zyl_leks_brimlex.definisjonsdel add constraint definisjonsdel_rekkefolge_eintydig
      unique (forelder_definisjon, rekkefolge) deferrable initially immediate;
  end if;
  if not exists (select 1 from pg_catalog.pg_constraint c
                  where c.conname = 'tyding_rekkefolge_eintydig'
                    and c.conrelid = 'zyl_leks_brimlex.tyding'::pg_catalog.regclass) then
    update zyl_leks_brimlex.tyding t set rekkefolge = n.nr
      from (select x.tyding_id,
                   pg_catalog.min(x.rekkefolge) over w + pg_catalog.row_number() over (w order by x.rekkefolge, x.tyding_id) - 1 as nr
              from zyl_leks_brimlex.tyding x
             where (x.definisjon_id, x.er_sitat) in (select y.definisjon_id, y.er_sitat from zyl_leks_brimlex.tyding y
                                                      group by y.definisjon_id, y.er_sitat, y.rekkefolge
                                                     having pg_catalog.count(*) > 1)
            window w as (partition by x.definisjon_id, x.er_sitat)) n
     where t.tyding_id = n.tyding_id and t.rekkefolge <> n.nr;
    alter table zyl_leks_brimlex.tyding add constraint tyding_rekkefolge_eintydig
      unique (definisjon_id, er_sitat, rekkefolge) deferrable initially immediate;
  end if;
end $$;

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
  uttale varchar(1000),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_uttale_artikkel on zyl_leks_brimlex.hp_uttale (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_eldre_kjelde (
  ek_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  bibl_id bigint references zyl_leks_setlark.bibliografi,
  innleiing varchar(200),
  spesifisering varchar(4000),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_eldre_kjelde_artikkel on zyl_leks_brimlex.hp_eldre_kjelde (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_skriftform (
  sf_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  rekkefolge integer not null default 0,
  innleiingstekst varchar(40),
  rowid bigint generated always as identity unique
);
create index if not exists hp_skriftform_artikkel on zyl_leks_brimlex.hp_skriftform (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_skriftform_form (
  sf_form_id bigint primary key,
  sf_id bigint not null references zyl_leks_brimlex.hp_skriftform on delete cascade,
  rekkefolge integer not null default 0,
  skriftform varchar(1000),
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
  innleiingstekst varchar(40),
  fritekst varchar(4000),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_maalfoere_artikkel on zyl_leks_brimlex.hp_maalfoere (artikkel_id);

create table if not exists zyl_leks_brimlex.hp_maalfoere_underkategori (
  mf_ukat_id bigint primary key,
  mf_id bigint not null references zyl_leks_brimlex.hp_maalfoere on delete cascade,
  rekkefolge integer not null default 0,
  underkategori varchar(40),
  rowid bigint generated always as identity unique
);
create index if not exists hp_maalfoere_underkategori_mf on zyl_leks_brimlex.hp_maalfoere_underkategori (mf_id);

create table if not exists zyl_leks_brimlex.hp_maalfoere_form (
  mf_form_id bigint primary key,
  mf_ukat_id bigint not null references zyl_leks_brimlex.hp_maalfoere_underkategori on delete cascade,
  rekkefolge integer not null default 0,
  form varchar(1000),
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
  spesifisering varchar(4000),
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
  spesifisering varchar(4000),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists hp_etymologi_litteratur_artikkel on zyl_leks_brimlex.hp_etymologi_litteratur (artikkel_id);

-- Instances made before the bracket part's texts had their editor's sizes and columns:
-- the views over these tables go first (90_brimlex_40_views.sql makes them again), since
-- a column a view shows cannot change its type.
do $$
declare
  v text;
begin
  if exists (select 1 from information_schema.columns c
              where c.table_schema = 'zyl_leks_brimlex' and c.table_name = 'hp_etymologi_spraak'
                and c.column_name = 'spraak_id')
     and not exists (
       select 1 from (values
           ('hp_uttale', 'uttale', 1000), ('hp_eldre_kjelde', 'spesifisering', 4000),
           ('hp_skriftform', 'innleiingstekst', 40), ('hp_skriftform_form', 'skriftform', 1000),
           ('hp_maalfoere', 'innleiingstekst', 40), ('hp_maalfoere', 'fritekst', 4000),
           ('hp_maalfoere_underkategori', 'underkategori', 40), ('hp_maalfoere_form', 'form', 1000),
           ('hp_maalfoere_kjelde', 'spesifisering', 4000), ('hp_etymologi_litteratur', 'spesifisering', 4000)) x(t, k, n)
         join information_schema.columns c
           on c.table_schema = 'zyl_leks_brimlex' and c.table_name = x.t and c.column_name = x.k
        where c.character_maximum_length <> x.n) then
    return;
  end if;
  foreach v in array array['v_hp_uttale', 'v_hp_eldre_kjelde', 'v_hp_skriftform', 'v_hp_skriftform_form',
                           'v_hp_maalfoere', 'v_hp_maalfoere_underkategori', 'v_hp_maalfoere_form',
                           'v_hp_maalfoere_kjelde', 'v_hp_etymologi_spraak', 'v_hp_etymologi_tilvising',
                           'v_hp_etymologi_litteratur', 'v_spraak'] loop
    execute format('drop view if exists zyl_leks_brimlex.%I', v);
  end loop;
  alter table zyl_leks_brimlex.hp_uttale alter column uttale type varchar(1000);
  alter table zyl_leks_brimlex.hp_eldre_kjelde alter column spesifisering type varchar(4000);
  alter table zyl_leks_brimlex.hp_skriftform alter column innleiingstekst type varchar(40);
  alter table zyl_leks_brimlex.hp_skriftform_form alter column skriftform type varchar(1000);
  alter table zyl_leks_brimlex.hp_maalfoere alter column innleiingstekst type varchar(40),
                                            alter column fritekst type varchar(4000);
  alter table zyl_leks_brimlex.hp_maalfoere_underkategori alter column underkategori type varchar(40);
  alter table zyl_leks_brimlex.hp_maalfoere_form alter column form type varchar(1000);
  alter table zyl_leks_brimlex.hp_maalfoere_kjelde alter column spesifisering type varchar(4000);
  alter table zyl_leks_brimlex.hp_etymologi_litteratur alter column spesifisering type varchar(4000);
end $$;

-- A language is chosen by its number; places of a dialect form carry a binding text and
-- the place; the etymology's rows have an "innleiing" and a "spesifisering" text.
alter table zyl_leks_brimlex.spraak add column if not exists spraak_id bigint generated by default as identity unique;
alter table zyl_leks_brimlex.hp_etymologi_spraak
  add column if not exists spraak_id bigint references zyl_leks_brimlex.spraak (spraak_id),
  add column if not exists innleiing varchar(200),
  add column if not exists spesifisering varchar(4000);
alter table zyl_leks_brimlex.hp_etymologi_tilvising
  add column if not exists innleiing varchar(200),
  add column if not exists spesifisering varchar(4000);
alter table zyl_leks_brimlex.hp_etymologi_litteratur add column if not exists innleiing varchar(200);
alter table zyl_leks_brimlex.hp_maalfoere_kjelde
  add column if not exists bindetekst varchar(40),
  add column if not exists stad_id bigint references zyl_leks_brimlex.stad;
-- A place may have a short code of its own in place of its name with its county, or none
-- (kodelaus 1): only places with a code are offered where a code is chosen.
alter table zyl_leks_brimlex.stad
  add column if not exists kode varchar(40),
  add column if not exists kodelaus integer not null default 0 check (kodelaus in (0, 1));

-- Attestations of a text record, of its literature and of its places: references to an
-- object of another table (a slip, an excerpt, ...).
create table if not exists zyl_leks_brimlex.def_tyding_belegg (
  ref_id bigint primary key,
  tyding_id bigint not null references zyl_leks_brimlex.tyding on delete cascade,
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique,
  unique (tyding_id, ref_tabell_id, ref_objekt)
);

create table if not exists zyl_leks_brimlex.def_tyding_litt_belegg (
  ref_id bigint primary key,
  tyding_id bigint not null,
  bibl_id bigint not null,
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique,
  foreign key (tyding_id, bibl_id) references zyl_leks_brimlex.def_tyding_litteratur on delete cascade,
  unique (tyding_id, bibl_id, ref_tabell_id, ref_objekt)
);

create table if not exists zyl_leks_brimlex.def_tyding_stad_belegg (
  ref_id bigint primary key,
  tyding_id bigint not null,
  stad_id bigint not null,
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique,
  foreign key (tyding_id, stad_id) references zyl_leks_brimlex.def_tyding_stad on delete cascade,
  unique (tyding_id, stad_id, ref_tabell_id, ref_objekt)
);

-- Attestations of the bracket part's rows: references from a row (its key as text) to an
-- object of another table, one table per kind of row.
do $$
declare
  k text;
begin
  foreach k in array array[
    'hp_uttale_belegg',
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

-- Lookup lists of the bracket part and the texts.
create table if not exists zyl_leks_brimlex.alt_heimfestingar (
  alternativ_heimfesting varchar(100) primary key,
  lovleg integer not null default 1,
  rowid bigint generated always as identity unique
);
create table if not exists zyl_leks_brimlex.hp_skriftform_innl_tekst (
  innleiingstekst varchar(40) primary key,
  rowid bigint generated always as identity unique
);
create table if not exists zyl_leks_brimlex.hp_maalfoere_innl_tekst (
  innleiingstekst varchar(40) primary key,
  rowid bigint generated always as identity unique
);
create table if not exists zyl_leks_brimlex.hp_maalfoere_underkategoriar (
  underkategori varchar(40) primary key,
  rowid bigint generated always as identity unique
);
create table if not exists zyl_leks_brimlex.hp_mlf_kjelde_bindetekst (
  bindetekst varchar(40) primary key,
  rowid bigint generated always as identity unique
);

-- Who got a comment on an article, and when they saw it.
create table if not exists zyl_leks_brimlex.artikkel_kommentar_dist (
  kommentar_id bigint not null references zyl_leks_brimlex.artikkel_kommentar on delete cascade,
  person_id varchar(10) not null references zyl_leks_brimlex.person,
  distribusjonsdato timestamp(0),
  kvitteringsdato timestamp(0),
  rowid bigint generated always as identity unique,
  primary key (kommentar_id, person_id)
);
create index if not exists artikkel_kommentar_dist_person on zyl_leks_brimlex.artikkel_kommentar_dist (person_id);

-- What the database logged at a status change.
create table if not exists zyl_leks_brimlex.artikkel_logg (
  logg_id bigint primary key,
  status_id bigint not null references zyl_leks_brimlex.status_historie on delete cascade,
  person_id varchar(10) references zyl_leks_brimlex.person,
  dato timestamp(0) not null default localtimestamp(0),
  data text,
  rowid bigint generated always as identity unique
);
create index if not exists artikkel_logg_status on zyl_leks_brimlex.artikkel_logg (status_id);

-- Publication flags: every flag holds for every article (value 1) unless a row here says
-- otherwise.
create table if not exists zyl_leks_brimlex.publisering (
  publisering varchar(40) primary key,
  rekkefolge integer not null,
  rowid bigint generated always as identity unique
);
create table if not exists zyl_leks_brimlex.artikkel_publisering (
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  publisering varchar(40) not null references zyl_leks_brimlex.publisering,
  verdi integer not null,
  rowid bigint generated always as identity unique,
  primary key (artikkel_id, publisering)
);
create index if not exists artikkel_publisering_publisering on zyl_leks_brimlex.artikkel_publisering (publisering);

-- Preview and print style sheets.
create table if not exists zyl_leks_brimlex.stylesheet (
  namn varchar(100) primary key,
  type varchar(20) not null,
  href varchar(400) not null,
  felles integer not null default 1,
  primarvalg integer not null default 0,
  rowid bigint generated always as identity unique
);

-- Sorters: an article's working lists of referenced objects with text columns.
create table if not exists zyl_leks_brimlex.sorterar (
  sorterar_id bigint primary key,
  artikkel_id bigint not null references zyl_leks_brimlex.artikkel on delete cascade,
  sorterar_namn varchar(100) not null,
  rowid bigint generated always as identity unique
);
create index if not exists sorterar_artikkel on zyl_leks_brimlex.sorterar (artikkel_id);
create table if not exists zyl_leks_brimlex.sorterar_kolonner (
  kolonne_id bigint primary key,
  sorterar_id bigint not null references zyl_leks_brimlex.sorterar on delete cascade,
  posisjon integer not null default 0,
  kolonne_namn varchar(100),
  hurtigtast varchar(20),
  rowid bigint generated always as identity unique
);
create index if not exists sorterar_kolonner_sorterar on zyl_leks_brimlex.sorterar_kolonner (sorterar_id);
create table if not exists zyl_leks_brimlex.sorterar_data (
  ref_id bigint primary key,
  sorterar_id bigint not null references zyl_leks_brimlex.sorterar on delete cascade,
  ref_tabell_id integer not null,
  ref_objekt varchar(100) not null,
  rowid bigint generated always as identity unique,
  unique (sorterar_id, ref_tabell_id, ref_objekt)
);
create table if not exists zyl_leks_brimlex.sorterar_tekst (
  kolonne_id bigint not null references zyl_leks_brimlex.sorterar_kolonner on delete cascade,
  ref_id bigint not null references zyl_leks_brimlex.sorterar_data on delete cascade,
  tekst varchar(4000),
  rowid bigint generated always as identity unique,
  primary key (kolonne_id, ref_id)
);
create index if not exists sorterar_tekst_ref on zyl_leks_brimlex.sorterar_tekst (ref_id);
