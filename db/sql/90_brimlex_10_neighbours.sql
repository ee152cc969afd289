-- The least the dictionary reads of its neighbours: the meta-dictionary's articles and
-- their forms (their views are the meta-dictionary's, 99_metaordbok_10_schema.sql), and the slip archive's bibliography with its literature field 91. Their
-- own collections extend these.

create schema if not exists zyl_leks_metaordbok;

create table if not exists zyl_leks_metaordbok.artikkel (
  artikkel bigint primary key,
  type varchar(40),
  kommentar varchar(4000),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_metaordbok.oppslagsform (
  oppslag bigint primary key,
  artikkel bigint not null references zyl_leks_metaordbok.artikkel,
  oppslagsform varchar(200) not null,
  sprakform varchar(40),
  normalniva varchar(40),
  fra timestamp(0),
  til timestamp(0),
  rowid bigint generated always as identity unique
);
create index if not exists oppslagsform_artikkel on zyl_leks_metaordbok.oppslagsform (artikkel);

create schema if not exists zyl_leks_setlark;

create table if not exists zyl_leks_setlark.bibliografi (
  bibl_id bigint primary key,
  forfattar varchar(400),
  tittel varchar(1000),
  rowid bigint generated always as identity unique
);

-- One row per subfield: field 91 carries the dictionary's code (a) and the order
-- numbers of older word collections (x, y).
create table if not exists zyl_leks_setlark.bibl_litt_delfelt (
  bibl_id bigint not null references zyl_leks_setlark.bibliografi,
  feltkode varchar(10) not null,
  delfeltkode varchar(10) not null,
  delfelt_tekst varchar(4000),
  rowid bigint generated always as identity unique,
  primary key (bibl_id, feltkode, delfeltkode)
);

create schema if not exists litteratur_pkg;

-- The dictionary's views call this when they are made; 96_bibliografi.sql gives it its
-- body once the sub-fields have their running numbers.
do $$
begin
  if to_regprocedure('litteratur_pkg.felt(bigint, text, text)') is null then
    create function litteratur_pkg.felt(bibl_id bigint, feltkode text, delfeltkode text)
    returns text language sql stable security definer
    set search_path = pg_catalog, pg_temp as 'select null::text';
  end if;
end $$;

create or replace function litteratur_pkg.tittel(bibl_id bigint) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select b.tittel from zyl_leks_setlark.bibliografi b where b.bibl_id = tittel.bibl_id
$$;

create or replace function litteratur_pkg.forfattar(bibl_id bigint) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select b.forfattar from zyl_leks_setlark.bibliografi b where b.bibl_id = forfattar.bibl_id
$$;

create schema if not exists brimlex_litt;

-- Above 0 when the work is an older word collection (its field 91 has an order number x).
create or replace function brimlex_litt.er_eldre_kjelde(bibl_id bigint) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select count(*)::integer from zyl_leks_setlark.bibl_litt_delfelt d
   where d.bibl_id = er_eldre_kjelde.bibl_id and d.feltkode = '91' and d.delfeltkode = 'x'
$$;

grant usage on schema zyl_leks_metaordbok, zyl_leks_setlark, litteratur_pkg, brimlex_litt to zyl_brukar;
-- Only what this file makes: a schema-wide grant, run again, would open the later tables too.
grant select on zyl_leks_metaordbok.artikkel, zyl_leks_metaordbok.oppslagsform, zyl_leks_setlark.bibliografi,
  zyl_leks_setlark.bibl_litt_delfelt to zyl_brukar;
