-- The dictionary's display and reference routines. Like every dictionary routine they run
-- as their owner with a fixed path, name every object with its schema and act for
-- session_user.

create schema if not exists formater;
create schema if not exists referanse;

-- The caption of an article: its headwords in order joined by ", ", the first after its
-- homograph number as a Roman numeral when it has one; "[id]" when it has none.
create or replace function formater.artikkel_oppslag(artikkel_id bigint) returns text
language plpgsql stable security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
declare
  result text;
begin
  select pg_catalog.string_agg(
           case when al.rekkefolge = f.forste and l.homografnr > 0
                then pg_catalog.to_char(l.homografnr, 'FMRN') || ' ' || l.ord
                else l.ord end,
           ', ' order by al.rekkefolge)
    into result
    from zyl_leks_brimlex.artikkel_lemma al
    join zyl_leks_brimlex.lemma l on l.lemma_id = al.lemma_id
   cross join (select pg_catalog.min(x.rekkefolge) as forste
                 from zyl_leks_brimlex.artikkel_lemma x
                where x.artikkel_id = artikkel_oppslag.artikkel_id) f
   where al.artikkel_id = artikkel_oppslag.artikkel_id;
  return coalesce(result, '[' || artikkel_oppslag.artikkel_id || ']');
end $$;

-- The tables a kind of reference may point to: "#id#" for each, by id; '' for a kind
-- without any.
create or replace function referanse.tabell_stotter(tabell text) returns text
language sql stable security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
  select coalesce('#' || pg_catalog.string_agg(s.tabell_id::text, '#' order by s.tabell_id) || '#', '')
    from zyl_leks_brimlex.referanse_stotte s
   where s.kind = pg_catalog.lower(tabell_stotter.tabell)
$$;

-- The title of a referenced object: by its table's query with the key bound; without a
-- query the table's display name and the key; "[key]" when the object (or its table) is
-- not there or the key does not fit the table.
create or replace function referanse.tittel_fra_objektid(tabell_id bigint, objekt text) returns text
language plpgsql stable security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
declare
  q text;
  result text;
begin
  select t.tittel_query into q from zyl_leks_brimlex.referanse_tittel t
   where t.tabell_id = tittel_fra_objektid.tabell_id;
  if q is not null then
    begin
      execute q into result using tittel_fra_objektid.objekt;
    exception when invalid_text_representation or numeric_value_out_of_range then
      result := null;
    end;
  else
    select coalesce(t.display_navn, t.navn) || ' ' || tittel_fra_objektid.objekt into result
      from zyl_metadata.skjema__tabell t
     where t.tabell_id = tittel_fra_objektid.tabell_id;
  end if;
  return coalesce(result, '[' || coalesce(tittel_fra_objektid.objekt, '') || ']');
end $$;

create or replace function referanse.tittel_fra_objektid(tabell_id bigint, objekt bigint) returns text
language sql stable security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
  select referanse.tittel_fra_objektid(tittel_fra_objektid.tabell_id, tittel_fra_objektid.objekt::text)
$$;

grant usage on schema formater, referanse to zyl_brukar;
