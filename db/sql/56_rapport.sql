-- Reports: a report is a PL/pgSQL block (implementasjon) that writes an XML document for
-- a list of objects, offered on the tables it is linked to, in formats that may name a
-- style sheet turning the document into the format. The style sheets' texts live in
-- zyl_rapport.stylesheet_dokument under their URL and are applied on the server.

create table if not exists zyl_metadata.rapport__rapport (
  rapportnavn varchar(100) primary key,
  tittel varchar(200),
  implementasjon text
);

create table if not exists zyl_metadata.rapport__rapport_objekttype (
  rapportnavn varchar(100)
    references zyl_metadata.rapport__rapport deferrable initially immediate,
  tabell_id integer
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  primary key (rapportnavn, tabell_id)
);

create table if not exists zyl_metadata.rapport__format (
  formatnavn varchar(30) primary key,
  sorteringsnr integer
);

create table if not exists zyl_metadata.rapport__stylesheet (
  navn varchar(100) primary key,
  display_navn varchar(200),
  url varchar(1000)
);

create table if not exists zyl_metadata.rapport__rapport_med_format (
  rapportnavn varchar(100)
    references zyl_metadata.rapport__rapport deferrable initially immediate,
  formatnavn varchar(30)
    references zyl_metadata.rapport__format deferrable initially immediate,
  stylesheetnavn varchar(100),
  primary key (rapportnavn, formatnavn)
);

grant select on zyl_metadata.rapport__rapport, zyl_metadata.rapport__rapport_objekttype,
  zyl_metadata.rapport__format, zyl_metadata.rapport__stylesheet,
  zyl_metadata.rapport__rapport_med_format to zyl_brukar;
grant select, insert, update, delete on zyl_metadata.rapport__rapport,
  zyl_metadata.rapport__rapport_objekttype, zyl_metadata.rapport__format,
  zyl_metadata.rapport__stylesheet, zyl_metadata.rapport__rapport_med_format to zyl_forvaltar;

-- The variables a report block writes to and reads its object ids from.
do $$
begin
  if pg_catalog.to_regtype('zyl_metadata.zyl_writer_t') is null then
    create type zyl_metadata.zyl_writer_t as (resultatbuffer text);
  end if;
  if pg_catalog.to_regtype('zyl_metadata.objekt_id_liste_t') is null then
    create domain zyl_metadata.objekt_id_liste_t as text[];
  end if;
end
$$;
grant usage on type zyl_metadata.zyl_writer_t, zyl_metadata.objekt_id_liste_t to zyl_brukar;

create schema if not exists zyl_rapport;

create table if not exists zyl_rapport.stylesheet_dokument (
  url varchar(1000) primary key,
  innhald text not null
);
grant select, insert, update, delete on zyl_rapport.stylesheet_dokument to zyl_forvaltar;

-- Users read no style sheet themselves: the procedure reads it with its owner's rights
-- and only applies it.
create or replace procedure zyl_rapport.apply_stylesheet(i_xml text, i_stylesheeturl text, out o_result text)
language plpgsql security definer set search_path = pg_catalog, zyl_rapport, pg_temp as $$
declare
  sheet text;
begin
  select d.innhald into sheet from zyl_rapport.stylesheet_dokument d where d.url = i_stylesheeturl;
  if not found then
    raise exception 'Fant ikke stilark med URL: %', i_stylesheeturl;
  end if;
  o_result := public.xslt_process(i_xml, sheet);
end
$$;

grant usage on schema zyl_rapport to zyl_brukar;
revoke all on procedure zyl_rapport.apply_stylesheet(text, text) from public;
grant execute on procedure zyl_rapport.apply_stylesheet(text, text) to zyl_brukar;
