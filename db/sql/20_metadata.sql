-- The metadata of the applications: tables, fields, foreign keys, categories, picture
-- formats and search layouts. The client names these objects without a schema; the
-- shared tail of search_path (zyl.shared_schemas) finds them in zyl_metadata.
--
-- Foreign keys are DEFERRABLE INITIALLY IMMEDIATE, so a test can plant a dangling row
-- after SET CONSTRAINTS ALL DEFERRED and roll it back. Codes and flags carry no CHECK
-- constraints: a bad value is for the client to report when it reads it.

create table if not exists zyl_metadata.skjema__tabell_kategori (
  kategori_id integer primary key,
  navn varchar(200),
  super_kategori_id integer
    references zyl_metadata.skjema__tabell_kategori deferrable initially immediate
);

create table if not exists zyl_metadata.skjema__tabell (
  tabell_id integer primary key,
  navn varchar(200) not null,
  display_navn varchar(200),
  tabell_type integer not null,
  primaer_nokkel_felt varchar(100),
  normalisering varchar(1),
  default_felt_oppsett_id integer,
  default_soeke_oppsett_id integer,
  kategori_id integer
    references zyl_metadata.skjema__tabell_kategori deferrable initially immediate,
  liste_query text,
  skjema varchar(100),
  sekvens varchar(200),
  sorteringsnr varchar(20),
  objektviser_flapp_tittel varchar(100),
  beskrivelse_kort varchar(4000),
  primaer_soeke_felt varchar(100),
  ikon_lite bytea,
  ikon_stort bytea
);

create table if not exists zyl_metadata.skjema__tabell_for_appl (
  applikasjon_id integer not null,
  tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  primary key (applikasjon_id, tabell_id)
);

create table if not exists zyl_metadata.skjema__felt (
  felt_id integer primary key,
  tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  navn varchar(100) not null,
  display_navn varchar(200),
  default_bredde integer,
  data_type varchar(30),
  data_lengde integer,
  ignorer varchar(1),
  er_kontekst_felt varchar(1),
  inkluder_i_kopiering varchar(1),
  er_obligatorisk varchar(1),
  bokstav_type integer,
  default_soeke_type integer,
  popup_type integer,
  mime_type varchar(100),
  popup_query text,
  beskrivelse_kort varchar(4000),
  sorteringsnr integer
);
create index if not exists skjema__felt_tabell on zyl_metadata.skjema__felt (tabell_id);

create table if not exists zyl_metadata.skjema__fremmed_nokkel (
  nokkel_id integer primary key,
  navn varchar(100) not null,
  display_navn varchar(200),
  fra_tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  til_tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  bruk_invers varchar(1),
  felt_par varchar(4000),
  ignorer varchar(1)
);

-- Several rows for one field are allowed; the client keeps the last it reads.
create table if not exists zyl_metadata.skjema__bilde_felt (
  felt_id integer not null
    references zyl_metadata.skjema__felt deferrable initially immediate,
  format varchar(50),
  maks_bredde integer,
  maks_hoyde integer
);

create table if not exists zyl_metadata.skjema__soeke_oppsett (
  rowid bigint generated always as identity unique,
  soeke_oppsett_id integer primary key,
  type_id integer
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  navn varchar(200),
  beskrivelse varchar(4000),
  soeke_oppsett_innhold text
);
create sequence if not exists zyl_metadata.skjema__soeke_oppsett_seq start with 1000;

-- The views the client reads the tables through. The table view leaves the icons out
-- and stays automatically updatable: the default layouts are written through it.
create or replace view zyl_metadata.ma_skjema__tabell as
select tabell_id, navn, display_navn, tabell_type, primaer_nokkel_felt, normalisering,
       default_felt_oppsett_id, default_soeke_oppsett_id, kategori_id, liste_query, skjema,
       sekvens, sorteringsnr, objektviser_flapp_tittel, beskrivelse_kort, primaer_soeke_felt
  from zyl_metadata.skjema__tabell;

create or replace view zyl_metadata.ma_skjema__tabell_for_appl as
select applikasjon_id, tabell_id
  from zyl_metadata.skjema__tabell_for_appl;

-- Ordered, so the categories load in a stable order.
create or replace view zyl_metadata.ma_skjema__tabell_kategori as
select kategori_id, navn, super_kategori_id
  from zyl_metadata.skjema__tabell_kategori
 order by kategori_id;

-- Everyone reads the metadata; the local administrators change a table's default layouts,
-- which every user starts with; the administrative role writes the rest (the tests plant
-- fault fixtures in the base tables as zyltest, one of its members).
grant select on zyl_metadata.skjema__tabell_kategori, zyl_metadata.skjema__tabell,
                zyl_metadata.skjema__tabell_for_appl, zyl_metadata.skjema__felt,
                zyl_metadata.skjema__fremmed_nokkel, zyl_metadata.skjema__bilde_felt,
                zyl_metadata.skjema__soeke_oppsett,
                zyl_metadata.ma_skjema__tabell, zyl_metadata.ma_skjema__tabell_for_appl,
                zyl_metadata.ma_skjema__tabell_kategori
   to zyl_brukar;
revoke update (default_felt_oppsett_id, default_soeke_oppsett_id)
   on zyl_metadata.ma_skjema__tabell from zyl_brukar;
grant update (default_felt_oppsett_id, default_soeke_oppsett_id)
   on zyl_metadata.ma_skjema__tabell to zylr_lokaladm, zyl_forvaltar;
grant select, insert, update, delete
   on zyl_metadata.skjema__tabell_kategori, zyl_metadata.skjema__tabell,
      zyl_metadata.skjema__tabell_for_appl, zyl_metadata.skjema__felt,
      zyl_metadata.skjema__fremmed_nokkel, zyl_metadata.skjema__bilde_felt,
      zyl_metadata.skjema__soeke_oppsett
   to zyl_forvaltar;
grant usage, select on sequence zyl_metadata.skjema__soeke_oppsett_seq to zyl_brukar;
-- Stored search layouts are designed by the local administrators.
grant insert, update, delete on zyl_metadata.skjema__soeke_oppsett to zylr_lokaladm;
